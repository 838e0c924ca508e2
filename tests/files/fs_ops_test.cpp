/*
 * Runs the directory, delete, rename and kind-test calls on real files, mostly through DOS
 * spellings of their paths. Relative names depend on the process standing in the fixture's
 * directory when a test begins. Apart from the kind tests, each call reports through the global
 * ErrorCode, which is read right after it, before another call can change it.
 */
#include "files/fs_ops.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "support/fs_fixture.h"

namespace {

using FsOpsTest = FsTest;

// Keeps the case used on the disk, unlike FsCurrentDirectory, so it shows which directory was
// really entered. A failed getcwd gives an empty string, which matches no expected path.
std::string Cwd() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST_F(FsOpsTest, CurrentDirectoryInUpperCaseDosForm) {
  dir_.MakeDir("Art");
  dir_.MakeDir("Art/maps");
  ASSERT_EQ(chdir("Art/maps"), 0);
  const std::string expected = UpperAscii(DosDir()) + "\\ART\\MAPS";
  EXPECT_EQ(FsCurrentDirectory(0), expected);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(FsCurrentDirectory(3), expected);
  EXPECT_EQ(ErrorCode, 0);
  // The root keeps its trailing backslash; the deeper directory above has none.
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(FsCurrentDirectory(0), "C:\\");
}

TEST_F(FsOpsTest, OtherDrivesDoNotExist) {
  struct Case {
    int drive;
    std::string text;
  };
  // Drives count from 1 for A, so 4 is D. The call still returns that drive's root as text, and
  // only ErrorCode tells that it failed.
  for (const Case& c : std::vector<Case>{{1, "A:\\"}, {2, "B:\\"}, {4, "D:\\"}, {26, "Z:\\"}}) {
    EXPECT_EQ(FsCurrentDirectory(c.drive), c.text);
    EXPECT_EQ(ErrorCode, kErrInvalidDrive);
  }
}

TEST_F(FsOpsTest, ChangeDirectory) {
  dir_.MakeDir("Art");
  dir_.MakeDir("Art/Maps");
  dir_.Write("file.tlb", "x");
  const std::string t = dir_.path();
  struct Case {
    std::string dos;
    std::uint8_t code;
    std::string cwd_after;
  };
  // The order matters: each case starts where the previous one ended. Failures leave the process
  // in Art, so "..\\file.tlb" names an existing file, refused because it is no directory.
  const std::vector<Case> cases = {
      {"art\\MAPS", 0, t + "/Art/Maps"},
      {"..", 0, t + "/Art"},
      {"\\", 0, "/"},
      {"C:\\..", 0, "/"},  // the root has no parent: it stays
      {DosDir() + "\\ART", 0, t + "/Art"},
      {"", kErrPathNotFound, t + "/Art"},
      {"missing", kErrPathNotFound, t + "/Art"},
      {"..\\file.tlb", kErrPathNotFound, t + "/Art"},
      {"D:\\", kErrInvalidDrive, t + "/Art"},
      {t, 0, t},
  };
  for (const Case& c : cases) {
    FsChangeDirectory(c.dos);
    EXPECT_EQ(ErrorCode, c.code) << c.dos;
    EXPECT_EQ(Cwd(), c.cwd_after) << c.dos;
  }
}

TEST_F(FsOpsTest, DeleteFindsTheNameWithoutRegardToCase) {
  dir_.Write("ART.TMP", "x");
  dir_.MakeDir("Dir");
  FsDelete("art.tmp");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_FALSE(dir_.Exists("ART.TMP"));
  FsDelete("art.tmp");
  EXPECT_EQ(ErrorCode, kErrFileNotFound);
  FsDelete("nodir\\art.tmp");
  EXPECT_EQ(ErrorCode, kErrPathNotFound);
  FsDelete("dir");
  EXPECT_EQ(ErrorCode, kErrAccessDenied);
  FsDelete("E:\\art.tmp");
  EXPECT_EQ(ErrorCode, kErrInvalidDrive);
  EXPECT_TRUE(dir_.Exists("Dir"));
}

TEST_F(FsOpsTest, RenameReplacesAnExistingTarget) {
  dir_.Write("f2.tmp", "page");
  dir_.Write("F1.TMP", "image");
  // The target matches F1.TMP without regard to case: that entry keeps its spelling and takes the
  // new bytes.
  FsRename("f2.tmp", "f1.tmp");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"F1.TMP"});
  EXPECT_EQ(dir_.Read("F1.TMP"), "page");

  FsRename("big.tmp", "alw10001.pcx");
  EXPECT_EQ(ErrorCode, kErrFileNotFound);
  FsRename("f1.tmp", "nodir\\x.pcx");
  EXPECT_EQ(ErrorCode, kErrPathNotFound);
  FsRename("f1.tmp", "D:x.pcx");
  EXPECT_EQ(ErrorCode, kErrInvalidDrive);
  // The failed renames left the source in place, and with no entry to match, the new name is
  // stored as spelled.
  FsRename("f1.tmp", "alw10001.pcx");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"alw10001.pcx"});
}

TEST_F(FsOpsTest, KindTestsLeaveErrorCodeAlone) {
  dir_.MakeDir("Sub");
  dir_.Write("file.tlb", "x");
  ASSERT_EQ(symlink("file.tlb", dir_.File("link.tlb").c_str()), 0);
  struct Case {
    std::string dos;
    bool directory;
    bool regular;
  };
  const std::vector<Case> cases = {
      {"sub", true, false},     {"SUB\\", true, false},  {"FILE.TLB", false, true}, {"link.tlb", false, true},
      {"missing", false, false}, {"D:\\", false, false},  {"\\", true, false},       {"/dev/null", false, false},
  };
  for (const Case& c : cases) {
    // A nonzero marker also catches a call that merely clears ErrorCode to 0.
    ErrorCode = 42;
    EXPECT_EQ(FsIsDirectory(c.dos), c.directory) << c.dos;
    EXPECT_EQ(FsIsRegularFile(c.dos), c.regular) << c.dos;
    EXPECT_EQ(ErrorCode, 42) << c.dos;
  }
}

}  // namespace
