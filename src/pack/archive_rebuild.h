#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pack/archive_contents.h"

// The new archive: the original with only the replaced images' pixel data
// changed, and every stored offset that points past a replaced image moved
// by the change in length before it.

struct ImageReplacement {
  std::uint32_t Start = 0;  // first byte of the image's pixel data
  std::uint32_t End = 0;    // one past the last byte its decoder took
  std::vector<std::uint8_t> Bytes;
};

// Fills archive, or says in why what stands in the way (a stored offset or
// a record inside a replaced image, two images over the same bytes).
bool RebuildArchive(const std::string& original, const ArchiveContents& contents,
                    std::vector<ImageReplacement> replacements, std::string& archive, std::string& why);
