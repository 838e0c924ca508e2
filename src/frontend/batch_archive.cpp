#include "frontend/batch_archive.h"

#include "extract/convert_archive.h"
#include "files/dos_path.h"
#include "files/error_code.h"
#include "frontend/art_list.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "terminal/console_backend.h"

std::string ArchiveNameForReport() {
  if (!RunReport.Argument.empty()) return RunReport.ArgumentDirectory + Frontend.ArchiveName;
  return JoinDosPath(Dirs.InputDirectory, Frontend.ArchiveName);
}

void ConvertBatchArchive() {
  RunReport.ArchiveShown = ArchiveNameForReport();
  bool converted = true;
  try {
    ConvertArchive();
  } catch (const RunEnding& failure) {
    // Under --keep-going an error report gives up this archive alone: its
    // files went as the conversion unwound, and the batch goes on.
    if (!Startup.KeepGoing || !failure.GivesUpArchive()) throw;
    SetPlainConsoleQuiet(Startup.Quiet);
    ErrorCode = 0;
    converted = false;
  }
  if (converted) ++RunReport.Converted;
  RunReport.ArchiveShown.clear();
}
