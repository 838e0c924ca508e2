// Changes one pixel of each PCX picture named on the command line: the first
// one whose index is neither 0 (black margins) nor 255 (frames), so it lies
// on an image. The picture is written back as a plain run-length PCX with
// its palette, as a paint program would save it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "pack/indexed_picture.h"
#include "support/pcx_reader.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    IndexedPicture picture = ReadPcxPicture(bytes);
    if (!picture.Ok) {
      std::fprintf(stderr, "%s: %s\n", argv[i], picture.Error.c_str());
      return 1;
    }
    for (auto& pixel : picture.Pixels) {
      if (pixel == 0 || pixel == 255) continue;
      pixel = static_cast<std::uint8_t>(pixel == 1 ? 2 : 1);
      break;
    }
    std::ofstream(argv[i], std::ios::binary)
        << PlainPcxBytes(picture.Width, picture.Height, picture.Pixels, picture.Palette);
  }
  return 0;
}
