// Writes one archive holding a single 1020-wide image of the given height in
// the given storage format (default 18, run-length rows), and the same
// pixels with the same palette (the built-in one, as the archive carries no
// palette record; entry 255 is the transparent colour for the transparent
// formats) as an 8-bit BMP for a reference converter.
// Usage: make_big_image HEIGHT NAME [FORMAT]   (writes NAME.tlb and NAME.bmp)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "output/built_in_palette.h"
#include "support/generated_files.h"
#include "support/tlb_builder.h"

namespace {

constexpr int kWidth = 1020;

bool IsTransparentFormat(int format) {
  return format == kTlbLayeredPlanar || format == kTlbTransparentPlanar || format == kTlbSparseRuns;
}

// Drawn art: runs of one colour broken now and then by another, changing
// from band to band, so the run-length coding has both runs and singles.
// For the transparent formats wide patches are left out (255), and no other
// pixel is 255.
std::vector<std::uint8_t> Art(int height, bool holes) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * height);
  std::uint32_t state = 0x9E3779B9u;
  for (int y = 0; y < height; ++y) {
    std::uint8_t value = static_cast<std::uint8_t>(16 + (y / 5) % 220);
    for (int x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      if ((state >> 24) % 11 == 0) value = static_cast<std::uint8_t>(state >> 12);
      std::uint8_t pixel = value;
      if (holes) {
        if (pixel == 255) pixel = 254;
        if ((x / 96 + y / 40) % 3 == 0) pixel = 255;
      }
      pixels[static_cast<std::size_t>(y) * kWidth + x] = pixel;
    }
  }
  return pixels;
}

// The second layer of the layered format: mostly 0 (nothing painted), with
// diagonal strokes of colour over the first layer.
std::vector<std::uint8_t> Strokes(int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if ((x + 2 * y) % 160 < 24) pixels[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>(1 + y % 200);
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s HEIGHT NAME [FORMAT]\n", argv[0]);
    return 2;
  }
  const int height = std::atoi(argv[1]);
  if (height < 1 || height > 32767) {
    std::fprintf(stderr, "height must be 1 to 32767\n");
    return 2;
  }
  const int format = argc == 4 ? std::atoi(argv[3]) : kTlbPackedRows;
  if (format != kTlbOpaquePlanar && format != kTlbLayeredPlanar && format != kTlbPackedRows &&
      format != kTlbTransparentPlanar && format != kTlbSparseRuns) {
    std::fprintf(stderr, "format must be 16, 17, 18, 21 or 23\n");
    return 2;
  }
  const bool transparent = IsTransparentFormat(format);
  std::vector<std::uint8_t> pixels = Art(height, transparent);
  TlbSet set;
  if (format == kTlbLayeredPlanar) {
    const std::vector<std::uint8_t> layer2 = Strokes(height);
    set.images.push_back(MakeTlbImage(kTlbLayeredPlanar, pixels, kWidth, height, 0, 0, &layer2));
    for (std::size_t n = 0; n < pixels.size(); ++n) {
      if (layer2[n] != 0 && layer2[n] != 255) pixels[n] = layer2[n];
    }
  } else {
    set.images.push_back(MakeTlbImage(static_cast<std::uint8_t>(format), pixels, kWidth, height));
  }
  std::uint8_t palette[768];
  std::memcpy(palette, kBuiltInPalette, sizeof palette);
  if (transparent) std::memcpy(palette + 765, kTransparentColour, 3);
  WriteFileOrExit(std::string(argv[2]) + ".tlb", BuildSingleSetTlb(set));
  WriteFileOrExit(std::string(argv[2]) + ".bmp", MakeBmp8(pixels, kWidth, height, palette));
  return 0;
}
