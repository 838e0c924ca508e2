// Writes the fuzzers' seed corpora (fuzz_seeds.h).
// Usage: make_fuzz_seeds DIR  (writes DIR/convert, DIR/decode, DIR/pack,
// DIR/pictures and DIR/options).
//
// A convert (and pack) seed is one byte naming the archive
// (archive_names.h), then the archive; a decode seed is the archive alone.
#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "support/generated_files.h"

namespace {

// Pictures for the packer's readers: a run-length PCX with its palette, a
// palette PNG and an RGB one.
void PictureSeeds(const std::string& dir) {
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
