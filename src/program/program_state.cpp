#include "chooser/change_directory.h"
#include "extract/convert_archive.h"
#include "shell/frontend_state.h"
#include "platform/error_code.h"
#include "platform/file_slots.h"
#include "platform/process.h"
#include "platform/screen_model.h"
#include "program/program.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"

void RegisterEndingSteps() {
  EndingSteps.DeleteOtherWorkFiles = DeleteDialogWorkFiles;
  EndingSteps.EndProcess = ProcessExit;
}

void ResetProgramState() {
  RegisterEndingSteps();
  SlotsCloseAll();
  Startup = StartupRecord{};
  Dirs = DirectoryRecord{};
  Ending = EndingRecord{};
  ErrorCode = 0;
  ResetFrontendState();
  ResetConversionState();
  ResetChooserState();
  ScreenReset();
  ProcessClearPendingSignal();
}
