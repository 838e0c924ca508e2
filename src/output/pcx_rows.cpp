// The run-length encoded rows of the PCX writer: image rows read from the
// PixelFile, and the solid runs of margins and filler rows.
//
// Every piece (a count and a value, or a single pixel byte) counts its own
// ProgressTick. The pieces of a row or a run are gathered and go into the
// work file in one write when the output slot's buffer can take them all: such
// a write cannot fail and leaves the file and the slot as the pieces written
// one by one would. When they do not fit, the pieces that fit go in one write
// and the next one alone, as written one by one it would meet the end of the
// buffer, so a failing write (a full disk found as the buffer is written out)
// is the same piece as ever, with the same dots before the error report.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "files/file_slots.h"
#include "output/pcx_writer.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/termination.h"

namespace {

constexpr std::int32_t kLongestRun = 63;

// Where the pieces' ticks go while they are held (HoldRowTicks).
std::int32_t* held_ticks = nullptr;

// Held ticks still call for their looks at the input as they are done.
inline void CountPieces(std::int32_t pieces) {
  if (held_ticks != nullptr) {
    *held_ticks += pieces;
    ProgressLooks(pieces);
  } else {
    ProgressTicks(pieces);
  }
}

void WritePiece(const std::uint8_t* bytes, std::int32_t count) {
  SlotWrite(kOutputSlot, bytes, count);
  CheckError();
  CountPieces(1);
}

// Pieces gathered in bytes: the whole pieces that the slot's buffer takes
// go at once, the next one alone, until all are written. A byte of 0xC0 or
// more opens a piece of two bytes, any other byte is a piece of its own.
void WriteGathered(const std::uint8_t* bytes, std::int32_t length, std::int32_t pieces) {
  while (length > 0) {
    const std::int32_t room = SlotWriteRoom(kOutputSlot);
    std::int32_t fit = length;
    std::int32_t fit_pieces = pieces;
    if (length > room) {
      fit = 0;
      fit_pieces = 0;
      for (;;) {
        const std::int32_t piece = bytes[fit] >= 0xC0 ? 2 : 1;
        if (fit + piece > room) break;
        fit += piece;
        ++fit_pieces;
      }
    }
    if (fit > 0) {
      SlotWrite(kOutputSlot, bytes, fit);
      CheckError();
      CountPieces(fit_pieces);
      bytes += fit;
      length -= fit;
      pieces -= fit_pieces;
    }
    if (length <= 0) return;
    const std::int32_t piece = bytes[0] >= 0xC0 ? 2 : 1;
    WritePiece(bytes, piece);
    bytes += piece;
    length -= piece;
    --pieces;
  }
}

// A run of value v and length n: 0xFF, v for every 63 pixels while more than
// 63 are left, then 0xC0 + n, v; a single image pixel up to 0xBF stands
// alone. Returns the new end of out, which needs room for 2 bytes per pixel.
inline std::uint8_t* PutRun(std::uint8_t* out, std::uint8_t value, std::int32_t length,
                            std::int32_t& pieces) {
  while (length > kLongestRun) {
    *out++ = 0xFF;
    *out++ = value;
    ++pieces;
    length -= kLongestRun;
  }
  if (length >= 2) {
    *out++ = static_cast<std::uint8_t>(0xC0 + length);
    *out++ = value;
    ++pieces;
  } else if (length == 1) {
    if (value > 0xBF) *out++ = 0xC1;
    *out++ = value;
    ++pieces;
  }
  return out;
}

// The same run written piece by piece.
void WriteRun(std::uint8_t value, std::int32_t length) {
  std::uint8_t bytes[2];
  std::int32_t pieces = 0;
  while (length > 0) {
    const std::int32_t part = length > kLongestRun ? kLongestRun : length;
    const std::uint8_t* end = PutRun(bytes, value, part, pieces);
    WritePiece(bytes, static_cast<std::int32_t>(end - bytes));
    length -= part;
  }
}

// Image rows are at most 1020 pixels wide.
constexpr std::int32_t kLongestRow = 1024;
constexpr std::int32_t kRowWords = kLongestRow / 64 + 1;

#if !defined(__SSE2__)
// The eight high bits of the bytes of x that are not 0, as the low 8 bits.
inline std::uint64_t NonZeroBytes(std::uint64_t x) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t high = ((x & kLow7) + kLow7) | x;  // top bit of each byte: byte != 0
  return ((high & ~kLow7) * 0x0002040810204081ull) >> 56;
}
#endif

// Bit i of the map is set where pixel i opens a run (it differs from pixel
// i - 1), found sixteen pixels at a time where the machine has the vectors,
// else eight in a word; a word of the map at once. Bit width closes the last
// run and ends the map. pixels[-1] must be readable, and the row padded to a
// whole 64 pixels. Returns the map's words.
inline std::int32_t MapRunStarts(const std::uint8_t* pixels, std::int32_t width, std::uint64_t* map) {
  const std::int32_t words = width / 64 + 1;
  for (std::int32_t word = 0; word < words; ++word) {
    const std::uint8_t* at = pixels + 64 * word;
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    for (std::int32_t k = 0; k < 4; ++k) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k - 1));
      const std::uint32_t same = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)));
      bits |= static_cast<std::uint64_t>(~same & 0xFFFFu) << (16 * k);
    }
#else
    for (std::int32_t k = 0; k < 8; ++k) {
      std::uint64_t here, before;
      std::memcpy(&here, at + 8 * k, 8);
      std::memcpy(&before, at + 8 * k - 1, 8);
      bits |= NonZeroBytes(here ^ before) << (8 * k);
    }
#endif
    map[word] = bits;
  }
  // Bits past the row are dropped; the end closes the last run.
  const std::uint64_t end_bit = std::uint64_t{1} << (width & 63);
  map[words - 1] = (map[words - 1] & (end_bit - 1)) | end_bit;
  return words;
}

