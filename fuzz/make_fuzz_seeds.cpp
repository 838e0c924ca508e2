// Writes the fuzzers' seed corpora: small valid archives of every storage
// format (16, 17, 18, 21, 23) and every layout, built with the test archive
// builder. Usage: make_fuzz_seeds DIR  (writes DIR/convert and DIR/decode).
//
// A convert seed is one byte naming the archive (archive_names.h), then the
// archive; a decode seed is the archive alone.
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive_names.h"
#include "support/generated_files.h"
#include "support/tlb_builder.h"

namespace {

constexpr std::uint8_t kFormats[] = {kTlbOpaquePlanar, kTlbLayeredPlanar, kTlbPackedRows,
                                     kTlbTransparentPlanar, kTlbSparseRuns};

struct Shape {
  int width, height;
  std::int16_t dx, dy;
};

TlbPalette SmallPalette() {
  std::vector<std::uint8_t> colours;
  for (int n = 0; n < 6 * 3; ++n) colours.push_back(static_cast<std::uint8_t>(n * 13));
  return TlbPalette{250, 6, colours};
}

// Images of the given shapes, the storage formats taken in turn from first.
TlbSet Images(const std::vector<Shape>& shapes, int first_format, bool palette = true) {
  TlbSet set;
  int n = 0;
  for (const Shape& shape : shapes) {
    const std::uint8_t format = kFormats[(first_format + n) % 5];
    const std::vector<std::uint8_t> pixels = PatternPixels(shape.width, shape.height, n + 1, true);
    const std::vector<std::uint8_t> layer2 = PatternPixels(shape.width, shape.height, n + 7, false);
    set.images.push_back(MakeTlbImage(format, pixels, shape.width, shape.height, shape.dx,
                                      shape.dy, format == kTlbLayeredPlanar ? &layer2 : nullptr));
    ++n;
  }
  if (palette) set.palette = SmallPalette();
  return set;
}

std::vector<Shape> Same(int count, int width, int height, std::int16_t dx = 0, std::int16_t dy = 0) {
  return std::vector<Shape>(static_cast<std::size_t>(count), Shape{width, height, dx, dy});
}

int NameIndex(const std::string& name) {
  for (int n = 0; n < kFuzzArchiveNameCount; ++n) {
    if (name == kFuzzArchiveNames[n]) return n;
  }
  std::fprintf(stderr, "no fuzz archive name %s\n", name.c_str());
  std::exit(1);
}

std::string dir;
int written = 0;

void Seed(const std::string& name, const std::string& variant, const std::vector<std::uint8_t>& archive) {
  std::vector<std::uint8_t> convert;
  convert.push_back(static_cast<std::uint8_t>(NameIndex(name)));
  convert.insert(convert.end(), archive.begin(), archive.end());
  const std::string label = name.substr(0, name.size() - 4) + "-" + variant;
  WriteFileOrExit(dir + "/convert/" + label, convert);
  WriteFileOrExit(dir + "/decode/" + label, archive);
  WriteFileOrExit(dir + "/pack/" + label, convert);
  ++written;
}

// Pictures for the readers: a run-length PCX with its palette, and a palette
// PNG and an RGB one.
void PictureSeeds() {
  std::vector<std::uint8_t> pcx(128, 0);
  pcx[0] = 0x0A;
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 8;
  pcx[8] = 7;   // 8 wide
  pcx[10] = 1;  // 2 high
  pcx[65] = 1;
  pcx[66] = 8;
  for (std::uint8_t byte : {0xC8, 0x05, 0x01, 0x02, 0xC1, 0xFF, 0xC5, 0x09}) pcx.push_back(byte);
  pcx.push_back(0x0C);
  for (int i = 0; i < 768; ++i) pcx.push_back(static_cast<std::uint8_t>(i));
  WriteFileOrExit(dir + "/pictures/pcx", pcx);
  std::uint8_t colours[3 * 256];
  for (int i = 0; i < 3 * 256; ++i) colours[i] = static_cast<std::uint8_t>(i * 7);
  std::uint8_t pixels[8 * 3];
  for (int i = 0; i < 24; ++i) pixels[i] = static_cast<std::uint8_t>(i * 11);
  for (const bool palette : {true, false}) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = palette ? 8 : 4;
    image.height = palette ? 3 : 2;
    image.format = palette ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGB;
    image.colormap_entries = 256;
    const std::string path = dir + "/pictures/" + (palette ? "png-palette" : "png-rgb");
    if (png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, colours) == 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  dir = argv[1];
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/convert").c_str(), 0755);
  mkdir((dir + "/decode").c_str(), 0755);
  mkdir((dir + "/pack").c_str(), 0755);
  mkdir((dir + "/pictures").c_str(), 0755);
  PictureSeeds();

  // Every storage format alone, in odd sizes: 4 wide, wider than tall, one row.
  for (int f = 0; f < 5; ++f) {
    const std::string code = std::to_string(kFormats[f]);
    Seed("own1.tlb", "format" + code, BuildSingleSetTlb(Images({{12, 5, 0, 0}, {4, 3, 0, 0}, {20, 1, 0, 0}}, f)));
  }
  // Layout reader variants: extra entry, no palette (test value 0), a
  // multi-set file with and without a palette, an empty image, a skipped format.
  Seed("own1.tlb", "extra-entry", BuildSingleSetTlb(Images(Same(2, 8, 4), 2), true));
  Seed("own1.tlb", "no-palette", BuildSingleSetTlb(Images(Same(3, 8, 4), 3, false)));
  Seed("own1.tlb", "multi-set", BuildMultiSetTlb({Images(Same(2, 8, 4), 0), Images(Same(1, 12, 3), 4)}, true));
  Seed("own1.tlb", "multi-set-no-palette",
       BuildMultiSetTlb({Images(Same(2, 8, 4), 1, false), Images(Same(1, 4, 4), 2, false)}, false));
  {
    TlbSet set = Images(Same(2, 8, 4), 0);
    set.images.push_back(TlbImage{0, 0, 0, 3, kTlbPackedRows, {}});
    set.images.push_back(TlbImage{4, 0, 0, 2, 19, {1, 2, 3, 4, 5, 6, 7, 8}});
    Seed("own1.tlb", "empty-and-skipped", BuildSingleSetTlb(set));
  }

  // Every layout.
  for (const char* name : {"alw1.tlb", "top1.tlb", "com1.tlb", "dun1.tlb", "alwabcde.tlb"}) {
    Seed(name, "sheet", BuildSingleSetTlb(Images(Same(12, 8, 6), 0)));
  }
  Seed("alw1.tlb", "sheet-two-sets",
       BuildMultiSetTlb({Images(Same(11, 8, 6), 1), Images(Same(3, 8, 6), 2)}, true));
  Seed("wil1.tlb", "split-sheet", BuildSingleSetTlb(Images(Same(22, 8, 6), 2)));
  {
    std::vector<Shape> wall = Same(12, 8, 6);
    wall[1].height = 8;  // a second piece higher than the first: a wall of 9
    Seed("8x8a.tlb", "walls", BuildSingleSetTlb(Images(wall, 3)));
  }
  Seed("spr1.tlb", "sprite", BuildSingleSetTlb(Images({{16, 12, 2, 3}, {12, 12, -1, 0}, {8, 8, 4, 4}}, 1)));
  Seed("cbo1.tlb", "pair", BuildSingleSetTlb(Images({{20, 16, 0, 0}, {12, 30, 0, 0}, {8, 8, 0, 0}}, 2)));
  Seed("cpi1.tlb", "pair", BuildSingleSetTlb(Images({{32, 28, 0, 0}, {16, 16, 0, 0}}, 4)));
  // The special pair file of 190 images (two of them written alone).
  Seed("cbo1.tlb", "pair-190", BuildSingleSetTlb(Images(Same(190, 4, 1), 2)));
  // A fourth sprite view finds no canvas: the error report.
  Seed("spr1.tlb", "sprite-4", BuildSingleSetTlb(Images(Same(4, 8, 8), 0)));
  Seed("8x8a.tlb", "walls-two-sets",
       BuildMultiSetTlb({Images(Same(12, 8, 4), 1), Images(Same(4, 8, 6), 2)}, true));
  Seed("bac1.tlb", "window", BuildSingleSetTlb(Images({{20, 12, -4, -6}, {12, 8, 20, 3}}, 0)));
  Seed("pic1.tlb", "window", BuildSingleSetTlb(Images({{16, 16, 0, 0}}, 3)));
  Seed("gen1.tlb", "centred", BuildSingleSetTlb(Images({{12, 10, 0, 0}, {40, 4, 0, 0}}, 2)));
  Seed("big1.tlb", "centred", BuildSingleSetTlb(Images({{24, 20, 0, 0}}, 1)));
  Seed("title.tlb", "title-palette", BuildSingleSetTlb(Images(Same(2, 8, 4), 4)));
  Seed("abcdefg.tlb", "own-size", BuildSingleSetTlb(Images(Same(3, 8, 4), 0)));
  Seed("walls-and-floors.tlb", "own-size", BuildSingleSetTlb(Images(Same(2, 4, 4), 1)));
  Seed("walls-and-floors.tlb", "one-image", BuildSingleSetTlb(Images(Same(1, 8, 2), 2)));

  std::printf("%d seeds in %s/convert and %s/decode\n", written, dir.c_str(), dir.c_str());
  return 0;
}
