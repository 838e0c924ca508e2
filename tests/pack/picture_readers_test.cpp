// The packer's picture readers on every kind of picture an editor writes:
// each pixel's colour and alpha (and index, where the picture has a
// palette), a row at a time, and the refusals of what they cannot read.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <functional>

#include "pack/picture_reader.h"
#include "support/picture_fixtures.h"

namespace {

// What one reading of a file gave. An empty why means the whole picture was read. After a refused
// row, header and the rows before it stay filled in, so a caller must look at why before it trusts
// the rest.
struct Read {
  std::string why;  // the header's refusal, or a row's
  PictureHeader header;
  // Four bytes a pixel, red, green, blue, alpha, with the rows joined and no padding between them.
  std::vector<std::uint8_t> rgba;
  std::vector<std::uint8_t> indices;
};

// The flag alone picks the reader and the bytes are not looked at, so a test can also hand a file
// to the wrong reader and expect a refusal.
Read ReadAll(const std::string& bytes, bool png) {
  BytesInMemory source(bytes);
  Read read;
  // source and read are declared before the reader and so outlive it.
  const std::unique_ptr<PictureReader> reader =
      png ? OpenPngPicture(source, read.why) : OpenPcxPicture(source, read.why);
  // No reader means the header was refused. The opening call has put the reason in why, and header
  // keeps its defaults.
  if (reader == nullptr) return read;
  read.header = reader->Header();
  const std::size_t width = static_cast<std::size_t>(read.header.Width);
  for (std::int32_t y = 0; y < read.header.Height; ++y) {
    PictureRow row;
    if (!reader->NextRow(row)) {
      read.why = reader->Error();
      return read;
    }
    // The row is copied out before the next NextRow call, so nothing here depends on how long the
    // row's pointers stay good.
    read.rgba.insert(read.rgba.end(), row.Colours, row.Colours + 4 * width);
    // A picture without a palette has null Indices. The list then stays empty, which is how the
    // expectations mark such a picture too.
    if (row.Indices != nullptr) read.indices.insert(read.indices.end(), row.Indices, row.Indices + width);
  }
  return read;
}

// A picture of known pixels: its file's bytes and what reading it gives.
struct Kind {
  std::string what;
  // Picks the reader that must accept the bytes; the test also gives them to the other one, which
  // must refuse.
  bool png = true;
  std::string bytes;
  // The words expected in the header's Kind, compared exactly, article included.
  std::string kind;
  std::vector<std::uint8_t> rgba;
  std::vector<std::uint8_t> indices;  // empty: not indexed
};

// A value from 0 to levels - 1 that depends on the place, so swapped or shifted pixels tend to
// show. At (2, 1) with 9 levels it is 17 % 9 = 8. With 7 levels the x term drops out: each row is
// one value, and rows 0 to 4 give 0, 3, 6, 2, 5.
std::uint8_t Sample(int x, int y, int levels) { return static_cast<std::uint8_t>((x * 7 + y * 3) % levels); }

// Samples of fewer than 8 bits packed from the left, each row padded to
// whole bytes (or to bytes_per_line).
std::vector<std::uint8_t> PackRow(const std::vector<std::uint8_t>& values, int bits, std::size_t bytes_per_line = 0) {
  // The division rounds up: 9 samples of 4 bits are 36 bits, so 5 bytes. The row must start as
  // zeros, because the samples are only ORed in and the unused bits stay as padding.
  std::vector<std::uint8_t> row(bytes_per_line != 0 ? bytes_per_line : (values.size() * bits + 7) / 8, 0);
  for (std::size_t x = 0; x < values.size(); ++x) {
    const std::size_t bit = x * static_cast<std::size_t>(bits);
    // With 2-bit samples, x = 1 starts at bit 2 and moves left by 8 - 2 - 2 = 4. A sample must be
    // below 1 << bits or it spills into its neighbour, and bits must divide 8, since a sample is
    // put in one byte only.
    row[bit / 8] |= static_cast<std::uint8_t>(values[x] << (8 - bits - static_cast<int>(bit % 8)));
  }
  return row;
}

// The indices of a picture of width x height (Sample of the palette's size
// at each pixel), row by row, with what reading them gives: colour(index)
// is an entry's red, green, blue, alpha.
std::vector<std::vector<std::uint8_t>> IndexRows(Kind& kind, int width, int height, int entries,
                                                 const std::function<std::array<std::uint8_t, 4>(int)>& colour) {
  std::vector<std::vector<std::uint8_t>> rows;
  for (int y = 0; y < height; ++y) {
    rows.emplace_back();
    for (int x = 0; x < width; ++x) {
      const std::uint8_t index = Sample(x, y, entries);
      rows.back().push_back(index);
      // The expectation is filled in as the rows are made, so file and expected result come from
      // the same index. The rows returned hold one byte an index; packing them is the caller's
      // work.
      kind.indices.push_back(index);
      const std::array<std::uint8_t, 4> read = colour(index);
      kind.rgba.insert(kind.rgba.end(), read.begin(), read.end());
    }
  }
  return rows;
}

// A palette picture of width x height whose index at (x, y) is Sample of
// the palette's size; palette entries as red, green, blue, alpha.
Kind PalettePng(const std::string& what, int width, int height, int depth, int entries, bool with_alpha,
                bool interlaced = false) {
  Kind kind{what, true, "", "a palette PNG", {}, {}};
  PngFixture png;
  png.width = width;
  png.height = height;
  png.depth = depth;
  png.interlaced = interlaced;
  std::vector<std::uint8_t> rgba;
  // Green falls by one from entry to entry, so no two of up to 256 entries are alike and a wrong
  // index shows as a wrong colour. entries must not exceed what depth can index.
  for (int i = 0; i < entries; ++i) {
    const std::uint8_t entry[4] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i),
                                   static_cast<std::uint8_t>(i * 11), static_cast<std::uint8_t>(i == 0 ? 0 : 255)};
    png.palette.insert(png.palette.end(), entry, entry + 3);
    if (with_alpha) png.alpha.push_back(entry[3]);
    rgba.insert(rgba.end(), entry, entry + 4);
    // Without a tRNS chunk even entry 0 is opaque, though its fourth value above is 0.
    if (!with_alpha) rgba.back() = 255;
  }
  const auto entry = [&rgba](int index) {
    return std::array<std::uint8_t, 4>{rgba[4 * index], rgba[4 * index + 1], rgba[4 * index + 2], rgba[4 * index + 3]};
  };
  for (const std::vector<std::uint8_t>& row : IndexRows(kind, width, height, entries, entry)) {
    const std::vector<std::uint8_t> packed = depth < 8 ? PackRow(row, depth) : row;
    png.rows.insert(png.rows.end(), packed.begin(), packed.end());
  }
  kind.bytes = PngFixtureBytes(png);
  return kind;
}

