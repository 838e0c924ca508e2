#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The seeds of both fuzz targets: small valid archives of every storage
// format and every layout, each under the archive name that gives it its
// layout.
struct FuzzSeed {
  std::string label;  // file name of the seed: base name and variant
  int name_index = 0;  // into kFuzzArchiveNames
  std::vector<std::uint8_t> archive;
  // The convert target's input: the name byte, then the archive.
  std::vector<std::uint8_t> ConvertInput() const;
};

std::vector<FuzzSeed> MakeFuzzSeeds();
