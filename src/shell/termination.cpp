#include "shell/termination.h"

#include "files/error_code.h"
#include "files/fs_ops.h"
#include "files/work_directory.h"
#include "processes/process.h"
#include "shell/console.h"
#include "shell/failure_words.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "terminal/console_backend.h"

EndingRecord Ending;
EndingStepsRecord EndingSteps;
CaughtFailureRecord CaughtFailure;

void CheckError() {
  if (ErrorCode == 0) return;
  if (!CaughtFailure.Catching) ReportErrorAndAbort();
  if (CaughtFailure.Code == 0) {
    CaughtFailure.Code = ErrorCode;
    CaughtFailure.Section = Ending.SectionNumber;
  }
}

void CheckErrorAndTick() {
  CheckError();
  ProgressTick();
}

void ReportErrorAndAbort() {
  const std::int16_t code = ErrorCode;
  ReportFailure(FailureWords(ErrorCode));
  // The report is the error: a quiet console shows it too.
  SetPlainConsoleQuiet(false);
  ClearScreen();
  EndLineIndented();
  PrintText("Error!  Code =");
  PrintText(NumberField(code));
  EndLine();
  EndLineIndented();
  PrintText("Error occurred in section:");
  PrintText(NumberField(Ending.SectionNumber));
  EndLine();
  Ending.ErrorWords = "Error!  Code = " + NumberText(code) + ", error occurred in section: " +
                      NumberText(Ending.SectionNumber) + ". ";
  PressEnterPrompt();
  if (EndingSteps.ArchiveFailed != nullptr) {
    // The batch goes on: nothing of this report is left for the ending.
    Ending.ErrorWords.clear();
    SetPlainConsoleQuiet(Startup.Quiet);
    ErrorCode = 0;
    EndingSteps.ArchiveFailed();
  }
  // A failed conversion must not look like success to a calling script.
  Ending.ExitStatus = 1;
  AbortProgram();
}

void AbortOnSignal(int signal_number) {
  ProcessClearPendingSignal();
  Ending.ExitStatus = 128 + signal_number;
  AbortProgram();
}

void AbortOnEsc() {
  ReportRunLine("stopped by Esc");
  Ending.ExitStatus = 1;
  AbortProgram();
}

void AbortProgram() {
  ReportKeepGoingSummary();
  // Not everything asked was done: a script must not read success.
  if (AnythingFailed() && Ending.ExitStatus == 0) Ending.ExitStatus = 1;
  ClearScreen();
  Ending.LastWords.clear();
  if (Startup.TickInterval > 0) {
    SetTextColour(63);
    MoveCursor(11, 23);
    PrintText("Program terminated prematurely..");
    EndLine();
    Ending.LastWords = Ending.ErrorWords + "Program terminated prematurely..";
  }
  CleanUpWorkFiles();
  if (EndingSteps.EndProcess != nullptr) EndingSteps.EndProcess(Ending.ExitStatus, Ending.LastWords);
  ProcessExit(Ending.ExitStatus, Ending.LastWords);
}

void EndAfterWorkerEnding(int exit_status) {
  Ending.ExitStatus = exit_status;
  CleanUpWorkFiles();
  ProcessExit(exit_status, Startup.TickInterval > 0 ? "Program terminated prematurely.." : "");
}

void DeleteWorkFiles() { WorkDirectoryRemove(); }

void CleanUpWorkFiles() {
  DeleteWorkFiles();
  if (EndingSteps.DeleteOtherWorkFiles != nullptr) EndingSteps.DeleteOtherWorkFiles();
  if (EndingSteps.DeletePrivateFiles != nullptr) EndingSteps.DeletePrivateFiles();
  FsChangeDirectory(Dirs.StartDirectory);
}
