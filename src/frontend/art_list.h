#pragma once
#include <cstdint>
#include <string>

// The art list "art.tmp": the archives of the input directory (and, in host
// mode, the companion .dif files after them), held open in slot 3.
//   batch list:  the names, each followed by one zero byte;
//   picker list: for N names, N little-endian 32-bit positions (entry i
//                holds the file position of name i), then the names as in
//                the batch list. Any entry is reached with two seeks.
enum : int { kListModeBatch = 1, kListModePicker = 2 };

constexpr int kArtListSlot = 3;

// Searches the input directory for the pattern (a file name pattern without
// directory) and writes the list. Sets LastIndex (picker: N - 1, batch: N).
// When nothing matches, shows the no-files message, waits for a key and
// returns false with slot 3 closed (Frontend.ListSearchFailure says why).
bool BuildArtList(const std::string& pattern, int list_mode);

// Whether BuildArtList would find anything for the pattern, asking nothing
// and writing nothing.
bool ArtListWouldMatch(const std::string& pattern);

// Picker list: moves slot 3 to the first character of name `index`
// (CheckError on the offset read).
void SeekArtListEntry(int index);
// Picker list: the whole name of entry `index` (CheckError on both reads).
std::string ReadArtListEntry(int index);