// A grey, grey-alpha, RGB or RGBA picture; sample(x, y, c) gives channel c
// of the stored samples (at the depth), expected(x, y) the colour read.
Kind ColourPng(const std::string& what, int width, int height, int colour_type, int depth,
               const std::function<std::uint16_t(int, int, int)>& sample,
               const std::function<std::array<std::uint8_t, 4>(int, int)>& expected,
               const std::vector<std::uint16_t>& transparent = {}, bool interlaced = false) {
  // Looked up by PNG colour type: 0 grey, 2 RGB, 4 grey with alpha, 6 RGBA. The blanks keep the
  // positions right.
  static const char* const kKinds[] = {"a grey PNG", "", "an RGB PNG", "", "a grey PNG with alpha", "", "an RGBA PNG"};
  Kind kind{what, true, "", kKinds[colour_type], {}, {}};
  PngFixture png;
  png.width = width;
  png.height = height;
  png.colour_type = colour_type;
  png.depth = depth;
  png.interlaced = interlaced;
  // One value for grey, three for RGB, at the stored depth; empty for no transparent colour.
  png.transparent_grey_or_rgb = transparent;
  const int channels = colour_type == 0 ? 1 : colour_type == 2 ? 3 : colour_type == 4 ? 2 : 4;
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const std::uint16_t value = sample(x, y, c);
        // PNG stores 16-bit samples high byte first: 7001 becomes 0x1B, 0x59. At smaller depths
        // only the low byte is pushed.
        if (depth == 16) row.push_back(static_cast<std::uint8_t>(value >> 8));
        row.push_back(static_cast<std::uint8_t>(value));
      }
      const std::array<std::uint8_t, 4> colour = expected(x, y);
      kind.rgba.insert(kind.rgba.end(), colour.begin(), colour.end());
    }
    // Only grey has fewer than 8 bits here, so a row to be packed holds one sample a pixel.
    const std::vector<std::uint8_t> packed = depth < 8 ? PackRow(row, depth) : row;
    png.rows.insert(png.rows.end(), packed.begin(), packed.end());
  }
  kind.bytes = PngFixtureBytes(png);
  return kind;
}

