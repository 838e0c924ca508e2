#include "shell/settings.h"

#include "files/dir_search.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/fs_ops.h"
#include "shell/startup.h"

DirectoryRecord Dirs;

// Texts that hold paths are not cut at 80 characters: a Linux directory can
// lie deeper than any DOS path. Lines stop at the host's path limit instead.
static constexpr int kLongestLine = 4096;

std::string FullCurrentDirectory(int drive) { return FsCurrentDirectory(drive); }

std::string ReadSlotLine(int slot) {
  std::string line;
  for (int count = 0;; ++count) {
    if (count >= kLongestLine) {
      ErrorCode = kErrTextCut;
      return line;
    }
    unsigned char byte = 0;
    SlotRead(slot, &byte, 1);
    if (ErrorCode != 0) return line;
    if (byte == 13 || byte == 0) return line;
    if (byte == 10) continue;
    line.push_back(static_cast<char>(byte));
  }
}

// A plain name is looked up, not searched for: in a directory of many names
// a search reads all of them each time.
static bool OrdinaryFileExists(const std::string& name) { return FsIsRegularFile(name); }

// The program's own executable in the start directory means the program was
// not started from the host product's folder.
static bool OwnExecutablePresent() {
  return OrdinaryFileExists("nevrath") || OrdinaryFileExists("nevrath.exe");
}

void LoadSettings() {
  Dirs.StartDirectory = FullCurrentDirectory(0);
  Dirs.InputDirectory = Dirs.StartDirectory;
  if (!OwnExecutablePresent() && OrdinaryFileExists(kHostFileName)) {
    Dirs.HostMode = 1;
    Startup.CommandArgument.clear();
  }
  const char* source = Dirs.HostMode == 1 ? kHostFileName : kSettingsFileName;
  if (!OrdinaryFileExists(source)) return;

  std::string line;
  SlotOpen(kSettingsSlot, source, SlotMode::Read);
  if (ErrorCode == 0) {
    line = ReadSlotLine(kSettingsSlot);
    SlotClose(kSettingsSlot);
  }
  if (!line.empty()) {
    FsChangeDirectory(line);
    if (ErrorCode == 0) Dirs.InputDirectory = line;
  }
  if (Dirs.HostMode == 1) Dirs.InputDirectory = FullCurrentDirectory(0);
  ErrorCode = 0;
}
