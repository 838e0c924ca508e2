/*
 * Builds PCX and PNG files in memory from plain descriptions. The PCX side lays out the 128-byte
 * header, the scanlines and an optional palette by hand; ColourPcxBytes only rearranges
 * interleaved pixels into planes and passes them on. The PNG side leaves the format to libpng,
 * whose output is gathered in a string through a write callback.
 */
#include "support/picture_fixtures.h"

#include <png.h>

namespace {

// Stores the low byte first and overwrites in place, so both bytes must already exist.
void Word(std::string& bytes, int at, int value) {
  bytes[static_cast<std::size_t>(at)] = static_cast<char>(value & 0xFF);
  bytes[static_cast<std::size_t>(at) + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Run-length codes for bytes [begin, end).
void Encode(std::string& out, const std::uint8_t* begin, const std::uint8_t* end) {
  while (begin < end) {
    const std::uint8_t value = *begin;
    // A count has six bits, so a run stops at 63: a hundred bytes of 07 become FF 07 E5 07 (63 +
    // 37).
    std::size_t run = 1;
    while (begin + run < end && begin[run] == value && run < 63) ++run;
    // A byte with both top bits set would read as a count, so even a single one needs a count
    // before it: C5 is stored as C1 C5, while a lone 07 stays 07.
    if (run > 1 || value >= 0xC0) out += static_cast<char>(0xC0 + run);
    out += static_cast<char>(value);
    begin += run;
  }
}

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

}  // namespace

std::string PcxFixtureBytes(const PcxFixture& fixture) {
  std::string bytes(128, '\0');
  bytes[0] = 0x0A;
  bytes[1] = static_cast<char>(fixture.version);
  bytes[2] = fixture.encoded ? 1 : 0;
  bytes[3] = static_cast<char>(fixture.bits);
  // The header holds the last column and row, not the size: width 320 is stored as 319 (3F 01).
  // The minimum corner stays 0, 0.
  Word(bytes, 8, fixture.width - 1);
  Word(bytes, 10, fixture.height - 1);
  for (std::size_t i = 0; i < 48; ++i) bytes[16 + i] = static_cast<char>(fixture.header_palette[i]);
  bytes[65] = static_cast<char>(fixture.planes);
  Word(bytes, 66, fixture.bytes_per_line);
  Word(bytes, 68, 1);
  const std::size_t scanline = static_cast<std::size_t>(fixture.bytes_per_line) * static_cast<std::size_t>(fixture.planes);
  const std::uint8_t* data = fixture.scanlines.data();
  if (!fixture.encoded) {
    bytes.append(fixture.scanlines.begin(), fixture.scanlines.end());
  } else if (fixture.runs_across_lines) {
    Encode(bytes, data, data + fixture.scanlines.size());
  } else {
    // Encoding each scanline by itself ends every run at its edge. The planes of one line form a
    // single scanline here, so a run may still cross from one plane into the next.
    for (std::size_t at = 0; at + scanline <= fixture.scanlines.size(); at += scanline) {
      Encode(bytes, data + at, data + at + scanline);
    }
  }
  if (!fixture.trailer.empty()) {
    bytes += '\x0C';
    bytes.append(fixture.trailer.begin(), fixture.trailer.end());
  }
  return bytes;
}

std::string ColourPcxBytes(int width, int height, const std::vector<std::uint8_t>& pixels, int channels) {
  PcxFixture fixture;
  fixture.width = width;
  fixture.height = height;
  fixture.planes = channels;
  // Rounded up to an even count: width 5 gives 6 bytes, the last left at the 0 filled in below.
  fixture.bytes_per_line = width + (width % 2);
  const std::size_t line = static_cast<std::size_t>(fixture.bytes_per_line);
  fixture.scanlines.assign(line * static_cast<std::size_t>(channels) * static_cast<std::size_t>(height), 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
      for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
        // Each line stores its channels one after another. With width 2 and 3 channels, the green
        // of pixel 1 in row 0 moves from index 4 to index 3.
        fixture.scanlines[(y * static_cast<std::size_t>(channels) + c) * line + x] =
            pixels[(y * static_cast<std::size_t>(width) + x) * static_cast<std::size_t>(channels) + c];
      }
    }
  }
  return PcxFixtureBytes(fixture);
}

std::string PngFixtureBytes(const PngFixture& fixture) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so a fixture it refuses comes back as an empty
  // string.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(png, &bytes, AppendToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(fixture.width), static_cast<png_uint_32>(fixture.height),
               fixture.depth, fixture.colour_type, fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (std::size_t i = 0; i + 2 < fixture.palette.size(); i += 3) {
    colours.push_back({fixture.palette[i], fixture.palette[i + 1], fixture.palette[i + 2]});
  }
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  std::vector<std::uint8_t> alpha = fixture.alpha;
  if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  if (!fixture.transparent_grey_or_rgb.empty()) {
    png_color_16 colour{};
    const auto& value = fixture.transparent_grey_or_rgb;
    // libpng takes gray or the three colours according to the colour type, so the first value
    // fills both gray and red.
    colour.gray = value[0];
    colour.red = value[0];
    if (value.size() == 3) {
      colour.green = value[1];
      colour.blue = value[2];
    }
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  // Comes from the width, depth and colour type set above: 5 pixels of 4 bits take 3 bytes.
  // fixture.rows must hold this many bytes for each row.
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows;
  for (int y = 0; y < fixture.height; ++y) {
    rows.push_back(const_cast<png_bytep>(fixture.rows.data()) + static_cast<std::size_t>(y) * row_bytes);
  }
  // Makes all the Adam7 passes itself when interlaced, so the rows are given whole either way.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}
