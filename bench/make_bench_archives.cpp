// Writes the archives of the engine benchmark into the current directory:
//   batch/  40 archives of 20 images each (sheets, pictures of their own size,
//           window pictures and pairs, in every storage format)
//   (make_archives ownsize DIR: 40 archives of 20 pictures of their own size
//   each, 64 to 320 pixels wide, run-length rows and transparent planes)
//   big/    big.tlb, one 1020 x 8000 image (run-length rows), and big.bmp, the
//           same pixels and palette as an 8-bit BMP for a reference converter
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/built_in_palette.h"
#include "support/generated_files.h"
#include "support/tlb_builder.h"

namespace {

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

}  // namespace

// make_archives small N DIR: N archives of one small image each, o00000.tlb
// onwards (names whose pictures never meet), for the batch-size benchmarks.
int WriteSmallArchives(int count, const std::string& directory) {
  mkdir(directory.c_str(), 0755);
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbPackedRows, ArtPixels(16, 8, 3), 16, 8));
  const std::vector<std::uint8_t> bytes = BuildSingleSetTlb(set);
  for (int n = 0; n < count; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "/o%05d.tlb", n);
    WriteFileOrExit(directory + name, bytes);
  }
  return 0;
}

// make_archives ownsize DIR: own00.tlb to own39.tlb, each 20 images of their
// own size (64 to 320 pixels wide, 32 to 200 rows), formats 18 and 21 in turn.
int WriteOwnSizeArchives(const std::string& directory) {
  mkdir(directory.c_str(), 0755);
  std::uint32_t state = 12345;
  const auto next = [&state](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  for (int archive = 0; archive < 40; ++archive) {
    TlbSet set;
    for (int n = 0; n < 20; ++n) {
      const int width = 64 + 4 * static_cast<int>(next(65));
      const int height = 32 + static_cast<int>(next(169));
      const std::uint8_t format = n % 2 == 0 ? kTlbPackedRows : kTlbTransparentPlanar;
      set.images.push_back(MakeTlbImage(format, ArtPixels(width, height, archive * 20 + n), width, height));
    }
    char name[64];
    std::snprintf(name, sizeof name, "/own%02d.tlb", archive);
    WriteFileOrExit(directory + name, BuildSingleSetTlb(set));
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "small") return WriteSmallArchives(std::atoi(argv[2]), argv[3]);
  if (argc == 3 && std::string(argv[1]) == "ownsize") return WriteOwnSizeArchives(argv[2]);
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
    WriteFileOrExit(name, BuildSingleSetTlb(set));
  }
  const int width = 1020, height = 8000;
  const std::vector<std::uint8_t> pixels = ArtPixels(width, height, 5);
  TlbSet big;
  big.images.push_back(MakeTlbImage(kTlbPackedRows, pixels, width, height));
  WriteFileOrExit("big/big.tlb", BuildSingleSetTlb(big));
  WriteFileOrExit("big/big.bmp", MakeBmp8(pixels, width, height, kBuiltInPalette));
  return 0;
}
