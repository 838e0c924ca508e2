// The run-length encoded rows of the PCX writer: image rows read from the
// PixelFile, and the solid runs of margins and filler rows.
//
// Every piece (a count and a value, or a single pixel byte) counts its own
// ProgressTick. The pieces of a row or a run are gathered and go into the
// work file in one write when the output slot's buffer can take them all: such
// a write cannot fail and leaves the file and the slot as the pieces written
// one by one would. When they do not fit, they are written one by one, so a
// failing write (a full disk found as the buffer is written out) is the same
// piece as ever, with the same dots before the error report.
#include <cstring>

#include "output/pcx_writer.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "platform/file_slots.h"
#include "shell/console.h"
#include "shell/termination.h"

namespace {

constexpr std::int32_t kLongestRun = 63;

void WritePiece(const std::uint8_t* bytes, std::int32_t count) {
  SlotWrite(kOutputSlot, bytes, count);
  CheckErrorAndTick();
}

// Pieces gathered in bytes: written at once when the slot's buffer takes
// them, else one by one. A byte of 0xC0 or more opens a piece of two bytes,
// any other byte is a piece of its own.
void WriteGathered(const std::uint8_t* bytes, std::int32_t length, std::int32_t pieces) {
  if (length <= 0) return;
  if (length <= SlotWriteRoom(kOutputSlot)) {
    SlotWrite(kOutputSlot, bytes, length);
    CheckError();
    ProgressTicks(pieces);
    return;
  }
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t piece = bytes[at] >= 0xC0 ? 2 : 1;
    WritePiece(bytes + at, piece);
    at += piece;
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

// Where a run of value ends: the first index from `from` on whose pixel
// differs, or end. Eight pixels are compared at once.
inline std::int32_t RunEnd(const std::uint8_t* pixels, std::int32_t from, std::int32_t end,
                           std::uint8_t value) {
  const std::uint64_t pattern = 0x0101010101010101ull * value;
  while (from + 8 <= end) {
    std::uint64_t word;
    std::memcpy(&word, pixels + from, 8);
    const std::uint64_t diff = word ^ pattern;
    if (diff != 0) return from + (__builtin_ctzll(diff) >> 3);
    from += 8;
  }
  while (from < end && pixels[from] == value) ++from;
  return from;
}

// Image rows are at most 1020 pixels wide.
constexpr std::int32_t kLongestRow = 1024;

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

}  // namespace

void EncodeImageRow(std::int32_t width) {
  if (width <= 0) return;
  // A row gives at most 2 bytes a pixel.
  if (width > kLongestRow || SlotWriteRoom(kOutputSlot) < 2 * width) {
    EncodeRowPixelByPixel(width);
    return;
  }
  // The row's pixels first, then its pieces in one write that cannot fail.
  // The groups read are the same; the pieces of the row come after them
  // rather than between (the PixelFile always holds every row, so only a
  // failing medium could tell).
  std::uint8_t pixels[kLongestRow];
  std::uint8_t out[2 * kLongestRow];
  TakePixelBytes(pixels, width);
  Ending.SectionNumber = kSectionEncoding;
  std::uint8_t* end = out;
  std::int32_t pieces = 0;
  for (std::int32_t start = 0; start < width;) {
    const std::uint8_t value = pixels[start];
    const std::int32_t stop = RunEnd(pixels, start + 1, width, value);
    end = PutRun(end, value, stop - start, pieces);
    start = stop;
  }
  SlotWrite(kOutputSlot, out, static_cast<std::int32_t>(end - out));
  CheckError();
  ProgressTicks(pieces);
}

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
