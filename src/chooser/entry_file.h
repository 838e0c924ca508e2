#pragma once
#include <string>

// The EntryFile ("art.tmp", slot 3): an array of fixed slots, slot k holding
// entry k's name followed by one zero byte; slot 0 holds "..".

// The name in slot k up to its zero byte. A failed read yields the bytes read
// before the failure; no error is reported.
std::string ReadEntry(int k);

// Lists the subdirectories of InputDirectory into the EntryFile (names
// without a "." first, then names with one), sets EntryCount, ListingDirectory
// and the thumb scale, and leaves the EntryFile open for ReadEntry.
void BuildEntryList();
