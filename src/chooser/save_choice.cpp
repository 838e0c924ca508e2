#include "chooser/save_choice.h"

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/fs_ops.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"

#include "chooser/dialog_state.h"

namespace {

// The settings file by its full name below StartDirectory, so that a failed
// change back to StartDirectory cannot send it into another directory.
std::string SettingsFilePath() {
  std::string name = kSettingsFileName;
  if (Dirs.HostMode == 1) name = "PROGRAMS\\" + name;
  const std::string& start = Dirs.StartDirectory;
  if (start.empty()) return name;
  return JoinDosPath(start, name);
}

}  // namespace

void SaveInputDirectory() {
  // Written whole under another name and then renamed into place: never
  // seen half written, never written through a link.
  SlotCreateReplacement(kSettingsSlot, SettingsFilePath());
  CheckError();
  const std::string& line = Dirs.InputDirectory;
  SlotWrite(kSettingsSlot, line.data(), static_cast<std::int32_t>(line.size()));
  CheckErrorAndTick();
  SlotWrite(kSettingsSlot, "\r\n", 2);
  CheckError();
  SlotFinishReplacement(kSettingsSlot);
  CheckError();
  Startup.CompanionState = 0;
}

void FinishDialog(DialogOutcome outcome) {
  FsChangeDirectory(Dirs.StartDirectory);
  if (outcome == DialogOutcome::Accept) SaveInputDirectory();
  FsChangeDirectory(Dirs.InputDirectory);
}
