#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture as the packer reads it back: one palette index per pixel, row
// after row, and its palette. The readers take only 8-bit palette pictures;
// what they refuse is said in Error.
struct IndexedPicture {
  bool Ok = false;
  // Read, but not an 8-bit palette picture (a 24-bit PCX, an RGB PNG): the
  // indices cannot be had at all.
  bool NotPalette = false;
  std::string Error;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint8_t> Pixels;   // Width x Height
  std::vector<std::uint8_t> Palette;  // 3 bytes (red, green, blue) per entry, at most 256 entries
};

// More pixels than any picture a conversion writes (an image of 1020 x 32767
// is the largest): a file that declares more is refused before anything is
// set aside for it.
inline constexpr std::int64_t kLargestPicture = std::int64_t{1} << 26;

// A PCX picture: version 5 or earlier, 8 bits in one plane, run-length
// encoded, with the 256-colour palette at its end.
IndexedPicture ReadPcxPicture(const std::string& bytes);
// A PNG picture of colour type 3 (palette), any bit depth up to 8.
IndexedPicture ReadPngPicture(const std::string& bytes);
