// Writes one archive of COUNT entries, each an image of 1020 x 32767 (the
// largest an archive holds) with every pixel left out, stored in format 23:
// a small archive whose conversion writes large pictures.
// Usage: make_large_archive COUNT NAME   (writes NAME.tlb)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/tlb_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_large_archive COUNT NAME\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const TlbImage image =
      MakeTlbImage(kTlbSparseRuns, std::vector<std::uint8_t>(std::size_t{1020} * 32767, 255), 1020, 32767);
  TlbSet set;
  set.images.assign(static_cast<std::size_t>(count), image);
  const std::vector<std::uint8_t> bytes = BuildSingleSetTlb(set);
  const std::string path = std::string(argv[2]) + ".tlb";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
