#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pack/archive_contents.h"

class NewFile;
class ReadOnlyFile;

// The new archive: the original with only the replaced images' pixel data
// changed, and every stored offset that points past a replaced image moved
// by the change in length before it. It is written piece by piece from the
// original and the replaced images' new bytes, which lie in a scratch file.

struct ImageReplacement {
  std::uint32_t Start = 0;  // first byte of the image's pixel data
  std::uint32_t End = 0;    // one past the last byte its decoder took
  std::uint64_t Stored = 0;  // where its new bytes begin in the scratch file
  std::uint64_t Length = 0;  // and how many there are
};

// Writes the new archive into out, or says in why what stands in the way
// (a stored offset or a record inside a replaced image, two images over the
// same bytes, a file that cannot be read or written: ErrorCode set).
bool RebuildArchive(ReadOnlyFile& original, const ArchiveContents& contents,
                    std::vector<ImageReplacement> replacements, ReadOnlyFile& stored, NewFile& out,
                    std::string& why);
