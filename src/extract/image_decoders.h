#pragma once
#include <cstdint>

#include "extract/planar_bands.h"

// The five storage formats of image pixel data. Every format keeps one byte
// per pixel in four planes (plane k holds the columns x with x mod 4 = k);
// decoding stores each pixel straight into the PixelFile at its row-order
// position, so no image is ever held in memory.
enum : std::uint8_t {
  kOpaquePlanar = 16,
  kLayeredPlanar = 17,
  kPackedRows = 18,
  kTransparentPlanar = 21,
  kSparseRuns = 23,
};

bool IsStorageFormat(std::uint8_t format);
// Formats 16 and 18 paint every pixel; the others leave index 255 as "not there".
bool IsOpaqueFormat(std::uint8_t format);

// Where the next decoded pixel goes. The decoders start it here and follow
// it in locals while they store stretches of pixels; Remaining is left here.
struct PixelCursorRecord {
  std::uint32_t Position = 0;      // p
  std::uint32_t PlaneStart = 0;    // q
  std::uint32_t LastPosition = 0;  // e, last pixel of the current stretch
  std::int32_t Remaining = 0;      // pixels still to produce
  std::int16_t Layers = 1;         // 2 only for the layered format
  std::int16_t SkipZero = 0;       // value 0 is not written
  std::int16_t SkipTransparent = 0;  // value 255 is not written
  std::int32_t Width = 0;
  std::uint32_t ImageSize = 0;     // W x H: positions from here on are never read back
  bool operator==(const PixelCursorRecord&) const = default;
};
extern PixelCursorRecord PixelCursor;

// Decodes the current ImageHeader's pixel data from the archive (input file,
// read position on the first pixel byte) into the freshly created PixelFile
// (output file), which then holds W x H bytes in row order.
// With take given (an image of format 16, 17, 21 or 23 that DecodesInBands
// says decodes in bands), the bands go to it and no PixelFile is written.
void DecodeImage(BandRows take = nullptr);
// Whether the current image (its header read, the archive at its first
// pixel byte) can be decoded a band of rows at a time; format 23 reads its
// bytes once to tell. Reports nothing.
bool DecodesInBands();

void ResetPixelCursor();
