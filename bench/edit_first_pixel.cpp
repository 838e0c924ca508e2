// Changes one pixel of each PCX picture named on the command line: the first
// one whose index is neither 0 (black margins) nor 255 (frames), so it lies
// on an image, painted with a colour that one palette entry holds (1 or 3).
// The picture is written back as a plain run-length PCX with its palette,
// as a paint program would save it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pcx_reader.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const PcxPicture picture = ReadPcx(bytes);
    if (!picture.ok) {
      std::fprintf(stderr, "%s: %s\n", argv[i], picture.error.c_str());
      return 1;
    }
    std::vector<std::uint8_t> pixels = picture.Indices();
    for (auto& pixel : pixels) {
      if (pixel == 0 || pixel == 255) continue;
      pixel = static_cast<std::uint8_t>(pixel == 1 ? 3 : 1);
      break;
    }
    const std::vector<std::uint8_t> palette(picture.palette.begin(), picture.palette.end());
    std::ofstream(argv[i], std::ios::binary) << PlainPcxBytes(picture.width, picture.height, pixels, palette);
  }
  return 0;
}
