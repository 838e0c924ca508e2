// Fuzz target: the packer's picture readers (PCX and PNG) on any bytes.
// A picture they accept must hold exactly width x height indices and at most
// 256 palette entries; a refusal must say why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fork_runner.h"
#include "pack/indexed_picture.h"

namespace {

void Check(const IndexedPicture& picture, const char* reader) {
  if (!picture.Ok) {
    if (picture.Error.empty()) FuzzFinding(std::string(reader) + " refused a picture without a reason");
    return;
  }
  const std::size_t size = static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height);
  if (picture.Width <= 0 || picture.Height <= 0 || picture.Pixels.size() != size) {
    FuzzFinding(std::string(reader) + " accepted a picture whose pixels do not fill its size");
  }
  if (picture.Palette.size() > 768 || picture.Palette.size() % 3 != 0) {
    FuzzFinding(std::string(reader) + " accepted a palette of a wrong length");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(ReadPcxPicture(bytes), "the PCX reader");
  Check(ReadPngPicture(bytes), "the PNG reader");
  return 0;
}
