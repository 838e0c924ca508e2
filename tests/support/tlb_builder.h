#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes TLB archives for tests, fuzzing and benchmarks, straight from the
// archive layout: file header, entry tables, set headers, image headers,
// pixel data and palette records.
//
//   TlbSet set;
//   set.images.push_back(MakeTlbImage(kTlbPackedRows, pixels, 8, 2));
//   set.palette = TlbPalette{250, 6, colours};
//   dir.Write("alw1.tlb", BuildSingleSetTlb(set));
//
// Images may carry any header values and any raw pixel data (truncated or
// malformed ones included); the encoders turn a W x H pixel array (row-major,
// one palette index per pixel) into each storage format's bytes.

enum : std::uint8_t {
  kTlbOpaquePlanar = 16,
  kTlbLayeredPlanar = 17,
  kTlbPackedRows = 18,
  kTlbTransparentPlanar = 21,
  kTlbSparseRuns = 23,
};

struct TlbImage {
  std::int16_t height = 0;
  std::int16_t dy = 0;
  std::int16_t dx = 0;
  std::uint8_t width_code = 0;  // width = 4 x width_code
  std::uint8_t format = kTlbPackedRows;
  std::vector<std::uint8_t> data;  // the pixel data exactly as stored after the header
};

struct TlbPalette {
  std::int16_t first = 0;            // first colour index F
  std::int16_t count = 0;            // colour count K
  std::vector<std::uint8_t> colours;  // written as given (normally 3 x K bytes)
};

struct TlbSet {
  std::vector<TlbImage> images;
  std::optional<TlbPalette> palette;  // present: the archive has a palette entry
};

// A single-set archive. The palette test value at offset 30 is non-zero
// exactly when set.palette is present (the builder moves image data so the
// entry table agrees). extra_entry sets the extra-entry flag.
std::vector<std::uint8_t> BuildSingleSetTlb(const TlbSet& set, bool extra_entry = false);

// A multi-set archive (equal tags at offsets 0 and 12). with_palette sets the
// file-level palette flag; each set then needs a palette record (an empty
// record of count 0 is written for a set without one).
std::vector<std::uint8_t> BuildMultiSetTlb(const std::vector<TlbSet>& sets, bool with_palette);

// An image whose pixels are encoded in the given storage format. For format
// 17, layer2 (same size) paints over pixels (0 and 255 in it are "not there");
// without it layer 2 is all zeros.
TlbImage MakeTlbImage(std::uint8_t format, const std::vector<std::uint8_t>& pixels, int width,
                      int height, std::int16_t dx = 0, std::int16_t dy = 0,
                      const std::vector<std::uint8_t>* layer2 = nullptr);

// The encoders: row-major pixels of width (a multiple of 4) x height.
std::vector<std::uint8_t> EncodeWholePlanes(const std::vector<std::uint8_t>& pixels);  // 16, 21
std::vector<std::uint8_t> EncodeLayered(const std::vector<std::uint8_t>& layer1,
                                        const std::vector<std::uint8_t>& layer2);      // 17
std::vector<std::uint8_t> EncodePackedRows(const std::vector<std::uint8_t>& pixels, int width,
                                           int height);                                 // 18
std::vector<std::uint8_t> EncodeSparseRuns(const std::vector<std::uint8_t>& pixels, int width,
                                           int height);                                 // 23

// Test pixels: value (x * a + y * b + c) mod m, kept away from 255 unless allowed.
std::vector<std::uint8_t> PatternPixels(int width, int height, int seed = 1, bool allow_255 = false);

// Bytes as a string, for TempDir::Write and comparisons.
std::string AsString(const std::vector<std::uint8_t>& bytes);
