#include "chooser/change_directory.h"
#include "extract/archive_layout.h"
#include "extract/convert_archive.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/name_cache.h"
#include "files/work_directory.h"
#include "output/output_names.h"
#include "output/picture_writer.h"
#include "processes/process.h"
#include "program/program.h"
#include "shell/frontend_state.h"
#include "shell/picture_directory.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "terminal/console_backend.h"
#include "terminal/screen_model.h"

void RegisterEndingSteps() {
  EndingSteps.DeleteOtherWorkFiles = DeleteDialogWorkFiles;
}

void ResetProgramState() {
  RegisterEndingSteps();
  SlotsCloseAll();
  ReleaseArchive();
  WorkDirectoryRemove();
  Startup = StartupRecord{};
  Dirs = DirectoryRecord{};
  Ending = EndingRecord{};
  RunReport = RunReportRecord{};
  SetPlainConsoleQuiet(false);
  ErrorCode = 0;
  ResetFrontendState();
  ResetConversionState();
  // Forgotten only here: the names a run wrote outlive its archives, abandoned ones too.
  ResetOutputNames();
  PictureOutput = PictureOutputRecord{};
  PictureDirectory = PictureDirectoryRecord{};
  ResetChooserState();
  ScreenReset();
  ProcessClearPendingSignal();
  // A directory's names as an earlier run saw them are no guide to this one.
  ForgetCaseVariants();
}
