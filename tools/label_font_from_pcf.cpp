// Build step: turns a fixed-width X11 bitmap font (a gzip'd PCF file of
// Debian's xfonts-base) into the contact sheet's label font, a C++ source of
// 256 glyphs in code page 437 order, one byte per glyph row (bit 7 is the
// leftmost pixel).
// Usage: label_font_from_pcf FONT.pcf.gz SYMBOL OUTPUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "terminal/cp437.h"

namespace {

// These three are table kinds, compared with the kind word of the font's directory. The three
// after them are bits of a format word, so kMetrics and kMostSignificantByte may share a value.
constexpr std::uint32_t kMetrics = 1u << 2;
constexpr std::uint32_t kBitmaps = 1u << 3;
constexpr std::uint32_t kEncodings = 1u << 5;
constexpr std::uint32_t kCompressedMetrics = 0x100;
constexpr std::uint32_t kMostSignificantByte = 1u << 2;
constexpr std::uint32_t kMostSignificantBit = 1u << 3;

// Being noreturn, it lets callers such as FindTable end without a return value and use what they
// checked without an else.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "label_font_from_pcf: %s\n", why.c_str());
  std::exit(1);
}

std::string Inflated(const char* path) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) Fail(std::string("cannot open ") + path + " (Debian package xfonts-base)");
  std::string bytes;
  char chunk[65536];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(got));
  // The loop stops on 0 at the end of the data or on a negative value for an error; got keeps
  // which it was, so the file can be closed before the test.
  gzclose(file);
  if (got < 0) Fail(std::string("cannot read ") + path);
  return bytes;
}

// Reads integers of a table in the byte order its format names.
struct Reader {
  // A reference, so the font's bytes must outlive every reader made on them.
  const std::string& bytes;
  // Counted from the start of the whole inflated font, not of the table, and moved on by each byte
  // read.
  std::size_t at;
  bool big_endian;
  std::uint32_t Byte() {
    if (at >= bytes.size()) Fail("the font ends early");
    return static_cast<unsigned char>(bytes[at++]);
  }
  std::uint32_t U32() {
    // Separate declarators are evaluated left to right, which keeps the bytes in file order; calls
    // inside one expression would have no such order. Bytes 01 02 03 04 give 0x01020304 when
    // big_endian, else 0x04030201.
    const std::uint32_t a = Byte(), b = Byte(), c = Byte(), d = Byte();
    return big_endian ? (a << 24 | b << 16 | c << 8 | d) : (d << 24 | c << 16 | b << 8 | a);
  }
  std::int32_t I16() {
    const std::uint32_t a = Byte(), b = Byte();
    // The narrowing cast brings the sign back: big-endian FF FE becomes -2.
    return static_cast<std::int16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
};

struct Table {
  std::uint32_t format = 0;
  std::size_t offset = 0;
};

// Walks the directory after the four-byte signature and returns the first entry of the wanted
// kind. The directory is read little-endian whatever the tables use. In the signature, "\1" is one
// byte, as f is no octal digit.
Table FindTable(const std::string& bytes, std::uint32_t type) {
  if (bytes.compare(0, 4, "\1fcp") != 0) Fail("not a PCF font");
  Reader header{bytes, 4, false};
  const std::uint32_t count = header.U32();
  for (std::uint32_t n = 0; n < count; ++n) {
    const std::uint32_t kind = header.U32();
    const std::uint32_t format = header.U32();
    // Read only to step over it; without this the offset would be taken from the wrong word.
    header.U32();  // size
    const std::uint32_t offset = header.U32();
    if (kind == type) return Table{format, offset};
  }
  Fail("the font lacks a table it needs");
}

// A table's reader, past its own format word.
Reader TableReader(const std::string& bytes, const Table& table) {
  return Reader{bytes, table.offset + 4, (table.format & kMostSignificantByte) != 0};
}

// Measured from the glyph's origin on the baseline: right - left is the bitmap's width in pixels,
// ascent + descent its height, and width the advance to the next character.
struct Metric {
  int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

}  // namespace

// Reads metrics, bitmaps and encodings in turn, measures one cell that holds all the chosen
// glyphs, then draws each code into it. The output is opened last, so a font that fails leaves an
// existing output file untouched.
int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: label_font_from_pcf FONT.pcf.gz SYMBOL OUTPUT.cpp");
  const std::string bytes = Inflated(argv[1]);

