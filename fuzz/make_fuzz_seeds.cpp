// Writes the fuzzers' seed corpora (fuzz_seeds.h).
// Usage: make_fuzz_seeds DIR  (writes DIR/convert, DIR/decode, DIR/pack,
// DIR/pictures and DIR/options).
//
// A convert (and pack) seed is one byte naming the archive
// (archive_names.h), then the archive; a decode seed is the archive alone.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "support/generated_files.h"
#include "support/picture_fixtures.h"

namespace {

// Pictures for the packer's readers, one of every kind they read: PCX of
// 1, 2, 4 and 8 bits in one plane (the palette at the end, in the header,
// or grey levels), of 1 bit in 3 and 4 planes, 24 and 32 bits, encoded and
// plain; PNG of every colour type and bit depth, with and without tRNS,
// interlaced and not.
void PictureSeeds(const std::string& dir) {
  const auto write = [&dir](const std::string& name, const std::string& bytes) {
    WriteFileOrExit(dir + "/pictures/" + name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  };
  const int width = 9;
  const int height = 3;
  std::vector<std::uint8_t> trailer;
  for (int i = 0; i < 768; ++i) trailer.push_back(static_cast<std::uint8_t>(i * 7));
  struct PcxKind {
    const char* name;
    int bits, planes;
    bool encoded, palette_at_end;
  };
  for (const PcxKind& kind : {PcxKind{"pcx-8", 8, 1, true, true}, PcxKind{"pcx-8-plain", 8, 1, false, true},
                              PcxKind{"pcx-grey", 8, 1, true, false}, PcxKind{"pcx-24", 8, 3, true, false},
                              PcxKind{"pcx-32", 8, 4, true, false}, PcxKind{"pcx-1", 1, 1, true, false},
                              PcxKind{"pcx-2", 2, 1, true, false}, PcxKind{"pcx-4", 4, 1, true, false},
                              PcxKind{"pcx-1x3", 1, 3, true, false}, PcxKind{"pcx-1x4", 1, 4, false, false}}) {
    PcxFixture pcx;
    pcx.width = width;
    pcx.height = height;
    pcx.bits = kind.bits;
    pcx.planes = kind.planes;
    pcx.encoded = kind.encoded;
    pcx.bytes_per_line = ((width * kind.bits + 15) / 16) * 2;
    for (int i = 0; i < pcx.bytes_per_line * kind.planes * height; ++i) {
      pcx.scanlines.push_back(static_cast<std::uint8_t>(i * 29 % 256));
    }
    for (int i = 0; i < 48; ++i) pcx.header_palette[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 5);
    if (kind.palette_at_end) pcx.trailer = trailer;
    write(kind.name, PcxFixtureBytes(pcx));
  }
  struct PngKind {
    const char* name;
    int colour_type, depth;
    bool interlaced, transparency;
  };
  for (const PngKind& kind :
       {PngKind{"png-palette-8", 3, 8, false, true}, PngKind{"png-palette-4", 3, 4, true, true},
        PngKind{"png-palette-2", 3, 2, false, false}, PngKind{"png-palette-1", 3, 1, false, true},
        PngKind{"png-grey-1", 0, 1, false, false}, PngKind{"png-grey-4", 0, 4, false, true},
        PngKind{"png-grey-8", 0, 8, true, true}, PngKind{"png-grey-16", 0, 16, false, false},
        PngKind{"png-grey-alpha-8", 4, 8, false, false}, PngKind{"png-grey-alpha-16", 4, 16, true, false},
        PngKind{"png-rgb-8", 2, 8, false, true}, PngKind{"png-rgb-16", 2, 16, false, false},
        PngKind{"png-rgba-8", 6, 8, true, false}, PngKind{"png-rgba-16", 6, 16, false, false}}) {
    PngFixture png;
    png.width = width;
    png.height = height;
    png.colour_type = kind.colour_type;
    png.depth = kind.depth;
    png.interlaced = kind.interlaced;
    const int channels = kind.colour_type == 2 ? 3 : kind.colour_type == 4 ? 2 : kind.colour_type == 6 ? 4 : 1;
    const int row_bytes = (width * channels * kind.depth + 7) / 8;
    const int entries = kind.colour_type == 3 ? 1 << kind.depth : 0;
    for (int i = 0; i < row_bytes * height; ++i) {
      // Palette indices stay within the palette.
      png.rows.push_back(static_cast<std::uint8_t>(entries != 0 && kind.depth == 8 ? i % entries : i * 37 % 256));
    }
    for (int i = 0; i < 3 * entries; ++i) png.palette.push_back(static_cast<std::uint8_t>(i * 11));
    if (kind.transparency && entries != 0) png.alpha = {0, 128};
    if (kind.transparency && entries == 0) {
      png.transparent_grey_or_rgb = kind.colour_type == 2 ? std::vector<std::uint16_t>{1, 2, 3} : std::vector<std::uint16_t>{1};
    }
    write(kind.name, PngFixtureBytes(png));
  }
}

// Command lines: arguments separated by zero bytes.
void OptionSeeds(const std::string& dir) {
  using namespace std::string_literals;
  const std::string command_lines[] = {"-k\0castle\0-q"s, "--keep-going\0--\0-x\0--quiet"s, "--help=3\0-kqx"s,
                                       "--vers\0art/*\0--"s, "-o\0out\0--format\0png\0-l\0--json\0x"s,
                                       "--pack\0--from\0pics\0--ignore-palette\0a"s};
  for (std::size_t i = 0; i < std::size(command_lines); ++i) {
    const std::string& line = command_lines[i];
    WriteFileOrExit(dir + "/options/line" + std::to_string(i), std::vector<std::uint8_t>(line.begin(), line.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  for (const char* target : {"convert", "decode", "pack", "pictures", "options"}) {
    mkdir((dir + "/" + target).c_str(), 0755);
  }
  const std::vector<FuzzSeed> seeds = MakeFuzzSeeds();
  for (const FuzzSeed& seed : seeds) {
    WriteFileOrExit(dir + "/convert/" + seed.label, seed.ConvertInput());
    WriteFileOrExit(dir + "/decode/" + seed.label, seed.archive);
    WriteFileOrExit(dir + "/pack/" + seed.label, seed.ConvertInput());
  }
  PictureSeeds(dir);
  OptionSeeds(dir);
  std::printf("%zu seeds in %s/convert, decode and pack\n", seeds.size(), dir.c_str());
  return 0;
}
