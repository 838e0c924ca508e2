#pragma once
#include <string>

// The name lists of the front end ("art.tmp", "big.tmp", "f1.tmp") hold
// names one after the other, each followed by one zero byte.

// Writes a name and its zero byte to an open slot (ErrorCode as the write).
void WriteListName(int slot, const std::string& name);
// Reads the next zero-terminated name from an open slot. ErrorCode 0 when the
// zero byte was read, 99 at the end of the list (the text read so far is
// returned), 96 when no zero byte came within kListNameLimit bytes.
std::string ReadListName(int slot);

// Far above any file name a host file system allows, so no real name is cut.
inline constexpr int kListNameLimit = 4096;
