#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/fs_ops.h"
#include "files/work_directory.h"
#include "program/program.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/ending_trap.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

TEST(ErrorReport, ShowsCodeAndSectionThenEndsWithStatusOne) {
  TempDir dir;
  dir.MakeDir("elsewhere");
  // Stopped at the wait for Enter, so that the report is still on the screen. The second scenario
  // presses Enter and follows the run to its end.
  ScenarioResult report = RunScenario(
      dir.path(), [] { ScriptedStop(); },
      [] {
        OpenConsole();
        LoadSettings();
        SetTextColour(27);
        ErrorCode = 2;
        Ending.SectionNumber = 15;
        ReportErrorAndAbort();
      });
  ASSERT_TRUE(report.stopped) << report.Dump();
  // The number stands in a field of seven, so the text is 21 characters long. With 57 blanks it
  // covers columns 2 to 79, which shows that nothing else is on the row.
  EXPECT_EQ(report.Text(1, 2), "Error!  Code =      2" + std::string(57, ' '));
  EXPECT_EQ(report.Text(3, 2), "Error occurred in section:     15" + std::string(45, ' '));
  EXPECT_EQ(report.Text(23, 2, 23), "Press enter to continue");
  EXPECT_EQ(report.Attr(1, 2), 3) << "drawn in the colour current at the failure";

  ScenarioResult ended = RunScenario(
      dir.path(), [] { ScriptedKey(13); },
      [&dir] {
        OpenConsole();
        Startup.TickInterval = 64;
        LoadSettings();
        // The run moves away before it fails, so the user's files lie in the directory that is
        // current at the ending. Deleting work files by bare name there would hit them.
        FsChangeDirectory(dir.File("elsewhere"));
        WriteWholeFile(dir.File("elsewhere/f1.tmp"), "x");
        WriteWholeFile(dir.File("elsewhere/big.tmp"), "x");
        SlotCreateWorkFile(1, kF1Tmp);
        ErrorCode = 5;
        ReportErrorAndAbort();
      });
  ASSERT_TRUE(ended.ended) << ended.Dump();
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.Text(11, 23, 32), "Program terminated prematurely..");
  EXPECT_EQ(ended.Attr(11, 23), 7);
  // The report's code line stood on this row, so the report has been cleared before the closing
  // message.
  EXPECT_EQ(ended.Row(1), std::string(80, ' '));
  // The run's work directory is gone; the user's own files named like work
  // files are untouched (they were once deleted as if they were the run's).
  EXPECT_EQ(dir.List("elsewhere"), (std::vector<std::string>{"big.tmp", "f1.tmp"}));
  EXPECT_EQ(dir.Read("elsewhere/f1.tmp"), "x");
}

TEST(Ending, EscDuringWorkEndsWithTheMessageAndStatusOne) {
  TempDir dir;
  ScenarioResult ended = RunScenario(
      dir.path(), [] { ScriptedKey(27, false, true); },
      [&dir] {
        OpenConsole();
        Startup.TickInterval = 64;
        LoadSettings();
        WriteWholeFile(dir.File("f2.tmp"), "x");
        SlotCreateWorkFile(1, kF2Tmp);
        // The loop has no exit of its own: the run can end only from inside ProgressTick, when it
        // meets the Esc.
        for (;;) ProgressTick();
      });
  ASSERT_TRUE(ended.ended) << ended.Dump();
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.Text(11, 23, 32), "Program terminated prematurely..");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"f2.tmp"}) << "only the user's own file is left";
  EXPECT_EQ(dir.Read("f2.tmp"), "x");
}

