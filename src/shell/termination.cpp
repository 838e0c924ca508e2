#include "shell/termination.h"

#include "platform/error_code.h"
#include "platform/fs_ops.h"
#include "platform/process.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/startup.h"

EndingRecord Ending;
EndingStepsRecord EndingSteps;

void CheckError() {
  if (ErrorCode > 0) ReportErrorAndAbort();
}

void CheckErrorAndTick() {
  CheckError();
  ProgressTick();
}

void ReportErrorAndAbort() {
  const std::int16_t code = ErrorCode;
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
  // A failed conversion must not look like success to a calling script.
  Ending.ExitStatus = 1;
  AbortProgram();
}

void AbortOnSignal(int signal_number) {
  ProcessClearPendingSignal();
  Ending.ExitStatus = 128 + signal_number;
  AbortProgram();
}

void AbortProgram() {
  ClearScreen();
  std::string last_words;
  if (Startup.TickInterval > 0) {
    SetTextColour(63);
    MoveCursor(11, 23);
    PrintText("Program terminated prematurely..");
    EndLine();
    last_words = Ending.ErrorWords + "Program terminated prematurely..";
  }
  CleanUpWorkFiles();
  ProcessExit(Ending.ExitStatus, last_words);
}

void DeleteWorkFilesHere() {
  for (const char* name : {kArtTmp, kF1Tmp, kF2Tmp, kBigTmp}) FsDelete(name);
}

void CleanUpWorkFiles() {
  DeleteWorkFilesHere();
  if (EndingSteps.DeleteOtherWorkFiles != nullptr) EndingSteps.DeleteOtherWorkFiles();
  if (EndingSteps.DeletePrivateFiles != nullptr) EndingSteps.DeletePrivateFiles();
  FsChangeDirectory(Dirs.StartDirectory);
}
