// Writes the archives of the engine benchmark into the current directory:
//   batch/  40 archives of 20 images each (sheets, pictures of their own size,
//           window pictures and pairs, in every storage format)
//   big/    big.tlb, one 1020 x 8000 image (run-length rows), and big.bmp, the
//           same pixels and palette as an 8-bit BMP for a reference converter
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/built_in_palette.h"
#include "support/tlb_builder.h"

namespace {

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(file);
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int n = 0; n < bytes; ++n) out.push_back(static_cast<std::uint8_t>(value >> (8 * n)));
}

// Pixels with runs of varied length and some noise, as drawn art has.
std::vector<std::uint8_t> ArtPixels(int width, int height, int seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
  std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed);
  for (int y = 0; y < height; ++y) {
    std::uint8_t value = static_cast<std::uint8_t>((y / 7 + seed) % 200 + 16);
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      if (state % 9 == 0) value = static_cast<std::uint8_t>(state >> 8);
      pixels[static_cast<std::size_t>(y) * width + x] = value;
    }
  }
  return pixels;
}

std::vector<std::uint8_t> Bmp(const std::vector<std::uint8_t>& pixels, int width, int height) {
  std::vector<std::uint8_t> out;
  const std::uint32_t data_offset = 14 + 40 + 1024;
  const std::uint32_t row = static_cast<std::uint32_t>((width + 3) / 4 * 4);
  out.push_back('B');
  out.push_back('M');
  Put(out, data_offset + row * static_cast<std::uint32_t>(height), 4);
  Put(out, 0, 4);
  Put(out, data_offset, 4);
  Put(out, 40, 4);
  Put(out, static_cast<std::uint32_t>(width), 4);
  Put(out, static_cast<std::uint32_t>(height), 4);
  Put(out, 1, 2);
  Put(out, 8, 2);
  Put(out, 0, 4);
  Put(out, row * static_cast<std::uint32_t>(height), 4);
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
  for (int y = height - 1; y >= 0; --y) {
    out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y) * width,
               pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    out.resize(out.size() + (row - static_cast<std::uint32_t>(width)), 0);
  }
  return out;
}

}  // namespace

int main() {
  mkdir("batch", 0755);
  mkdir("big", 0755);
  const char* kinds[] = {"alw", "art", "bac", "cbo"};
  const std::uint8_t formats[] = {kTlbOpaquePlanar, kTlbLayeredPlanar, kTlbPackedRows,
                                  kTlbTransparentPlanar, kTlbSparseRuns};
  for (int archive = 0; archive < 40; ++archive) {
    const std::string kind = kinds[archive % 4];
    const int width = kind == "alw" ? 28 : (kind == "cbo" ? 48 : 64);
    const int height = kind == "alw" ? 24 : 48;
    TlbSet set;
    for (int n = 0; n < 20; ++n) {
      set.images.push_back(MakeTlbImage(formats[(archive + n) % 5],
                                        ArtPixels(width, height, archive * 20 + n), width, height));
    }
    set.palette = TlbPalette{16, 16, std::vector<std::uint8_t>(48, 40)};
    char name[32];
    std::snprintf(name, sizeof name, "batch/%s%02d.tlb", kind.c_str(), archive);
    WriteFile(name, BuildSingleSetTlb(set));
  }
  const int width = 1020, height = 8000;
  const std::vector<std::uint8_t> pixels = ArtPixels(width, height, 5);
  TlbSet big;
  big.images.push_back(MakeTlbImage(kTlbPackedRows, pixels, width, height));
  WriteFile("big/big.tlb", BuildSingleSetTlb(big));
  WriteFile("big/big.bmp", Bmp(pixels, width, height));
  return 0;
}
