#include "frontend/art_list.h"

#include <algorithm>

#include "files/dir_search.h"
#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "frontend/companions.h"
#include "frontend/list_names.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "terminal/cp437.h"
#include "terminal/screen_model.h"

namespace {


// The picker counts entries in 16 bits; a larger directory lists its first
// 32767 names there (the batch list has no such limit).
constexpr int kMaxPickerEntries = 32767;

// The listed names in list order: the directory search, then the companion
// names. Each pass starts again from the search's first match, so every
// pass of one build sees exactly the same names.
struct ListedNames {
  DirSearch search;
  std::string first_name;
  std::size_t first_next = 0;  // the search's position just after its first match
  int companions_left = 0;
  bool in_search = true;
};

std::string FirstListedName(ListedNames& names) {
  names.search.next = names.first_next;
  names.in_search = true;
  names.companions_left = Frontend.CompanionCount;
  if (Frontend.CompanionCount > 0) {
    SlotOpenWorkFile(kCompanionSlot, kF1Tmp, SlotMode::ReadWrite);
    CheckError();
  }
  ErrorCode = 0;
  return names.first_name;
}

// ErrorCode 0 and the next name, or ErrorCode above 0 at the end.
std::string NextListedName(ListedNames& names) {
  if (names.in_search) {
    std::string name = FindNext(names.search);
    if (ErrorCode == 0) return name;
    names.in_search = false;
  }
  if (names.companions_left > 0) {
    --names.companions_left;
    std::string name = ReadListName(kCompanionSlot);
    if (ErrorCode == 0) return name;
  }
  ErrorCode = 1;
  return std::string();
}

void EndListedNamesPass() {
  if (Frontend.CompanionCount > 0) SlotClose(kCompanionSlot);
}

void WriteEntryPosition(std::uint32_t position) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(position), static_cast<unsigned char>(position >> 8),
                                  static_cast<unsigned char>(position >> 16),
                                  static_cast<unsigned char>(position >> 24)};
  SlotWrite(kArtListSlot, bytes, 4);
}

// The message waits above the prompt: a path long enough to wrap down to
// the prompt's row scrolls the screen once so the prompt covers none of it.
void ShowNoFilesMessage(const std::string& pattern) {
  SetTextColour(44);
  EndLineIndented();
  PrintText(Utf8ToCp437("No '" + pattern + "' files are located in " + Dirs.InputDirectory));
  EndLine();
  if (Screen.cursor_row >= kScreenRows - 1) EndLine();
  SetTextColour(27);
  PressEnterPrompt();
}

// A list that could not be written whole would hide archives from the
// batch, so every write is checked.
void WriteBatchList(ListedNames& names) {
  int count = 0;
  for (std::string name = FirstListedName(names); ErrorCode == 0; name = NextListedName(names)) {
    ++count;
    WriteListName(kArtListSlot, name);
    CheckError();
  }
  EndListedNamesPass();
  Frontend.LastIndex = static_cast<std::int16_t>(std::min(count, 32767));
}

// The list is written front to back with no seeks: the counting pass sizes
// the offset table, the second pass writes the table from the names'
// lengths, the third the names themselves. The bytes are those of a table
// filled entry by entry beside the names.
void WritePickerList(ListedNames& names) {
  int count = 0;
  for (FirstListedName(names); ErrorCode == 0 && count < kMaxPickerEntries; NextListedName(names)) ++count;
  EndListedNamesPass();

  std::uint32_t position = 4u * static_cast<std::uint32_t>(count);
  int written = 0;
  for (std::string name = FirstListedName(names); ErrorCode == 0 && written < count; name = NextListedName(names)) {
    WriteEntryPosition(position);
    CheckError();
    position += static_cast<std::uint32_t>(name.size()) + 1;
    ++written;
  }
  EndListedNamesPass();

  written = 0;
  for (std::string name = FirstListedName(names); ErrorCode == 0 && written < count; name = NextListedName(names)) {
    WriteListName(kArtListSlot, name);
    CheckError();
    ++written;
  }
  EndListedNamesPass();
  Frontend.LastIndex = static_cast<std::int16_t>(count - 1);
}

}  // namespace

bool BuildArtList(const std::string& pattern, int list_mode) {
  // The pictures go to the current directory: so do the work files, so that
  // each picture is put in its place by one rename.
  WorkDirectoryFollowCurrent();
  Frontend.CompanionCount = 0;
  Dirs.InputDirectory = UpperAscii(Dirs.InputDirectory);
  if (FullCurrentDirectory(0) != Dirs.InputDirectory) {
    Startup.CompanionState = 0;
    Frontend.UseFullPaths = 1;
  }
  if (Startup.CompanionState == 1) CollectCompanions();

  Ending.SectionNumber = kSectionArtList;
  Frontend.LastIndex = 0;
  ListedNames names;
  const std::string search_pattern = Frontend.UseFullPaths == 1 ? JoinDosPath(Dirs.InputDirectory, pattern) : pattern;
  names.first_name = FindFirst(names.search, search_pattern, 0);
  names.first_next = names.search.next;
  Frontend.ListSearchFailure = ErrorCode;
  if (ErrorCode != 0) {
    // Companion names alone never make a list.
    ShowNoFilesMessage(pattern);
    return false;
  }

  // A list given up half made leaves its slot closed for the next.
  const OnUnwinding close_list([] { CloseSlotQuietly(kArtListSlot); });
  SlotCreateWorkFile(kArtListSlot, kArtTmp);
  CheckError();
  SlotClose(kArtListSlot);
  SlotOpenWorkFile(kArtListSlot, kArtTmp, SlotMode::ReadWrite);
  CheckError();

  if (list_mode == kListModePicker) {
    WritePickerList(names);
  } else {
    WriteBatchList(names);
  }
  // The slot holds the last names back: written out now, a full disk is
  // met here, not as names that read back empty.
  SlotClose(kArtListSlot);
  CheckError();
  SlotOpenWorkFile(kArtListSlot, kArtTmp, SlotMode::ReadWrite);
  CheckError();
  return true;
}

bool ArtListWouldMatch(const std::string& pattern) {
  const bool full_paths =
      Frontend.UseFullPaths == 1 || FullCurrentDirectory(0) != UpperAscii(Dirs.InputDirectory);
  DirSearch search;
  FindFirst(search, full_paths ? JoinDosPath(UpperAscii(Dirs.InputDirectory), pattern) : pattern, 0);
  const bool found = ErrorCode == 0;
  ErrorCode = 0;
  return found;
}

void SeekArtListEntry(int index) {
  SlotSeek(kArtListSlot, 4u * static_cast<std::uint32_t>(index));
  unsigned char bytes[4] = {0, 0, 0, 0};
  SlotRead(kArtListSlot, bytes, 4);
  CheckError();
  const std::uint32_t position = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                 static_cast<std::uint32_t>(bytes[2]) << 16 |
                                 static_cast<std::uint32_t>(bytes[3]) << 24;
  SlotSeek(kArtListSlot, position);
}

std::string ReadArtListEntry(int index) {
  SeekArtListEntry(index);
  std::string name = ReadListName(kArtListSlot);
  CheckError();
  return name;
}
