#pragma once
#include <string>

// Where the program works: the start directory, the input directory and
// whether it runs from the host product's folder.
struct DirectoryRecord {
  std::string StartDirectory;  // full upper-case DOS path at start-up
  std::string InputDirectory;  // where archives are searched
  int HostMode = 0;
  bool operator==(const DirectoryRecord&) const = default;
};
extern DirectoryRecord Dirs;

void LoadSettings();
// drive 0 current, 1 A, 2 B, 3 C ...; sets ErrorCode.
std::string FullCurrentDirectory(int drive);
// Reads one line from an open file slot: CR or NUL ends it, LF is skipped,
// the end of the file ends it, at most 80 bytes (skipped LF included).
// ErrorCode: 0 after a CR or NUL, 99 at the end of the file, 96 when cut at 80.
std::string ReadSlotLine(int slot);

// The slot the settings file is read and written through.
inline constexpr int kSettingsSlot = 1;
inline constexpr const char* kSettingsFileName = "nevrath.ini";
inline constexpr const char* kHostFileName = "PROGRAMS\\uashell.dat";
