// Writes the fuzzers' seed corpora (fuzz_seeds.h).
// Usage: make_fuzz_seeds DIR  (writes DIR/convert and DIR/decode).
//
// A convert seed is one byte naming the archive (archive_names.h), then the
// archive; a decode seed is the archive alone.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "fuzz_seeds.h"
#include "support/generated_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/convert").c_str(), 0755);
  mkdir((dir + "/decode").c_str(), 0755);
  const std::vector<FuzzSeed> seeds = MakeFuzzSeeds();
  for (const FuzzSeed& seed : seeds) {
    WriteFileOrExit(dir + "/convert/" + seed.label, seed.ConvertInput());
    WriteFileOrExit(dir + "/decode/" + seed.label, seed.archive);
  }
  std::printf("%zu seeds in %s/convert and %s/decode\n", seeds.size(), dir.c_str(), dir.c_str());
  return 0;
}