// 16 bits to 8, rounded to the nearest, which is not the same as keeping the high byte: 42006
// gives 163, while its high byte is 164. A value of v x 257 gives v exactly. The largest product,
// 65535 x 255 + 32767, fits in 32 bits.
std::uint8_t Scaled(std::uint16_t value) { return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u); }

// The bytes wrap at 256, but each entry's red is 15 more than the last, modulo 256, so no two
// entries share a red. Entry 200 starts at byte 600 and is 185, 190, 195.
std::vector<std::uint8_t> Palette256() {
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < 768; ++i) palette.push_back(static_cast<std::uint8_t>(i * 5 + 1));
  return palette;
}

// A PCX of indices: bits x planes, with the header's or the trailer's palette.
Kind IndexedPcx(const std::string& what, int width, int height, int bits, int planes,
                const std::vector<std::uint8_t>& colours, bool trailer, int version = 5) {
  // The planes together make one index: 3 planes of 1 bit give 8 entries. colours must hold three
  // bytes for each of them, as the lookup below does not check.
  const int entries = 1 << (bits * planes);
  Kind kind{what, false, "", "a " + std::to_string(bits * planes) + "-bit PCX", {}, {}};
  PcxFixture pcx;
  pcx.width = width;
  pcx.height = height;
  pcx.bits = bits;
  pcx.planes = planes;
  pcx.version = version;
  // Rounded up to an even number of bytes: 13 pixels of 8 bits take 14 bytes, 21 pixels of 1 bit
  // take 4. The reader must skip that padding.
  pcx.bytes_per_line = ((width * bits + 15) / 16) * 2;
  if (trailer) {
    pcx.trailer = colours;
  } else {
    // The header has room for 48 bytes, 16 entries; anything longer is cut.
    std::copy(colours.begin(), colours.begin() + std::min<std::size_t>(48, colours.size()), pcx.header_palette.begin());
  }
  const auto entry = [&colours](int index) {
    return std::array<std::uint8_t, 4>{colours[3 * index], colours[3 * index + 1], colours[3 * index + 2], 255};
  };
  for (const std::vector<std::uint8_t>& row : IndexRows(kind, width, height, entries, entry)) {
    const std::size_t line = static_cast<std::size_t>(pcx.bytes_per_line);
    if (planes == 1) {
      std::vector<std::uint8_t> packed = bits < 8 ? PackRow(row, bits, line) : row;
      // An 8-bit row did not go through PackRow and still lacks its padding; a packed row already
      // has this length.
      packed.resize(line, 0);
      pcx.scanlines.insert(pcx.scanlines.end(), packed.begin(), packed.end());
    } else {
      // Plane 0 holds the lowest bit: index 5 in three planes is stored as 1, 0, 1. Each plane is
      // a full padded line, and the planes of one row follow each other before the next row
      // starts.
      for (int plane = 0; plane < planes; ++plane) {
        std::vector<std::uint8_t> bitplane;
        for (std::uint8_t index : row) bitplane.push_back((index >> plane) & 1);
        const std::vector<std::uint8_t> packed = PackRow(bitplane, 1, line);
        pcx.scanlines.insert(pcx.scanlines.end(), packed.begin(), packed.end());
      }
    }
  }
  kind.bytes = PcxFixtureBytes(pcx);
  return kind;
}

