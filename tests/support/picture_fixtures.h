#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Pictures of every kind the packer reads, written byte by byte from their
// formats (PCX here, PNG through libpng's writer), for the tests of the
// picture readers and the round trip.

// A PCX of any depth and plane count: scanlines holds height x planes x
// bytes_per_line bytes as stored before encoding.
struct PcxFixture {
  int width = 0;
  int height = 0;
  int bits = 8;
  int planes = 1;
  int version = 5;
  int bytes_per_line = 0;
  bool encoded = true;
  // Runs go on from one scanline into the next (only where encoded).
  bool runs_across_lines = false;
  std::vector<std::uint8_t> scanlines;
  std::array<std::uint8_t, 48> header_palette{};
  std::vector<std::uint8_t> trailer;  // the 768-byte palette at the end, or none
};
std::string PcxFixtureBytes(const PcxFixture& fixture);
// A 24-bit (channels 3) or 32-bit (channels 4) PCX of interleaved pixels.
std::string ColourPcxBytes(int width, int height, const std::vector<std::uint8_t>& pixels, int channels);

// A PNG: rows holds height rows of samples as libpng takes them (indices or
// grey, grey and alpha, RGB, RGBA; 16-bit samples big-endian; fewer than 8
// bits packed from the left). palette: 3 bytes an entry; alpha: the tRNS
// entries of a palette picture; transparent_grey_or_rgb: the tRNS colour of
// a grey or RGB picture (1 or 3 values), if any.
struct PngFixture {
  int width = 0;
  int height = 0;
  int colour_type = 3;
  int depth = 8;
  bool interlaced = false;
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> alpha;
  std::vector<std::uint16_t> transparent_grey_or_rgb;
};
std::string PngFixtureBytes(const PngFixture& fixture);
