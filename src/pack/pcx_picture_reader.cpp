/*
 * Decodes a run-length encoded PCX picture with 8 bits and one plane into palette indices and a
 * 768-byte palette. The header and the palette marker are checked first, because the decoding loop
 * relies on them for its buffer size, its line length and the end of its data. A refusal returns a
 * picture holding no pixels, just the reason and whether the palette format was the cause.
 */
#include <algorithm>
#include <cstring>

#include "pack/indexed_picture.h"

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteTrailer = 769;  // the marker 0x0C and 768 bytes

// Low byte first: 0x40 0x01 gives 320. The casts keep bytes from 0x80 up from turning negative
// where char is signed.
std::int32_t WordAt(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

IndexedPicture Refused(const std::string& why, bool not_palette = false) {
  IndexedPicture picture;
  picture.Error = why;
  picture.NotPalette = not_palette;
  return picture;
}

}  // namespace

IndexedPicture ReadPcxPicture(const std::string& bytes) {
  if (bytes.size() < kHeaderSize) return Refused("too short for a PCX header");
  const auto byte = [&bytes](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
  if (byte(0) != 0x0A) return Refused("not a PCX file");
  if (byte(2) != 1) return Refused("not run-length encoded");
  const int bits = byte(3);
  const int planes = byte(65);
  if (bits != 8 || planes != 1) {
    return Refused("not an 8-bit palette picture (" + std::to_string(bits * planes) + "-bit)", true);
  }
  // The corners are inclusive, so columns 0 to 319 make a width of 320.
  const std::int32_t width = WordAt(bytes, 8) - WordAt(bytes, 4) + 1;
  const std::int32_t height = WordAt(bytes, 10) - WordAt(bytes, 6) + 1;
  const std::int32_t line = WordAt(bytes, 66);
  if (width <= 0 || height <= 0 || line < width) return Refused("the header's size is damaged");
  // Each side can reach 65536, whose square does not fit 32 bits, hence the wider product.
  if (static_cast<std::int64_t>(width) * height > kLargestPicture) return Refused("larger than any picture of an archive");
  if (bytes.size() < kHeaderSize + kPaletteTrailer || byte(bytes.size() - kPaletteTrailer) != 0x0C) {
    return Refused("no 256-colour palette at the end", true);
  }

  IndexedPicture picture;
  picture.Width = width;
  picture.Height = height;
  picture.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Rows are decoded as one stream of lines; a run may go on into the next
  // line, as some writers let it. Bytes past the width of a line are padding.
  const std::size_t data_end = bytes.size() - kPaletteTrailer;
  const std::size_t line_length = static_cast<std::size_t>(line);
  const std::size_t shown = static_cast<std::size_t>(width);
  std::size_t at = kHeaderSize;
  std::size_t row = 0;
  std::size_t x = 0;
  std::uint8_t* out = picture.Pixels.data();
  while (row < static_cast<std::size_t>(height)) {
    if (at >= data_end) return Refused("the pixel data end too early");
    std::uint8_t value = byte(at++);
    std::size_t count = 1;
    // From 0xC0 up, a byte is a count plus 0xC0 and the value follows: 0xC5 0x07 is five pixels of
    // index 7.
    if (value >= 0xC0) {
      count = value - 0xC0u;
      if (at >= data_end) return Refused("the pixel data end too early");
      value = byte(at++);
    }
    // Most runs lie inside the shown part of one line.
    if (x + count < shown) {
      if (count == 1) {
        out[row * shown + x] = value;
      } else {
        std::memset(out + row * shown + x, value, count);
      }
      x += count;
      continue;
    }
    // Reached when a run touches the end of the shown part. With width 5, line length 6, x at 4
    // and a run of 4, the first pass takes 2 but stores 1, then the last 2 open the next row. What
    // runs past the final row is dropped.
    while (count > 0 && row < static_cast<std::size_t>(height)) {
      const std::size_t take = std::min(count, line_length - x);
      if (x < shown) std::memset(out + row * shown + x, value, std::min(take, shown - x));
      x += take;
      count -= take;
      if (x == line_length) {
        x = 0;
        ++row;
      }
    }
  }
  picture.Palette.assign(bytes.end() - 768, bytes.end());
  picture.Ok = true;
  return picture;
}
