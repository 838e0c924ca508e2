// Writes the fuzzers' seed corpora (fuzz_seeds.h).
// Usage: make_fuzz_seeds DIR  (writes DIR/convert, DIR/decode and DIR/options).
//
// A convert seed is one byte naming the archive (archive_names.h), then the
// archive; a decode seed is the archive alone.
#include <sys/stat.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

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
  mkdir((dir + "/options").c_str(), 0755);
  const std::vector<FuzzSeed> seeds = MakeFuzzSeeds();
  for (const FuzzSeed& seed : seeds) {
    WriteFileOrExit(dir + "/convert/" + seed.label, seed.ConvertInput());
    WriteFileOrExit(dir + "/decode/" + seed.label, seed.archive);
  }
  // Command lines: arguments separated by zero bytes.
  using namespace std::string_literals;
  const std::string command_lines[] = {"-k\0castle\0-q"s, "--keep-going\0--\0-x\0--quiet"s, "--help=3\0-kqx"s,
                                       "--vers\0art/*\0--"s, "-o\0out\0--format\0png\0-l\0--json\0x"s};
  for (std::size_t i = 0; i < std::size(command_lines); ++i) {
    const std::string& line = command_lines[i];
    WriteFileOrExit(dir + "/options/line" + std::to_string(i), std::vector<std::uint8_t>(line.begin(), line.end()));
  }
  std::printf("%zu seeds in %s/convert and %s/decode\n", seeds.size(), dir.c_str(), dir.c_str());
  return 0;
}
