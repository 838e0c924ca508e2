// Writes one archive holding a single 1020-wide image of the given height,
// stored as run-length rows (format 18), and the same pixels with the same
// palette (the built-in one, as the archive carries no palette record) as an
// 8-bit BMP for a reference converter.
// Usage: make_big_image HEIGHT NAME   (writes NAME.tlb and NAME.bmp)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/built_in_palette.h"
#include "support/generated_files.h"
#include "support/tlb_builder.h"

namespace {

constexpr int kWidth = 1020;

// Drawn art: runs of one colour broken now and then by another, changing
// from band to band, so the run-length coding has both runs and singles.
std::vector<std::uint8_t> Art(int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * height);
  std::uint32_t state = 0x9E3779B9u;
  for (int y = 0; y < height; ++y) {
    std::uint8_t value = static_cast<std::uint8_t>(16 + (y / 5) % 220);
    for (int x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      if ((state >> 24) % 11 == 0) value = static_cast<std::uint8_t>(state >> 12);
      pixels[static_cast<std::size_t>(y) * kWidth + x] = value;
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s HEIGHT NAME\n", argv[0]);
    return 2;
  }
  const int height = std::atoi(argv[1]);
  if (height < 1 || height > 32767) {
    std::fprintf(stderr, "height must be 1 to 32767\n");
    return 2;
  }
  const std::vector<std::uint8_t> pixels = Art(height);
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbPackedRows, pixels, kWidth, height));
  WriteFileOrExit(std::string(argv[2]) + ".tlb", BuildSingleSetTlb(set));
  WriteFileOrExit(std::string(argv[2]) + ".bmp", MakeBmp8(pixels, kWidth, height, kBuiltInPalette));
  return 0;
}
