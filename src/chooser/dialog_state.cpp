#include "chooser/dialog_state.h"

#include "chooser/change_directory.h"
#include "platform/dos_path.h"
#include "platform/fs_ops.h"
#include "shell/termination.h"

ChooserRecord Chooser;

void ResetChooserState() { Chooser = ChooserRecord{}; }

static std::string InWorkDirectory(const char* name) {
  const std::string& dir = Chooser.WorkDirectory;
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string EntryFilePath() { return InWorkDirectory(kArtTmp); }
std::string ListingFilePath() { return InWorkDirectory(kF1Tmp); }

void DeleteDialogWorkFiles() {
  if (Chooser.WorkDirectory.empty()) return;
  FsDelete(EntryFilePath());
  FsDelete(ListingFilePath());
}

void ChooseWorkDirectory() {
  std::string host;
  // A host name holding "\" would be split by the DOS path rules; the
  // current directory then serves by relative names.
  if (HostWorkingDirectory(host) && host.find('\\') == std::string::npos) {
    Chooser.WorkDirectory = host;
  } else {
    Chooser.WorkDirectory.clear();
  }
}
