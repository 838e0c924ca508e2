#pragma once
#include <cstddef>
#include <cstdint>

// One PNG written row by row through libpng into a byte sink: memory holds
// the compressor's window and a row, never the picture. The pictures of the
// conversion (palette PNGs) and the contact sheet (an RGB PNG) are both
// written through it.

// Takes the compressed bytes as libpng hands them over; a failure to store
// them is the sink's to report.
using PngByteSink = void (*)(const std::uint8_t* bytes, std::size_t length);

struct PngLayout {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // Palette: one index a pixel and the 768 bytes of Palette; else RGB, three
  // bytes a pixel.
  bool Indexed = true;
  const std::uint8_t* Palette = nullptr;
  // With a palette: entry 255 gets alpha 0 (a tRNS chunk).
  bool Transparent = false;
  int Level = 6;  // zlib's level
  // Every row filtered as libpng judges best (smaller files), else none at
  // all (faster, for very large pictures).
  bool FilterRows = true;
};

// The write in progress. Kept in a program-wide record by its user, so that
// a failure that drops the frames between can still release it.
struct PngStream {
  void* Png = nullptr;
  void* Info = nullptr;
  PngByteSink Sink = nullptr;
};

// Writes the signature and the header chunks. libpng's own faults (none is
// expected: every value given to it is in range) end in the error report
// as a general failure.
void PngStreamStart(PngStream& stream, const PngLayout& layout, PngByteSink sink);
void PngStreamRow(PngStream& stream, const std::uint8_t* row);
// After the last row: the end chunk, and the stream is released.
void PngStreamEnd(PngStream& stream);
// Releases a write given up in the middle; nothing when none is open.
void PngStreamAbandon(PngStream& stream);