  const Table metrics_table = FindTable(bytes, kMetrics);
  Reader metrics = TableReader(bytes, metrics_table);
  std::vector<Metric> glyph_metrics;
  if (metrics_table.format & kCompressedMetrics) {
    const int count = metrics.I16();
    for (int n = 0; n < count; ++n) {
      Metric m;
      // Compressed metrics are unsigned bytes shifted up by 0x80, so 0x86 means 6 and 0x7F means
      // -1.
      m.left = static_cast<int>(metrics.Byte()) - 0x80;
      m.right = static_cast<int>(metrics.Byte()) - 0x80;
      m.width = static_cast<int>(metrics.Byte()) - 0x80;
      m.ascent = static_cast<int>(metrics.Byte()) - 0x80;
      m.descent = static_cast<int>(metrics.Byte()) - 0x80;
      glyph_metrics.push_back(m);
    }
  } else {
    const std::uint32_t count = metrics.U32();
    for (std::uint32_t n = 0; n < count; ++n) {
      Metric m;
      m.left = metrics.I16();
      m.right = metrics.I16();
      m.width = metrics.I16();
      m.ascent = metrics.I16();
      m.descent = metrics.I16();
      metrics.I16();  // attributes
      glyph_metrics.push_back(m);
    }
  }

  const Table bitmap_table = FindTable(bytes, kBitmaps);
  Reader bitmaps = TableReader(bytes, bitmap_table);
  const std::uint32_t glyph_count = bitmaps.U32();
  // One glyph index serves both offsets and glyph_metrics, so glyph_of may check it against
  // glyph_count alone.
  if (glyph_count != glyph_metrics.size()) Fail("the glyph counts disagree");
  std::vector<std::uint32_t> offsets(glyph_count);
  for (std::uint32_t& offset : offsets) offset = bitmaps.U32();
  for (int n = 0; n < 4; ++n) bitmaps.U32();  // the data's size for each padding
  // Must be taken after the offsets and the four sizes are read: the reader now stands on the
  // first bitmap byte, from which each glyph's offset counts.
  const std::size_t data = bitmaps.at;
  // Glyph rows are padded to 1, 2, 4 or 8 bytes; unit is the size in bytes of the groups in which
  // the bits were stored.
  const int pad = 1 << (bitmap_table.format & 3);
  const int unit = 1 << ((bitmap_table.format >> 4) & 3);
  const bool msb_bit = (bitmap_table.format & kMostSignificantBit) != 0;
  const bool msb_byte = (bitmap_table.format & kMostSignificantByte) != 0;

  const Table encoding_table = FindTable(bytes, kEncodings);
  Reader encodings = TableReader(bytes, encoding_table);
  const int first_column = encodings.I16();
  const int last_column = encodings.I16();
  const int first_row = encodings.I16();
  const int last_row = encodings.I16();
  const int default_char = encodings.I16();
  const std::size_t indices = encodings.at;
  const int columns = last_column - first_column + 1;
  // Gives the glyph index for a two-byte code, or -1 if the font has none. The high byte picks the
  // row and the low byte the column: 0x2592 is row 0x25, column 0x92. Each call makes its own
  // reader, so the order of lookups does not matter.
  auto glyph_of = [&](std::uint32_t code) -> int {
    const int row = static_cast<int>(code >> 8), column = static_cast<int>(code & 0xFF);
    if (row < first_row || row > last_row || column < first_column || column > last_column) return -1;
    Reader at{bytes, indices + 2 * static_cast<std::size_t>((row - first_row) * columns + column - first_column),
              encodings.big_endian};
    // I16 extends the sign; the mask restores 0 to 65535, so the "no glyph" mark reads as 0xFFFF
    // and not -1.
    const int index = at.I16() & 0xFFFF;
    return index == 0xFFFF || index >= static_cast<int>(glyph_count) ? -1 : index;
  };

