#include "shell/termination.h"

#include <cstdlib>
#include <new>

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

namespace {

// Given back when memory runs out, so the report has room to be shown.
constexpr std::size_t kReportReserve = std::size_t{1} << 20;
void* report_reserve = nullptr;
bool reporting_memory = false;

// The new handler: a failed allocation becomes the error report. One that
// fails again while the report is shown gives up the usual way.
void OutOfMemory() {
  if (reporting_memory) throw std::bad_alloc();
  struct Reporting {
    Reporting() {
      reporting_memory = true;
      std::free(report_reserve);
      report_reserve = nullptr;
    }
    ~Reporting() {
      reporting_memory = false;
      report_reserve = std::malloc(kReportReserve);
    }
  } reporting;
  ErrorCode = kErrNotEnoughMemory;
  ReportErrorAndAbort();
}

}  // namespace

void ReportRunningOutOfMemory() {
  if (report_reserve == nullptr) report_reserve = std::malloc(kReportReserve);
  std::set_new_handler(OutOfMemory);
}

void CheckError() {
  if (ErrorCode != 0) ReportErrorAndAbort();
}

void CheckErrorAndTick() {
  CheckError();
  ProgressTick();
}

void ReportErrorAndAbort() {
  RunEnding failure;
  failure.Kind = EndingKind::ErrorReport;
  failure.Code = ErrorCode;
  failure.Section = Ending.SectionNumber;
  failure.ExitStatus = 1;  // a failed conversion must not look like success to a script
  if (!Ending.ReportsFailures) throw failure;
  ReportFailure(FailureWords(failure.Code));
  // The report is the error: a quiet console shows it too.
  SetPlainConsoleQuiet(false);
  ClearScreen();
  EndLineIndented();
  PrintText("Error!  Code =");
  PrintText(NumberField(failure.Code));
  EndLine();
  EndLineIndented();
  PrintText("Error occurred in section:");
  PrintText(NumberField(failure.Section));
  EndLine();
  failure.Words = "Error!  Code = " + NumberText(failure.Code) + ", error occurred in section: " +
                  NumberText(failure.Section) + ". ";
  PressEnterPrompt();
  throw failure;
}

void GiveUpArchive(const std::string& words) {
  RunEnding failure;
  failure.Kind = EndingKind::ErrorReport;
  failure.Section = Ending.SectionNumber;
  failure.ExitStatus = 1;
  if (Ending.ReportsFailures) {
    ReportFailure(words);
    failure.Words = words + ". ";
  }
  throw failure;
}

void AbortProgram() {
  RunEnding ending;
  ending.Section = Ending.SectionNumber;
  throw ending;
}

void AbortAfterItsLine() {
  RunEnding ending;
  ending.Section = Ending.SectionNumber;
  ending.ExitStatus = 1;
  throw ending;
}

void AbortOnSignal(int signal_number) {
  ProcessClearPendingSignal();
  RunEnding ending;
  ending.Kind = EndingKind::Signal;
  ending.Section = Ending.SectionNumber;
  ending.ExitStatus = 128 + signal_number;
  throw ending;
}

void AbortOnEsc() {
  ReportRunLine("stopped by Esc");
  RunEnding ending;
  ending.Kind = EndingKind::Esc;
  ending.Section = Ending.SectionNumber;
  ending.ExitStatus = 1;
  throw ending;
}

void EndAfterWorkerEnding(int exit_status) {
  RunEnding ending;
  ending.Kind = EndingKind::WorkerEnded;
  ending.Section = Ending.SectionNumber;
  ending.ExitStatus = exit_status;
  throw ending;
}

EndingResult RunTheEnding(const RunEnding& ending) {
  EndingResult result;
  result.ExitStatus = ending.ExitStatus;
  if (ending.Kind == EndingKind::WorkerEnded) {
    // The worker's screen said it all; the parent's is left as it stands.
    CleanUpWorkFiles();
    if (Startup.TickInterval > 0) result.LastWords = "Program terminated prematurely..";
    return result;
  }
  ReportKeepGoingSummary();
  // Not everything asked was done: a script must not read success.
  if (AnythingFailed() && result.ExitStatus == 0) result.ExitStatus = 1;
  ClearScreen();
  if (Startup.TickInterval > 0) {
    SetTextColour(63);
    MoveCursor(11, 23);
    PrintText("Program terminated prematurely..");
    EndLine();
    result.LastWords = ending.Words + "Program terminated prematurely..";
  }
  CleanUpWorkFiles();
  return result;
}

void DeleteWorkFiles() { WorkDirectoryRemove(); }

void CleanUpWorkFiles() {
  DeleteWorkFiles();
  if (EndingSteps.DeleteOtherWorkFiles != nullptr) EndingSteps.DeleteOtherWorkFiles();
  FsChangeDirectory(Dirs.StartDirectory);
}
