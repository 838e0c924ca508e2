// Fuzz target: the archive layout reader and the five decoders alone, held
// against a plain second reading of the formats (reference_decoder.h).
//
// Input: the archive. In a child of its own (fork_runner.h) the harness reads
// the file header and resolves the layout, walks the sets and images in table
// order as the conversion does, and decodes every image of a known storage
// format into the PixelFile. Then:
//   - the resolved layout must be the reference's;
//   - where the reference finds the pixel data inside the file, the decoder
//     must return and the PixelFile must hold exactly the reference's W x H
//     bytes;
//   - where the data run past the end of the file, the decoder must end in
//     the error report (status 1), never return with made-up pixels.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "extract/archive_layout.h"
#include "extract/image_decoders.h"
#include "fork_runner.h"
#include "output/work_files.h"
#include "platform/file_slots.h"
#include "platform/work_directory.h"
#include "program/program.h"
#include "reference_decoder.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/startup.h"
#include "shell/termination.h"

namespace {

constexpr int kImagesPerArchive = 24;
constexpr const char* kArchive = "own1.tlb";

std::vector<std::uint8_t> PixelFileBytes() {
  std::vector<std::uint8_t> bytes;
  std::FILE* file = std::fopen((WorkDirectoryPath() + "/" + kF1Tmp).c_str(), "rb");
  if (file == nullptr) FuzzCheckFailed("f1.tmp cannot be read back");
  std::uint8_t piece[65536];
  std::size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) bytes.insert(bytes.end(), piece, piece + got);
  std::fclose(file);
  return bytes;
}

std::string ImageText(int set, int image) {
  return "set " + std::to_string(set) + " image " + std::to_string(image) + " (" +
         std::to_string(ImageHeader.Width) + " x " + std::to_string(ImageHeader.Height) + ", format " +
         std::to_string(ImageHeader.Format) + ")";
}

void CheckLayout(const std::uint8_t* file, std::size_t length) {
  const ReferenceLayout expected = ReferenceReadLayout(file, length);
  if (!expected.readable) FuzzCheckFailed("the layout was resolved from a file too short for its header");
  const ArchiveLayoutRecord& got = ArchiveLayout;
  if ((got.MultiSet != 0) != expected.multi_set || got.ImageTableStart != expected.image_table ||
      (got.PalettePresent != 0) != expected.palette ||
      (expected.palette && got.PaletteEntryPosition != expected.palette_entry)) {
    FuzzCheckFailed("the resolved layout differs from the reference's");
  }
  const std::int16_t count = expected.multi_set ? got.SetCount : got.ImageTotal;
  if (count != expected.image_count) FuzzCheckFailed("the image or set count differs from the reference's");
}

void DecodeOne(const std::uint8_t* file, std::size_t length, int set, int image) {
  SeekImage();
  ReadImageHeader();
  if (!IsStorageFormat(ImageHeader.Format)) return;
  const std::uint32_t start = SlotPosition(kInputSlot);
  const ReferenceImage expected = ReferenceDecode(file, length, start, ImageHeader.Width,
                                                  ImageHeader.Height, ImageHeader.Format);
  CreateWorkFile(kF1Tmp);
  if (expected.enough) ForbidEndingInChild("the reference decoded " + ImageText(set, image) + " from the file");
  DecodeImage();
  AllowEndingInChild();
  if (!expected.enough) {
    FuzzCheckFailed("the decoder returned from " + ImageText(set, image) + " whose data run past the end of the file");
  }
  SlotClose(kOutputSlot);
  CheckError();
  if (PixelFileBytes() != expected.pixels) {
    FuzzCheckFailed("the PixelFile of " + ImageText(set, image) + " differs from the reference's pixels");
  }
}

void WalkArchive(const std::uint8_t* file, std::size_t length) {
  ResetProgramState();
  OpenConsole();
  Frontend.ArchiveName = kArchive;
  OpenArchive();
  ReadArchiveHeader();
  ResolveArchiveLayout();
  CheckLayout(file, length);
  const int sets = ArchiveLayout.MultiSet != 0 ? ArchiveLayout.SetCount : 1;
  int decoded = 0;
  for (int set = 0; set < sets && decoded < kImagesPerArchive; ++set) {
    if (ArchiveLayout.MultiSet != 0) {
      SelectSet(ArchiveLayout.NextSetEntry);
      ArchiveLayout.NextSetEntry += 4;
    }
    Conversion.NextImageEntry = ArchiveLayout.ImageTableStart;
    for (int image = 0; image < ArchiveLayout.ImageTotal && decoded < kImagesPerArchive; ++image, ++decoded) {
      DecodeOne(file, length, set, image + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EmptyWorkDir();
  WriteWorkFile(kArchive, data, size);
  RunInChild(FuzzWorkDir(), [data, size] { WalkArchive(data, size); });
  return 0;
}
