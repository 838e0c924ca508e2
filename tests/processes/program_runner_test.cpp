/*
 * Writes small shell scripts into the fixture's directory, starts them through RunProgram, and
 * judges each run by the returned status, ErrorCode and the files the script leaves there.
 */
#include "processes/program_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "files/error_code.h"
#include "support/fs_fixture.h"

namespace {

using ProgramRunnerTest = FsTest;

TEST_F(ProgramRunnerTest, RunsTheProgramWithTheTailAsOneArgument) {
  dir_.Write("Lister", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > out.txt\nexit 7\n");
  ASSERT_EQ(chmod(dir_.File("Lister").c_str(), 0755), 0);
  const std::string tail = " /C dir x*.* /ad/o/b > f1.tmp; touch hacked $(touch hacked2)";
  // The file is named Lister, so the name must match whatever its case; 7 is the script's own exit
  // status.
  EXPECT_EQ(RunProgram("LISTER", tail), 7);
  EXPECT_EQ(ErrorCode, 0);
  // One argument, leading space included: no shell has split the tail or acted on its >, ; or $(
  // ).
  EXPECT_EQ(dir_.Read("out.txt"), "1|" + tail);
  EXPECT_FALSE(dir_.Exists("f1.tmp"));
  EXPECT_FALSE(dir_.Exists("hacked"));
  EXPECT_FALSE(dir_.Exists("hacked2"));

  EXPECT_EQ(RunProgram(DosDir() + "\\lister", ""), 7);
  // An empty tail passes no argument at all, not an empty one.
  EXPECT_EQ(dir_.Read("out.txt"), "0|");
}

TEST_F(ProgramRunnerTest, TheProgramSeesWhatTheSlotsWrote) {
  dir_.Write("copier", "#!/bin/sh\ncat list.txt > copy.txt\n");
  ASSERT_EQ(chmod(dir_.File("copier").c_str(), 0755), 0);
  SlotCreate(1, "list.txt");
  SlotWrite(1, "names\r\n", 7);
  // Slot 1 is still open here, so its 7 bytes must reach the file before the program starts.
  EXPECT_EQ(RunProgram("copier", ""), 0);
  EXPECT_EQ(dir_.Read("copy.txt"), "names\r\n");
  SlotClose(1);
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(ProgramRunnerTest, ProgramsThatCannotStart) {
  dir_.Write("plain.txt", "#!/bin/sh\nexit 0\n");
  dir_.MakeDir("folder");
  ASSERT_EQ(chmod(dir_.File("folder").c_str(), 0755), 0);
  // Executable but without an interpreter line: it must fail, not be handed to a shell, where it
  // would return 0.
  dir_.Write("noshebang", "exit 0\n");
  ASSERT_EQ(chmod(dir_.File("noshebang").c_str(), 0755), 0);
  for (const std::string program : {"C:\\COMMAND.COM", "plain.txt", "folder", "missing", "D:\\COMMAND.COM",
                                    "noshebang"}) {
    EXPECT_EQ(RunProgram(program, " /C dir"), -1) << program;
    EXPECT_NE(ErrorCode, 0) << program;
  }
}

}  // namespace
