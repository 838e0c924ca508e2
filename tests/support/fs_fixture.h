#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "support/temp_dir.h"

// A temporary directory that is the current directory while a test runs;
// the directory and the slots are put back afterwards.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    saved_cwd_ = buffer;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    ErrorCode = 0;
  }
  void TearDown() override {
    SlotsCloseAll();
    WorkDirectoryRemove();
    ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
  }

  // The temporary directory as a DOS path ("C:\TMP\..." spelled as on disk).
  std::string DosDir() const {
    std::string dos = "C:" + dir_.path();
    for (char& c : dos) {
      if (c == '/') c = '\\';
    }
    return dos;
  }

  TempDir dir_;

 private:
  std::string saved_cwd_;
};