// Each entry carries its expected pixels, worked out from the same formulas as the file and not by
// a reader. A new kind needs only an entry here to be tested.
std::vector<Kind> Kinds() {
  std::vector<Kind> kinds;
  // Palette PNGs of every depth, palettes of any size, with and without tRNS.
  kinds.push_back(PalettePng("palette, 8 bits, 256 entries", 13, 5, 8, 256, false));
  kinds.push_back(PalettePng("palette, 8 bits, 7 entries with tRNS", 13, 5, 8, 7, true));
  kinds.push_back(PalettePng("palette, 4 bits, 11 entries, interlaced", 9, 11, 4, 11, true, true));
  kinds.push_back(PalettePng("palette, 2 bits, 3 entries", 7, 3, 2, 3, true));
  kinds.push_back(PalettePng("palette, 1 bit, 2 entries", 17, 2, 1, 2, false));
  const auto grey = [](std::uint8_t level, std::uint8_t alpha = 255) {
    return std::array<std::uint8_t, 4>{level, level, level, alpha};
  };
  // One bit spreads to the full range: 0 stays 0 and 1 becomes 255.
  kinds.push_back(ColourPng("grey, 1 bit", 11, 3, 0, 1, [](int x, int y, int) { return Sample(x, y, 2); },
                            [&](int x, int y) { return grey(Sample(x, y, 2) * 255); }));
  // Level 15 must become 255, and 15 x 17 = 255.
  kinds.push_back(ColourPng("grey, 4 bits", 11, 3, 0, 4, [](int x, int y, int) { return Sample(x, y, 16); },
                            [&](int x, int y) { return grey(Sample(x, y, 16) * 17); }));
  // The transparent grey is 40, which is Sample 2 x 20, so just the pixels of that sample lose
  // their alpha.
  kinds.push_back(ColourPng(
      "grey, 8 bits, tRNS", 11, 3, 0, 8, [](int x, int y, int) { return Sample(x, y, 9) * 20; },
      [&](int x, int y) { return grey(Sample(x, y, 9) * 20, Sample(x, y, 9) == 2 ? 0 : 255); }, {40}));
  kinds.push_back(ColourPng(
      "grey, 16 bits", 11, 3, 0, 16, [](int x, int y, int) { return static_cast<std::uint16_t>(Sample(x, y, 9) * 7001); },
      [&](int x, int y) { return grey(Scaled(static_cast<std::uint16_t>(Sample(x, y, 9) * 7001))); }));
  kinds.push_back(ColourPng(
      "grey and alpha, 8 bits", 6, 4, 4, 8, [](int x, int y, int c) { return c == 0 ? x * 40 : y * 80; },
      [&](int x, int y) { return grey(static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 80)); }));
  // v x 257 has v in both of its bytes, so the expected values are those of the 8-bit case. The
  // largest, 240 x 257 = 61680, still fits in 16 bits.
  kinds.push_back(ColourPng(
      "grey and alpha, 16 bits", 6, 4, 4, 16, [](int x, int y, int c) { return c == 0 ? x * 257 * 40 : y * 257 * 80; },
      [&](int x, int y) { return grey(static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 80)); }));
  const auto rgb = [](int x, int y, int c) { return static_cast<std::uint16_t>((x * 31 + y * 17 + c * 90) % 256); };
  const auto rgb_read = [rgb](int x, int y, std::uint8_t alpha = 255) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(rgb(x, y, 0)), static_cast<std::uint8_t>(rgb(x, y, 1)),
                                       static_cast<std::uint8_t>(rgb(x, y, 2)), alpha};
  };
  // The transparent colour is that of pixel (2, 1): 79, 169, 3. No other pixel of the 9 x 4 has
  // it, so exactly one is expected with alpha 0.
  kinds.push_back(ColourPng(
      "RGB, 8 bits, tRNS", 9, 4, 2, 8, rgb,
      [&](int x, int y) { return rgb_read(x, y, x == 2 && y == 1 ? 0 : 255); },
      {rgb(2, 1, 0), rgb(2, 1, 1), rgb(2, 1, 2)}));
  kinds.push_back(ColourPng(
      "RGB, 16 bits", 9, 4, 2, 16, [rgb](int x, int y, int c) { return static_cast<std::uint16_t>(rgb(x, y, c) * 257); },
      [&](int x, int y) { return rgb_read(x, y); }));
  kinds.push_back(ColourPng(
      "RGBA, 8 bits, interlaced", 9, 10, 6, 8, [rgb](int x, int y, int c) { return c == 3 ? (x + y) % 2 * 255 : rgb(x, y, c); },
      [&](int x, int y) { return rgb_read(x, y, static_cast<std::uint8_t>((x + y) % 2 * 255)); }, {}, true));
  // The alphas are not multiples of 257, so they test the rounding: 4 x 3000 = 12000 must read as
  // 47, where its high byte is 46.
  kinds.push_back(ColourPng(
      "RGBA, 16 bits", 9, 4, 6, 16,
      [rgb](int x, int y, int c) { return static_cast<std::uint16_t>(c == 3 ? x * 3000 : rgb(x, y, c) * 257); },
      [&](int x, int y) { return rgb_read(x, y, Scaled(static_cast<std::uint16_t>(x * 3000))); }));
  // Of the seven interlace passes only the first has a pixel here; the other six are empty and
  // must be passed over.
  kinds.push_back(ColourPng("interlaced, one pixel", 1, 1, 0, 8, [](int, int, int) { return 77; },
                            [&](int, int) { return grey(77); }, {}, true));
  // An interlaced picture larger than one band of rows: put together band by band.
  kinds.push_back(ColourPng(
      "RGBA, interlaced, two bands", 1024, 1100, 6, 8, [](int x, int y, int c) { return (x * 3 + y * 5 + c * 71) % 256; },
      [](int x, int y) {
        // Channel c is 71 x c further on, alpha included, so channels in the wrong order show.
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>((x * 3 + y * 5) % 256),
                                           static_cast<std::uint8_t>((x * 3 + y * 5 + 71) % 256),
                                           static_cast<std::uint8_t>((x * 3 + y * 5 + 142) % 256),
                                           static_cast<std::uint8_t>((x * 3 + y * 5 + 213) % 256)};
      },
      {}, true));

  // PCX: 8 bits with the palette at the end, padded lines, runs across lines.
  {
    Kind kind = IndexedPcx("PCX, 8 bits, palette", 13, 6, 8, 1, Palette256(), true);
    // IndexedPcx builds its text with "a", which does not fit before 8.
    kind.kind = "an 8-bit PCX";
    kinds.push_back(kind);
    // This one fixture is changed step by step for the next three cases, so the order of the
    // assignments matters.
    PcxFixture pcx;
    pcx.width = 5;
    pcx.height = 3;
    pcx.bytes_per_line = 6;
    pcx.runs_across_lines = true;
    // Three lines of 6 bytes, 5 pixels and a padding byte each. With every byte the same, one run
    // of 18 can cover them all, and the reader must carry it over the line ends. As 200 is above
    // 0xBF, PCX cannot store it as a plain byte.
    pcx.scanlines.assign(18, 200);
    pcx.trailer = Palette256();
    Kind across{"PCX, 8 bits, a run across lines", false, PcxFixtureBytes(pcx), "an 8-bit PCX", {}, {}};
    for (int i = 0; i < 15; ++i) {
      across.indices.push_back(200);
      across.rgba.insert(across.rgba.end(), {Palette256()[600], Palette256()[601], Palette256()[602], 255});
    }
    kinds.push_back(across);
    // The same pixels stored plain, so only the name and the bytes of the expectation change.
    pcx.encoded = false;
    pcx.runs_across_lines = false;
    across.what = "PCX, 8 bits, not encoded";
    across.bytes = PcxFixtureBytes(pcx);
    kinds.push_back(across);
    pcx.encoded = true;
    // With no palette at the end each byte is itself a grey level. The picture then counts as not
    // indexed, and no indices are expected.
    pcx.trailer.clear();
    for (std::size_t i = 0; i < pcx.scanlines.size(); ++i) pcx.scanlines[i] = static_cast<std::uint8_t>(i * 13);
    Kind grey_pcx{"PCX, 8 bits without a palette: grey levels", false, PcxFixtureBytes(pcx), "a grey PCX", {}, {}};
    for (std::size_t y = 0; y < 3; ++y) {
      for (std::size_t x = 0; x < 5; ++x) {
        // The step is 6, not 5: the padding byte at the end of each line, 65 in the first, must
        // not turn up as a pixel.
        const std::uint8_t level = pcx.scanlines[y * 6 + x];
        grey_pcx.rgba.insert(grey_pcx.rgba.end(), {level, level, level, 255});
      }
    }
    kinds.push_back(grey_pcx);
  }
  for (const int channels : {3, 4}) {
    std::vector<std::uint8_t> pixels;
    Kind kind{channels == 3 ? "PCX, 24 bits" : "PCX, 32 bits", false, "",
              channels == 3 ? "a 24-bit PCX" : "a 32-bit PCX", {}, {}};
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 7; ++x) {
        for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<std::uint8_t>((x * 37 + y * 11 + c * 60) % 256));
        kind.rgba.insert(kind.rgba.end(), pixels.end() - channels, pixels.end());
        // A 24-bit picture has no alpha and reads as opaque; in a 32-bit one the fourth channel is
        // expected as the alpha.
        if (channels == 3) kind.rgba.push_back(255);
      }
    }
    kind.bytes = ColourPcxBytes(7, 4, pixels, channels);
    kinds.push_back(kind);
  }
  // Fewer than 8 bits: the header's palette, the standard colours where it
  // gives none, and black and white for a 1-bit picture without colours.
  std::vector<std::uint8_t> header_colours;
  for (int i = 0; i < 48; ++i) header_colours.push_back(static_cast<std::uint8_t>(i * 5 + 3));
  // Sixteen entries of red, green, blue. Entry 6 is 170, 85, 0, with green halved, so the table
  // cannot be made from the bits of the index alone.
  const std::vector<std::uint8_t> standard = {0,   0,   0,   0,   0,   170, 0,   170, 0,   0,   170, 170,
                                              170, 0,   0,   170, 0,   170, 170, 85,  0,   170, 170, 170,
                                              85,  85,  85,  85,  85,  255, 85,  255, 85,  85,  255, 255,
                                              255, 85,  85,  255, 85,  255, 255, 255, 85,  255, 255, 255};
  kinds.push_back(IndexedPcx("PCX, 1 bit, two colours", 21, 3, 1, 1, header_colours, false));
  // The header's colours are all black, so IndexedPcx expects black for both indices. The loop
  // below puts white in for index 1 and leaves the alpha, the fourth byte, at 255.
  Kind bilevel = IndexedPcx("PCX, 1 bit, no colours", 21, 3, 1, 1, std::vector<std::uint8_t>(48, 0), false);
  for (std::size_t i = 0; i < bilevel.indices.size(); ++i) {
    const std::uint8_t level = bilevel.indices[i] * 255;
    std::fill_n(bilevel.rgba.begin() + 4 * i, 3, level);
  }
  kinds.push_back(bilevel);
  kinds.push_back(IndexedPcx("PCX, 2 bits", 9, 3, 2, 1, header_colours, false));
  kinds.push_back(IndexedPcx("PCX, 4 bits in one plane", 9, 3, 4, 1, header_colours, false));
  // Eight entries, so only the first 24 bytes of the header's palette are used.
  kinds.push_back(IndexedPcx("PCX, 1 bit in 3 planes", 19, 3, 1, 3, header_colours, false));
  Kind planar = IndexedPcx("PCX, 1 bit in 4 planes, version 3", 19, 3, 1, 4, standard, false, 3);
  kinds.push_back(planar);
  return kinds;
}

