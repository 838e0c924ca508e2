#include "chooser/list_round.h"

#include "chooser/dialog_state.h"
#include "files/file_slots.h"
#include "files/fs_ops.h"
#include "files/work_directory.h"
#include "shell/settings.h"

namespace {

// The drive a path names by its first character; a path without a drive
// letter (a Linux path) lies on the current drive.
int DriveOfPath(const std::string& path) {
  if (path.empty()) return 0;
  int letter = static_cast<unsigned char>(path[0]);
  if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
  if (letter < 'A' || letter > 'Z') return 0;
  return letter - 64;
}

}  // namespace

void EndListRound(DialogOutcome outcome) {
  SlotClose(kEntrySlot);
  WorkFileDelete(kEntryFileName);
  if (outcome == DialogOutcome::Cancel) {
    Dirs.InputDirectory = Chooser.SavedInputDirectory;
    return;
  }
  if (outcome == DialogOutcome::Relist) {
    // The entry by its full spelling on disk (empty after the drive prompt).
    std::string name = Chooser.HighlightName;
    if (Dirs.InputDirectory.size() > 3) name = "\\" + name;
    FsChangeDirectory(Dirs.InputDirectory + name);  // a failure leaves the directory as it was
  }
  Dirs.InputDirectory = FullCurrentDirectory(DriveOfPath(Dirs.InputDirectory));
}