TEST(Ending, SignalEndsThroughTheEndingPathWithItsStatus) {
  // Started under nohup, the tests inherit SIGHUP ignored, and the program
  // keeps it so, as nohup asks; the hangup here wants its default.
  std::signal(SIGHUP, SIG_DFL);
  TempDir dir;
  dir.MakeDir("sub/deeper");
  // Ctrl-C in the Change Directory dialog after walking into a subdirectory.
  ScenarioResult ended = RunWholeProgram(dir.path(), {}, [] {
    ScriptedKey('2');
    ScriptedKey(80, true);  // Down to "sub"
    ScriptedKey(13);        // enter it
    ScriptedSignal(SIGINT);
  });
  ASSERT_TRUE(ended.ended) << ended.Dump();
  EXPECT_EQ(ended.status, 128 + SIGINT);
  EXPECT_EQ(ended.Text(11, 23, 32), "Program terminated prematurely..");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"sub"});
  EXPECT_TRUE(dir.List("sub").size() == 1) << "no work file left anywhere";

  ScenarioResult hangup = RunWholeProgram(dir.path(), {}, [] { ScriptedSignal(SIGHUP); });
  EXPECT_EQ(hangup.status, 128 + SIGHUP);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"sub"});
}

// A harness takes the ending back where it is caught: everything of the
// ending has run by then (the message, the clean-up), with the status and
// the last words it hands over.
TEST(Ending, AHarnessCatchesTheEndingOnceItsStepsHaveRun) {
  TempDir dir;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  UseScriptedConsoleInProcess();
  Startup.TickInterval = 64;
  dir.Write("f2.tmp", "the user's own");
  WorkDirectoryReady();
  const std::string work_directory = WorkDirectoryPath();
  ASSERT_FALSE(work_directory.empty());
  const TrappedRun run = RunTrappingTheEnding([] {
    ErrorCode = 5;
    Ending.SectionNumber = 12;
    ReportErrorAndAbort();
  });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.last_words, "Error!  Code = 5, error occurred in section: 12. Program terminated prematurely..");
  EXPECT_EQ(ScriptedRow(11).substr(23, 32), "Program terminated prematurely..");
  // The ending's clean-up ran before the harness got it back: the run's work
  // directory is gone, the user's file named like a work file is not.
  EXPECT_NE(access(work_directory.c_str(), F_OK), 0);
  EXPECT_TRUE(dir.Exists("f2.tmp"));

  const TrappedRun returned = RunTrappingTheEnding([] {});
  EXPECT_FALSE(returned.ended);
  ResetProgramState();
  ASSERT_EQ(chdir(previous), 0);
}

// Every way the run ends from inside, and what the ending makes of it where
// it is caught: the status, the last words, and the screen.
TEST(Ending, EachKindOfEndingGivesItsStatusAndLastWords) {
  TempDir dir;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const struct {
    const char* what;
    void (*body)();
    int tick_interval;
    int status;
    const char* last_words;
    bool screen_cleared;
  } cases[] = {
      {"the menu's quit", [] { AbortProgram(); }, 0, 0, "", true},
      {"the end of runs of which one failed under -k",
       [] {
         RunReport.Failed.push_back("bad.tlb");
         AbortProgram();
       },
       0, 1, "", true},
      {"Esc during work", [] { AbortOnEsc(); }, 64, 1, "Program terminated prematurely..", true},
      {"SIGTERM", [] { AbortOnSignal(SIGTERM); }, 64, 128 + SIGTERM, "Program terminated prematurely..", true},
      {"an error report",
       [] {
         ErrorCode = 99;
         Ending.SectionNumber = 2;
         ReportErrorAndAbort();
       },
       64, 1, "Error!  Code = 99, error occurred in section: 2. Program terminated prematurely..", true},
      {"a worker's ending", [] { EndAfterWorkerEnding(1); }, 64, 1, "Program terminated prematurely..", false},
  };
  for (const auto& c : cases) {
    UseScriptedConsoleInProcess();
    ScriptedKey(13);  // past the error report's prompt
    Startup.TickInterval = static_cast<std::int16_t>(c.tick_interval);
    MoveCursor(5, 5);
    PrintText("before");
    const TrappedRun run = RunTrappingTheEnding(c.body);
    EXPECT_TRUE(run.ended) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.last_words, c.last_words) << c.what;
    EXPECT_EQ(ScriptedRow(5).substr(5, 6) == "before", !c.screen_cleared) << c.what;
    ScriptedReset();
  }
  ResetProgramState();
  ASSERT_EQ(chdir(previous), 0);
}
