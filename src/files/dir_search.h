#pragma once
#include <string>
#include <vector>

// Find first / find next over a DOS path pattern ("dir\*.tlb", "*.*").
// Names come in name order (see NameLess). Ordinary files are regular files
// only; names beginning with "." are hidden and never returned; names a DOS
// path could not carry are never returned.
enum : int { kAttrDirectory = 16 };

struct DirSearch {
  std::vector<std::string> names;  // matches, in name order
  std::size_t next = 0;            // index of the next name to hand out
};

// Starts a search. Returns the first match and sets ErrorCode 0, or returns
// "" with ErrorCode 18 (no match), 3 (the directory does not exist) or 15.
// attributes: 0 for ordinary files only, kAttrDirectory for directories too.
std::string FindFirst(DirSearch& search, const std::string& dos_pattern, int attributes);

// The next match, or "" with ErrorCode 18 when there is none.
std::string FindNext(DirSearch& search);
