#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A strict PCX decoder for tests: it accepts exactly the files the program
// is meant to write (8 bits, one plane, run-length encoded, 256-colour
// palette at the end) and says what is wrong with anything else. A run that
// crosses the end of a row is an error, and so is any byte between the last
// row and the palette marker.
struct PcxPicture {
  bool ok = false;
  std::string error;  // why the file was refused

  // Header fields.
  int manufacturer = 0, version = 0, encoding = 0, bits_per_pixel = 0;
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int h_dpi = 0, v_dpi = 0;
  std::array<std::uint8_t, 48> ega_palette{};
  int reserved = 0, planes = 0, bytes_per_line = 0, palette_info = 0;
  int h_screen = 0, v_screen = 0;
  bool filler_zero = false;  // bytes 74 to 127 all zero

  int width = 0;
  int height = 0;
  std::vector<std::vector<std::uint8_t>> rows;  // height rows of bytes_per_line pixels
  std::vector<std::vector<std::uint8_t>> encoded_rows;  // each row's bytes as stored
  std::array<std::uint8_t, 768> palette{};

  std::uint8_t Pixel(int x, int y) const { return rows[y][x]; }
  // The indices row by row, width a row (without the lines' padding).
  std::vector<std::uint8_t> Indices() const {
    std::vector<std::uint8_t> indices;
    for (const auto& row : rows) indices.insert(indices.end(), row.begin(), row.begin() + width);
    return indices;
  }
  // Palette entry as (r, g, b).
  std::array<std::uint8_t, 3> Colour(int index) const {
    return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
  }
};

PcxPicture ReadPcx(const std::string& bytes);
// A plain run-length PCX of width x height indices (one run per pixel) with
// the 768-byte palette, as a paint program might save an edited picture;
// planes 3 declares the same bytes a 24-bit picture.
std::string PlainPcxBytes(int width, int height, const std::vector<std::uint8_t>& pixels,
                          const std::vector<std::uint8_t>& palette, int planes = 1);
PcxPicture ReadPcxFile(const std::string& path);

// The bytes as spaced upper-case hex ("FF 00 C5"), for failure messages.
std::string HexBytes(const std::string& bytes);
std::string HexBytes(const std::vector<std::uint8_t>& bytes);
