#include "frontend/batch_archive.h"

#include "extract/convert_archive.h"
#include "files/dos_path.h"
#include "frontend/art_list.h"
#include "processes/abandon.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"

std::string ArchiveNameForReport() {
  if (!RunReport.Argument.empty()) return RunReport.ArgumentDirectory + Frontend.ArchiveName;
  return JoinDosPath(Dirs.InputDirectory, Frontend.ArchiveName);
}

// The conversion's frames are dropped by a jump back into
// RunAbandonable (the ending never returns, and the system has no
// exceptions). That is sound because the conversion keeps its state in the
// program-wide records, which AbandonConversion resets, and in the file
// slots, which it closes; the art list (slot 3) is the batch's and stays
// open, and the conversion never changes the current directory.
void ConvertBatchArchive() {
  RunReport.ArchiveShown = ArchiveNameForReport();
  bool converted = true;
  if (Startup.KeepGoing) {
    EndingSteps.ArchiveFailed = AbandonBody;
    converted = RunAbandonable(ConvertArchive);
    EndingSteps.ArchiveFailed = nullptr;
    if (!converted) AbandonConversion();
  } else {
    ConvertArchive();
  }
  if (converted) ++RunReport.Converted;
  RunReport.ArchiveShown.clear();
}
