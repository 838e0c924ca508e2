#pragma once
#include <cstdint>
#include <string>

// The Change Directory dialog's list state, program-wide while the dialog
// runs. Entries are numbered 0 to EntryCount; entry 0 is always "..".
struct ChooserRecord {
  std::int16_t EntryCount = 0;
  std::int16_t SelectedEntry = 0;
  std::int16_t FirstVisibleEntry = 0;  // always a multiple of 10
  // The 13 cells last drawn in highlight colours (code page 437), empty after
  // a page has been drawn.
  std::string HighlightText;
  // The name of the highlighted entry as it is spelled on disk: a cell shows
  // a long name cut and a UTF-8 name in glyphs, but entering uses this.
  std::string HighlightName;
  // 28 / EntryCount in hundred-thousandths, cut off; 0 when EntryCount is 0.
  std::int32_t ThumbScale = 0;
  // Set once the command listing fails; every later listing of the run
  // then searches.
  int ListingFailed = 0;
  std::string SavedInputDirectory;
  std::string ListingDirectory;  // InputDirectory, with "\" unless a root
};
extern ChooserRecord Chooser;

// File slots of the dialog: the art list's slot 3 is free while the dialog
// runs and holds the EntryFile; the ListingFile and the settings file use
// slot 1, never at the same time.
inline constexpr int kEntrySlot = 3;
inline constexpr int kListingSlot = 1;

// An EntryFile slot holds a whole Linux file name (at most 255 bytes) and its
// zero byte, so long names are entered by their full spelling.
inline constexpr int kEntrySlotSize = 256;
// Counts are 16-bit: a directory with more subdirectories lists the first.
inline constexpr int kMostEntries = 32767;


// The dialog's work files, "art.tmp" and "f1.tmp" of the run's work
// directory, whatever the walk makes the current directory.
inline constexpr const char* kEntryFileName = "art.tmp";
inline constexpr const char* kListingFileName = "f1.tmp";
// Fixes where the work files lie at the opening of the dialog.
void ChooseWorkDirectory();
