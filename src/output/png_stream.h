#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// One PNG written row by row through libpng into a byte sink: memory holds
// the compressor's window and a row, never the picture. The pictures of the
// conversion (palette PNGs) and the contact sheet (an RGB PNG) are both
// written through it.
//
// libpng's frames are C: nothing may unwind through them. A failure met
// inside them (the sink's, at a full disk or at Esc; a fault of libpng's
// own) is kept, libpng is left by its own jump back into the stream's
// frame, and the failure is thrown again from there. libpng's write is
// destroyed with the stream however the picture ends.

// Takes the compressed bytes as libpng hands them over. A failure to store
// them is the sink's to report, and it ends as the sink's own ending: the
// stream carries it out of libpng.
using PngByteSink = std::function<void(const std::uint8_t* bytes, std::size_t length)>;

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

class PngStream {
 public:
  // Writes the signature and the header chunks. libpng's own faults (none
  // is expected: every value given to it is in range) end in the error
  // report as a general failure.
  PngStream(const PngLayout& layout, PngByteSink sink);
  ~PngStream();
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;

  void Row(const std::uint8_t* row);
  // After the last row: the end chunk.
  void End();

 private:
  class Write;
  std::unique_ptr<Write> write_;
};