  // The cell: the font's advance and the tallest ascent and descent of the
  // glyphs taken.
  int glyphs[256];
  int width = 0, ascent = 0, descent = 0;
  for (int code = 0; code < 256; ++code) {
    int glyph = code == 0 ? -1 : glyph_of(static_cast<std::uint32_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code))));
    // A missing character becomes a question mark, then the font's default character; codes 0 and
    // 32 are left blank instead.
    if (glyph < 0 && code != 0 && code != ' ') glyph = glyph_of('?');
    if (glyph < 0 && code != 0 && code != ' ') glyph = glyph_of(static_cast<std::uint32_t>(default_char));
    glyphs[code] = glyph;
    if (glyph < 0) continue;
    const Metric& m = glyph_metrics[static_cast<std::size_t>(glyph)];
    if (m.width > width) width = m.width;
    if (m.ascent > ascent) ascent = m.ascent;
    if (m.descent > descent) descent = m.descent;
  }
  const int height = ascent + descent;
  // Each glyph row is one byte, so a cell wider than 8 pixels could not be stored.
  if (width < 1 || width > 8 || height < 1 || height > 16) Fail("the font is not a small fixed-width font");

  std::string out = "// Generated at build time from " + std::string(argv[1]) + " by tools/label_font_from_pcf.cpp.\n";
  out += "#include \"preview/label_font.h\"\n\nnamespace {\nconst std::uint8_t kRows[256 * " +
         std::to_string(height) + "] = {\n";
  for (int code = 0; code < 256; ++code) {
    // Starts blank and is written out even for a code without a glyph, so that code n always
    // begins at byte n * height.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(height), 0);
    const int glyph = glyphs[code];
    if (glyph >= 0) {
      const Metric& m = glyph_metrics[static_cast<std::size_t>(glyph)];
      const int bits = m.right - m.left;
      // Bytes per glyph row, rounded up to the padding: 6 bits with a pad of 4 take 4 bytes, 9
      // bits with a pad of 1 take 2.
      const int stride = ((bits + 8 * pad - 1) / (8 * pad)) * pad;
      for (int y = 0; y < m.ascent + m.descent; ++y) {
        // Lines up the baselines: in a cell of ascent 11, a glyph of ascent 7 starts on cell row
        // 4.
        const int cell_y = ascent - m.ascent + y;
        if (cell_y < 0 || cell_y >= height) continue;
        for (int x = 0; x < bits; ++x) {
          std::size_t byte_index = static_cast<std::size_t>(x / 8);
          // Bytes swapped within each scan unit when byte and bit order differ.
          if (msb_byte != msb_bit && unit > 1) byte_index = (byte_index / unit) * unit + (unit - 1 - byte_index % unit);
          const std::size_t at = data + offsets[static_cast<std::size_t>(glyph)] +
                                 static_cast<std::size_t>(y * stride) + byte_index;
          if (at >= bytes.size()) Fail("a glyph lies past the font's end");
          const unsigned value = static_cast<unsigned char>(bytes[at]);
          // Pixel 2 is bit 5 of its byte when the most significant bit comes first, else bit 2.
          const bool set = msb_bit ? (value >> (7 - x % 8)) & 1 : (value >> (x % 8)) & 1;
          const int cell_x = m.left + x;
          // Pixels outside the cell are dropped; column 0 sets 0x80 and column 7 sets 0x01.
          if (set && cell_x >= 0 && cell_x < width) rows[static_cast<std::size_t>(cell_y)] |= 0x80 >> cell_x;
        }
      }
    }
    out += " ";
    for (const std::uint8_t row : rows) out += " " + std::to_string(row) + ",";
    out += "\n";
  }
  // SYMBOL is pasted in as given, so it has to be a valid C++ name.
  out += "};\n}  // namespace\n\nconst LabelFont " + std::string(argv[2]) + " = {" + std::to_string(width) + ", " +
         std::to_string(height) + ", kRows};\n";
  FILE* file = std::fopen(argv[3], "w");
  // Buffered output may fail only when it is flushed, so the result of fclose counts as much as
  // that of fputs.
  if (file == nullptr || std::fputs(out.c_str(), file) < 0 || std::fclose(file) != 0) {
    Fail(std::string("cannot write ") + argv[3]);
  }
  return 0;
}