// A run of at most 63 pixels: 0xC0 + n, v, except a single pixel up to 0xBF,
// which stands alone. Both bytes are always stored and the end moves by one
// or two, so the kind of piece is no branch. out needs room for 2 bytes.
inline std::uint8_t* PutShortRun(std::uint8_t* out, std::uint8_t value, std::uint32_t length) {
  const std::uint32_t escaped = static_cast<std::uint32_t>(length > 1) | static_cast<std::uint32_t>(value > 0xBF);
  const std::uint8_t count = static_cast<std::uint8_t>(0xC0 + length);
  out[0] = static_cast<std::uint8_t>(value ^ ((value ^ count) & (0u - escaped)));
  out[1] = value;
  return out + 1 + escaped;
}

// A row pixel by pixel, each run written as it ends.
void EncodeRowPixelByPixel(std::int32_t width) {
  std::int32_t length = 0;
  std::uint8_t value = 0;
  for (std::int32_t n = 0; n < width; ++n) {
    const std::uint8_t pixel = NextPixelByte();
    Ending.SectionNumber = kSectionEncoding;
    if (length == 0) {
      value = pixel;
      length = 1;
    } else if (pixel == value) {
      ++length;
    } else {
      WriteRun(value, length);
      value = pixel;
      length = 1;
    }
  }
  WriteRun(value, length);
}

// Solid runs gathered for one write; written out when full.
struct GatheredPieces {
  std::uint8_t bytes[4096];
  std::int32_t length = 0;
  std::int32_t pieces = 0;
};

void WriteGathered(GatheredPieces& gathered) {
  WriteGathered(gathered.bytes, gathered.length, gathered.pieces);
  gathered.length = 0;
  gathered.pieces = 0;
}

// A solid run never writes a bare pixel byte: one pixel is 0xC1, colour.
void PutSolidRun(GatheredPieces& gathered, std::uint8_t colour, std::int32_t count) {
  while (count > 0) {
    if (gathered.length + 2 > static_cast<std::int32_t>(sizeof gathered.bytes)) {
      WriteGathered(gathered);
    }
    const std::int32_t piece = count > kLongestRun ? kLongestRun : count;
    gathered.bytes[gathered.length] = static_cast<std::uint8_t>(0xC0 + piece);
    gathered.bytes[gathered.length + 1] = colour;
    gathered.length += 2;
    ++gathered.pieces;
    count -= piece;
  }
}

// The pieces of a row of at most kLongestRow pixels, gathered and written
// (see WriteGathered). pixels[-1] must be readable, and the 64 bytes after
// the row: what they hold does not matter.
void EncodeRowPixels(const std::uint8_t* pixels, std::int32_t width) {
  std::uint8_t out[2 * kLongestRow];
  std::uint64_t map[kRowWords];
  const std::int32_t words = MapRunStarts(pixels, width, map);
  map[0] &= ~std::uint64_t{1};  // pixel 0 opens the first run
  std::uint8_t* end = out;
  std::int32_t pieces = 0;
  std::int32_t start = 0;
  for (std::int32_t word = 0; word < words; ++word) {
    for (std::uint64_t bits = map[word]; bits != 0; bits &= bits - 1) {
      const std::int32_t stop = word * 64 + __builtin_ctzll(bits);
      const std::uint8_t value = pixels[start];
      std::uint32_t length = static_cast<std::uint32_t>(stop - start);
      while (length > kLongestRun) {
        end[0] = 0xFF;
        end[1] = value;
        end += 2;
        ++pieces;
        length -= kLongestRun;
      }
      end = PutShortRun(end, value, length);
      ++pieces;
      start = stop;
    }
  }
  WriteGathered(out, static_cast<std::int32_t>(end - out), pieces);
}

}  // namespace

void EncodeImageRow(std::int32_t width) {
  if (width <= 0) return;
  if (width > kLongestRow) {
    EncodeRowPixelByPixel(width);
    return;
  }
  // The row's pixels first, then its pieces, gathered (see WriteGathered).
  // The groups read are the same; the pieces of the row come after them
  // rather than between (the PixelFile always holds every row, so only a
  // failing medium could tell).
  std::uint8_t row[8 + kLongestRow + 64];
  std::uint8_t* const pixels = row + 8;
  TakePixelBytes(pixels, width);
  Ending.SectionNumber = kSectionEncoding;
  pixels[-1] = 0;
  std::memset(pixels + width, 0, 64);
  EncodeRowPixels(pixels, width);
}

void EncodeImageRowFrom(const std::uint8_t* pixels, std::int32_t width) {
  if (width <= 0) return;
  Ending.SectionNumber = kSectionEncoding;
  EncodeRowPixels(pixels, width);
}

void HoldRowTicks(std::int32_t* into) { held_ticks = into; }

void WriteSolidRun(std::uint8_t colour, std::int32_t count) {
  if (count <= 0) return;
  GatheredPieces gathered;
  PutSolidRun(gathered, colour, count);
  WriteGathered(gathered);
}

void WriteBlankRows(std::int32_t count) {
  GatheredPieces gathered;
  for (std::int32_t n = 0; n < count; ++n) PutSolidRun(gathered, 0, PcxWriter.RowWidth);
  WriteGathered(gathered);
}

void WriteWindowRows(std::int32_t count) {
  GatheredPieces gathered;
  for (std::int32_t n = 0; n < count; ++n) {
    PutSolidRun(gathered, 0, 16);
    PutSolidRun(gathered, 255, 88);
    PutSolidRun(gathered, 0, PcxWriter.RowWidth - 104);
  }
  WriteGathered(gathered);
}
