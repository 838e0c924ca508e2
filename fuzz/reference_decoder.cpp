/*
 * Reads an archive's layout from fixed header offsets and decodes one picture of storage format
 * 16, 17, 18, 21 or 23 into a flat array of palette indices. The two entry points share no state,
 * so the caller supplies the start offset, size and format. Pixel bytes are drawn through a
 * Source, whose dry flag stays set once raised, stops the decoding loops and finally decides
 * image.enough.
 */
#include "reference_decoder.h"

namespace {

std::uint32_t Dword(const std::uint8_t* file, std::size_t at) {
  return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 |
         std::uint32_t{file[at + 2]} << 16 | std::uint32_t{file[at + 3]} << 24;
}

// Signed, so the bytes FF FF read as -1.
std::int16_t Word(const std::uint8_t* file, std::size_t at) {
  return static_cast<std::int16_t>(file[at] | file[at + 1] << 8);
}

// Bytes from a start offset; running past the end marks the source dry and
// yields zeros, so every loop below ends.
struct Source {
  const std::uint8_t* file;
  std::size_t length;
  std::size_t at;
  bool dry = false;
  std::uint8_t Next() {
    // Taking the last byte does not set dry; only asking for one more does, so data that ends
    // exactly with the image still counts as enough.
    if (at >= length) {
      dry = true;
      return 0;
    }
    return file[at++];
  }
};

// Whole-image planar order: stored byte i goes to this position.
std::size_t WholePlanePosition(std::size_t i, std::size_t size) {
  // With 32 pixels a plane holds 8, so stored byte 9 is the second of plane 1 and goes to 1 * 4 +
  // 1 = 5.
  const std::size_t per_plane = size / 4;
  return (i % per_plane) * 4 + i / per_plane;
}

// Row-wise planar order (packed rows): decoded byte i goes to this position.
std::size_t RowPlanePosition(std::size_t i, std::size_t width) {
  // With width 8 a plane has 2 bytes per row, so byte 13 (row 1, j 5) goes to 8 + 1 * 4 + 2 = 14.
  const std::size_t row = i / width, j = i % width, per_plane = width / 4;
  return row * width + (j % per_plane) * 4 + j / per_plane;
}

void Planes(Source& source, std::vector<std::uint8_t>& pixels, bool skip_zero, bool skip_255) {
  for (std::size_t i = 0; i < pixels.size() && !source.dry; ++i) {
    const std::uint8_t value = source.Next();
    if (source.dry) break;
    // A skipped value still uses up its position, leaving there the prefill or, in the second
    // layer of format 17, the first layer's pixel.
    if ((skip_zero && value == 0) || (skip_255 && value == 255)) continue;
    pixels[WholePlanePosition(i, pixels.size())] = value;
  }
}

}  // namespace

ReferenceLayout ReferenceReadLayout(const std::uint8_t* file, std::size_t length) {
  ReferenceLayout layout;
  // The furthest read below is the four bytes at 30, hence 34.
  if (length < 34) return layout;
  layout.readable = true;
  const std::int16_t entries = Word(file, 8);
  const bool extra = Word(file, 10) != 0;
  layout.multi_set = Dword(file, 0) == Dword(file, 12);
  layout.image_table = 20;
  layout.image_count = entries;
  layout.palette_entry = 16;
  if (!layout.multi_set && extra) {
    layout.image_table = 24;
    layout.image_count = static_cast<std::int16_t>(entries - 1);
    layout.palette_entry = 20;
  }
  // Zero here overrides either table offset chosen above. Otherwise the palette takes one more
  // entry off the count: 10 entries with the extra word set, not multi-set, leave 8.
  if (Dword(file, 30) == 0) {
    layout.image_table = 16;
  } else {
    layout.palette = true;
    layout.image_count = static_cast<std::int16_t>(layout.image_count - 1);
  }
  return layout;
}

void ReferenceDecode(const std::uint8_t* file, std::size_t length, std::size_t start, int width, int height,
                     int format, ReferenceImage& image) {
  image.pixels.clear();
  const std::size_t size = height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
  image.enough = true;
  if (size == 0) return;
  const bool prefilled = format == 17 || format == 21 || format == 23;
  image.pixels.assign(size, prefilled ? 255 : 0);
  Source source{file, length, start};

  switch (format) {
    case 16:
      Planes(source, image.pixels, false, false);
      break;
    case 21:
      Planes(source, image.pixels, false, true);
      break;
    case 17: {
      Planes(source, image.pixels, false, true);
      // Layer 1 is read in whole 8-byte groups: layer 2 starts at the next
      // multiple of 8 from the first byte of pixel data.
      const std::size_t second = start + (size + 7) / 8 * 8;
      if (!source.dry && second > length) source.dry = true;
      source.at = second;
      if (!source.dry) Planes(source, image.pixels, true, true);
      break;
    }
    case 18: {
      std::size_t stored = 0;
      const auto store = [&](std::uint8_t value) {
        // stored advances even when the position is outside the image, so a run that overshoots
        // the end is dropped and the outer loop still finishes.
        const std::size_t position = RowPlanePosition(stored++, static_cast<std::size_t>(width));
        if (position < size) image.pixels[position] = value;
      };
      while (stored < size && !source.dry) {
        const std::uint8_t code = source.Next();
        if (source.dry) break;
        if (code < 128) {
          for (int n = 0; n <= code && !source.dry; ++n) {
            const std::uint8_t value = source.Next();
            if (!source.dry) store(value);
          }
        } else {
          const std::uint8_t value = source.Next();
          // Code 255 repeats the value twice, code 128 129 times.
          for (int n = 0; n < 257 - code && !source.dry; ++n) store(value);
        }
      }
      break;
    }
    case 23:
      for (int plane = 0; plane < 4 && !source.dry; ++plane) {
        for (int row = 0; row < height && !source.dry; ++row) {
          // Each row restarts at its own plane offset, wherever the previous row's codes stopped.
          std::size_t position = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(plane);
          for (;;) {
            const std::uint8_t code = source.Next();
            if (source.dry || code == 0) break;
            if (code < 128) {
              for (int n = 0; n < code && !source.dry; ++n) {
                const std::uint8_t value = source.Next();
                if (!source.dry && position < size) image.pixels[position] = value;
                position += 4;
              }
            } else {
              // Skips pixels of this plane, which keep the 255 prefill: code 254 passes over 2,
              // moving 8 positions.
              position += 4 * static_cast<std::size_t>(256 - code);
            }
          }
        }
      }
      break;
    // Other formats read nothing: the image stays zero and counts as enough.
    default:
      break;
  }
  image.enough = !source.dry;
}
