/*
 * Returns the process to its start-up state by releasing open slots and the work directory, then
 * overwriting the shared records with default ones.
 */
#include "chooser/change_directory.h"
#include "extract/convert_archive.h"
#include "output/output_names.h"
#include "output/picture_writer.h"
#include "platform/console_backend.h"
#include "platform/error_code.h"
#include "platform/file_slots.h"
#include "platform/process.h"
#include "platform/screen_model.h"
#include "platform/work_directory.h"
#include "program/program.h"
#include "shell/frontend_state.h"
#include "shell/picture_directory.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"

// A plain assignment, so a repeated call leaves the same single hook.
void RegisterEndingSteps() { EndingSteps.DeleteOtherWorkFiles = DeleteDialogWorkFiles; }

void ResetProgramState() {
  RegisterEndingSteps();
  // Slots close before the work directory is removed, so none still holds a file in it.
  SlotsCloseAll();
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
  // A signal left pending would otherwise be taken by the next run.
  ProcessClearPendingSignal();
}
