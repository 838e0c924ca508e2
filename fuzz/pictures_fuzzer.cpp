// Fuzz target: the packer's picture readers (PCX and PNG, every kind they
// read) on any bytes. A picture they accept must declare a size within the
// limit and give that many rows, one at a time, each of its width; an
// indexed one at most 256 palette entries, every index naming one and its
// colour that entry's; a refusal must say why.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fork_runner.h"
#include "pack/picture_reader.h"

namespace {

void Check(PictureBytes& bytes, bool png) {
  const char* const name = png ? "the PNG reader" : "the PCX reader";
  std::string why;
  const std::unique_ptr<PictureReader> reader = png ? OpenPngPicture(bytes, why) : OpenPcxPicture(bytes, why);
  if (reader == nullptr) {
    if (why.empty()) FuzzFinding(std::string(name) + " refused a picture without a reason");
    return;
  }
  const PictureHeader& header = reader->Header();
  if (header.Width <= 0 || header.Height <= 0 ||
      static_cast<std::int64_t>(header.Width) * header.Height > kLargestPicture) {
    FuzzFinding(std::string(name) + " accepted a size out of bounds");
  }
  if (header.Kind.empty()) FuzzFinding(std::string(name) + " names no kind");
  const std::size_t entries = header.Palette.size() / 4;
  if (header.Palette.size() % 4 != 0 || entries > 256 || header.Indexed != (entries > 0)) {
    FuzzFinding(std::string(name) + " accepted a palette of a wrong length");
  }
  for (std::int32_t y = 0; y < header.Height; ++y) {
    PictureRow row;
    if (!reader->NextRow(row)) {
      if (reader->Error().empty()) FuzzFinding(std::string(name) + " gave up on a row without a reason");
      return;
    }
    if (row.Colours == nullptr || (row.Indices != nullptr) != header.Indexed) {
      FuzzFinding(std::string(name) + " gave a row of the wrong kind");
    }
    for (std::int32_t x = 0; row.Indices != nullptr && x < header.Width; ++x) {
      const std::uint8_t index = row.Indices[x];
      if (index >= entries || std::memcmp(row.Colours + 4 * x, &header.Palette[4 * index], 4) != 0) {
        FuzzFinding(std::string(name) + " gave an index without its colour");
      }
    }
  }
  PictureRow past;
  if (reader->NextRow(past)) FuzzFinding(std::string(name) + " gave a row past the last");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  BytesInMemory source(bytes);
  Check(source, false);
  Check(source, true);
  return 0;
}
