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
#include "support/tlb_builder.h"

namespace {

constexpr int kWidth = 1020;

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int n = 0; n < bytes; ++n) out.push_back(static_cast<std::uint8_t>(value >> (8 * n)));
}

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

std::vector<std::uint8_t> Bmp(const std::vector<std::uint8_t>& pixels, int height) {
  std::vector<std::uint8_t> out;
  const std::uint32_t data_offset = 14 + 40 + 1024;
  const std::uint32_t size = static_cast<std::uint32_t>(kWidth) * static_cast<std::uint32_t>(height);
  out.push_back('B');
  out.push_back('M');
  Put(out, data_offset + size, 4);
  Put(out, 0, 4);
  Put(out, data_offset, 4);
  Put(out, 40, 4);
  Put(out, kWidth, 4);
  Put(out, static_cast<std::uint32_t>(height), 4);
  Put(out, 1, 2);
  Put(out, 8, 2);
  Put(out, 0, 4);
  Put(out, size, 4);
  Put(out, 2835, 4);
  Put(out, 2835, 4);
  Put(out, 256, 4);
  Put(out, 0, 4);
  for (int n = 0; n < 256; ++n) {
    out.push_back(kBuiltInPalette[3 * n + 2]);
    out.push_back(kBuiltInPalette[3 * n + 1]);
    out.push_back(kBuiltInPalette[3 * n]);
    out.push_back(0);
  }
  // Rows bottom-up; 1020 is a multiple of 4, so no row padding.
  for (int y = height - 1; y >= 0; --y) {
    const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * kWidth;
    out.insert(out.end(), row, row + kWidth);
  }
  return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(file);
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
  WriteFile(std::string(argv[2]) + ".tlb", BuildSingleSetTlb(set));
  WriteFile(std::string(argv[2]) + ".bmp", Bmp(pixels, height));
  return 0;
}