TEST(PictureReaders, EveryKindGivesEachPixelsColourAndIndexRowByRow) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.what);
    const Read read = ReadAll(kind.bytes, kind.png);
    // A refusal ends the whole test here, so the comparisons below never run on a half-read
    // picture. A mismatch in those lets the remaining kinds go on.
    ASSERT_EQ(read.why, "");
    EXPECT_EQ(read.header.Kind, kind.kind);
    EXPECT_EQ(read.header.Indexed, !kind.indices.empty());
    EXPECT_EQ(read.indices, kind.indices);
    EXPECT_TRUE(read.rgba == kind.rgba) << "the colours differ";
    // The other reader refuses it.
    EXPECT_NE(ReadAll(kind.bytes, !kind.png).why, "");
  }
}

// The length counts the data alone, while the CRC covers type and data. Both are written high byte
// first. An empty IEND therefore has length 0 but still a CRC over its four letters.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((data.size() >> shift) & 0xFF);
  chunk += type + data;
  const std::string covered = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size()));
  for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((crc >> shift) & 0xFF);
  return chunk;
}

TEST(PictureReaders, RefuseWhatTheyCannotReadAndSayWhy) {
  // A palette index past the end of a palette of four entries (which
  // libpng's writer would not write).
  const auto ihdr = [](const std::string& size, char depth, char colour_type) {
    // size is the width and the height, four bytes each, high byte first. With depth, colour type
    // and three zeros (compression, filter, not interlaced) the chunk has its 13 bytes.
    return Chunk("IHDR", size + std::string{depth, colour_type, 0, 0, 0});
  };
  const auto idat = [](const std::string& rows) {
    std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
    // compress takes the room in the buffer through length and puts the packed size back there, so
    // the unused tail is cut off below.
    uLongf length = static_cast<uLongf>(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    return Chunk("IDAT", packed.substr(0, length));
  };
  const std::string signature = "\x89PNG\r\n\x1a\n";
  // The strings hold zero bytes and need their lengths given. The picture is 3 x 2 with 12 palette
  // bytes, so 4 entries. Each row starts with filter byte 0: the first is 0, 1, 2 and the second
  // 3, 9, 1, which puts the 9 at (1, 1).
  const std::string past = signature + ihdr(std::string("\0\0\0\3\0\0\0\2", 8), 8, 3) +
                           Chunk("PLTE", std::string(12, '\x09')) + idat(std::string("\0\0\1\2\0\3\x09\1", 8)) +
                           Chunk("IEND", "");
  // Declared 60000 x 60000: refused from the header, nothing set aside.
  const std::string huge = signature + ihdr(std::string("\0\0\xEA\x60\0\0\xEA\x60", 8), 8, 2) +
                           idat(std::string(1000, '\0')) + Chunk("IEND", "");
  // The case below cuts 30 bytes off its end. IEND takes only 12, so the cut reaches into the
  // chunk before it.
  const std::string whole = PalettePng("whole", 40, 30, 8, 200, false).bytes;
  struct Case {
    const char* what;
    std::string bytes;
    bool png;
    std::string why;
  };
  PcxFixture two_planes;
  two_planes.width = 4;
  two_planes.height = 1;
  two_planes.planes = 2;
  two_planes.bytes_per_line = 4;
  // One row of two planes, 4 bytes each, so the data are complete and the number of planes is the
  // only ground for refusal.
  two_planes.scanlines.assign(8, 1);
  // Three planes are a kind the reader takes, but three rows of 3 x 4 bytes need 36 and the copy
  // still has 8, too few even for the first row.
  PcxFixture short_rows = two_planes;
  short_rows.planes = 3;
  short_rows.height = 3;
  const std::vector<Case> cases = {
      {"a palette index past the palette", past, true,
       "pixel (1, 1) is palette entry 9, past the end of the picture's palette of 4 entries"},
      {"larger than any picture", huge, true, "larger than any picture of an archive"},
      {"a PNG cut short", whole.substr(0, whole.size() - 30), true, "the file ends too early"},
      {"not a PNG", "GIF89a", true, "not a PNG file"},
      {"two planes of 8 bits", PcxFixtureBytes(two_planes), false,
       "a PCX of 2 plane(s) of 8 bits, which no common editor writes: save it as an 8-bit or a 24-bit PCX"},
      {"rows missing", PcxFixtureBytes(short_rows), false, "the pixel data end too early"},
      {"too short for a header", "\x0A\x05\x01", false, "too short for a PCX header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole message is compared, so any change to a reader's wording, or to the position it
    // reports, must be made here as well.
    EXPECT_EQ(ReadAll(c.bytes, c.png).why, c.why);
  }
}

}  // namespace
