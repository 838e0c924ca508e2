/*
 * Decodes PCX bytes strictly, and writes simple PCX files for tests to feed in. ReadPcx checks the
 * length, copies the header, expands the rows one by one and takes the palette last, stopping at
 * the first rule that is broken. Rows and palette must meet exactly at the marker 769 bytes before
 * the end of the file.
 */
#include "support/pcx_reader.h"

#include <cstdio>

#include "support/temp_dir.h"

namespace {

// The low byte comes first: 80 02 gives 0x280, or 640. The casts keep bytes of 0x80 and above from
// turning negative.
int Word(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The picture keeps what was decoded before the refusal, so a test can still look at its header
// and finished rows.
PcxPicture Refuse(PcxPicture picture, const std::string& why) {
  picture.ok = false;
  picture.error = why;
  return picture;
}

}  // namespace

PcxPicture ReadPcx(const std::string& bytes) {
  PcxPicture p;
  // The 128 header bytes, the palette marker and 768 palette bytes are the least a file can hold.
  // This check keeps the fixed header reads in range and the marker position from wrapping below
  // zero.
  if (bytes.size() < 128 + 769) return Refuse(p, "file too short: " + std::to_string(bytes.size()));
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  p.manufacturer = byte(0);
  p.version = byte(1);
  p.encoding = byte(2);
  p.bits_per_pixel = byte(3);
  p.x_min = Word(bytes, 4);
  p.y_min = Word(bytes, 6);
  p.x_max = Word(bytes, 8);
  p.y_max = Word(bytes, 10);
  p.h_dpi = Word(bytes, 12);
  p.v_dpi = Word(bytes, 14);
  for (int n = 0; n < 48; ++n) p.ega_palette[n] = byte(16 + n);
  p.reserved = byte(64);
  p.planes = byte(65);
  p.bytes_per_line = Word(bytes, 66);
  p.palette_info = Word(bytes, 68);
  p.h_screen = Word(bytes, 70);
  p.v_screen = Word(bytes, 72);
  p.filler_zero = true;
  for (int n = 74; n < 128; ++n) p.filler_zero = p.filler_zero && byte(n) == 0;
  if (p.manufacturer != 0x0A || p.encoding != 1 || p.bits_per_pixel != 8 || p.planes != 1) {
    return Refuse(p, "not an 8-bit single-plane run-length PCX");
  }
  // Both limits are inclusive: 0 to 319 is 320 pixels.
  p.width = p.x_max - p.x_min + 1;
  p.height = p.y_max - p.y_min + 1;
  if (p.bytes_per_line < p.width) return Refuse(p, "line length below width");

  const std::size_t marker = bytes.size() - 769;
  std::size_t at = 128;
  for (int y = 0; y < p.height; ++y) {
    std::vector<std::uint8_t> row;
    const std::size_t row_start = at;
    row.reserve(static_cast<std::size_t>(p.bytes_per_line));
    while (static_cast<int>(row.size()) < p.bytes_per_line) {
      if (at >= marker) return Refuse(p, "image data end inside row " + std::to_string(y));
      const unsigned char code = byte(at++);
      int count = 1;
      unsigned char value = code;
      // C5 07 stands for five pixels of 7. Codes below C0 are a pixel themselves, so a pixel of C0
      // or more always needs a run code before it.
      if (code >= 0xC0) {
        count = code - 0xC0;
        if (at >= marker) return Refuse(p, "run without value in row " + std::to_string(y));
        value = byte(at++);
        if (count == 0) return Refuse(p, "empty run in row " + std::to_string(y));
      }
      if (static_cast<int>(row.size()) + count > p.bytes_per_line) {
        return Refuse(p, "run crosses the end of row " + std::to_string(y));
      }
      row.insert(row.end(), static_cast<std::size_t>(count), value);
    }
    p.rows.push_back(std::move(row));
    p.encoded_rows.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(row_start),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // The checks inside the loop never let the position pass the marker, so this difference cannot
  // wrap.
  if (at != marker) {
    return Refuse(p, std::to_string(marker - at) + " bytes between the last row and the palette");
  }
  if (byte(marker) != 0x0C) return Refuse(p, "no palette marker");
  for (int n = 0; n < 768; ++n) p.palette[n] = byte(marker + 1 + n);
  p.ok = true;
  return p;
}

PcxPicture ReadPcxFile(const std::string& path) { return ReadPcx(ReadWholeFile(path)); }

std::string HexBytes(const std::string& bytes) {
  std::string text;
  char cell[4];
  for (unsigned char c : bytes) {
    std::snprintf(cell, sizeof cell, "%02X", c);
    if (!text.empty()) text += ' ';
    text += cell;
  }
  return text;
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  return HexBytes(std::string(bytes.begin(), bytes.end()));
}

std::string PlainPcxBytes(int width, int height, const std::vector<std::uint8_t>& pixels,
                          const std::vector<std::uint8_t>& palette, int planes) {
  // Header fields not set below stay 0, among them the upper left corner, so the lower right one
  // is size minus 1.
  std::string bytes(128, '\0');
  const auto word = [&bytes](int at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  bytes[0] = 0x0A;
  bytes[1] = 5;
  bytes[2] = 1;
  bytes[3] = 8;
  word(8, width - 1);
  word(10, height - 1);
  bytes[65] = static_cast<char>(planes);
  word(66, width);
  for (int y = 0; y < height; ++y) {
    // With 3 planes each row is written three times over, once per plane, all from the same
    // indices.
    for (int plane = 0; plane < planes; ++plane) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t value = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                          static_cast<std::size_t>(x)];
        // A run of one keeps a high value from being read as a run code: C5 is stored as C1 C5.
        if (value >= 0xC0) bytes += '\xC1';
        bytes += static_cast<char>(value);
      }
    }
  }
  bytes += '\x0C';
  bytes.append(palette.begin(), palette.end());
  return bytes;
}
