// Fuzz target: the archive layout reader and the five decoders alone, held
// against a plain second reading of the formats (reference_decoder.h), in
// this process and in memory: the archive is a view of the input and the
// PixelFile a memory file (memory_files.h), so no file is ever touched.
//
// The harness reads the file header and resolves the layout, walks the sets
// and images in table order as the conversion does, and decodes every image
// of a known storage format into the PixelFile. Then:
//   - the resolved layout must be the reference's;
//   - where the reference finds the pixel data inside the file, the decoder
//     must return and the PixelFile must hold exactly the reference's W x H
//     bytes;
//   - where the data run past the end of the file, the decoder must end in
//     the error report (status 1), never return with made-up pixels;
//   - where the image decodes a band at a time (the pictures of one image
//     alone take it so), the bands handed over must be the reference's
//     pixels too, and the data must lie inside the file.
// The ending is taken back (ending_trap.h), which ends the walk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "extract/archive_layout.h"
#include "extract/image_decoders.h"
#include "files/file_slots.h"
#include "files/memory_files.h"
#include "output/work_files.h"
#include "program/program.h"
#include "reference_decoder.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/ending_trap.h"
#include "work_dir.h"

namespace {

constexpr int kImagesPerArchive = 24;
constexpr const char* kArchive = "own1.tlb";

// The input and the image being decoded, for the walk (a plain function
// the ending harness runs) and its checks.
const std::uint8_t* input = nullptr;
std::size_t input_size = 0;
ReferenceImage expected;
int current_set = 0;
int current_image = 0;
bool decoding = false;  // an ending now is a fault when expected.enough

[[noreturn]] void ImageFinding(const char* what) {
  FuzzFinding(std::string(what) + " set " + std::to_string(current_set) + " image " +
              std::to_string(current_image) + " (" + std::to_string(ImageHeader.Width) + " x " +
              std::to_string(ImageHeader.Height) + ", format " + std::to_string(ImageHeader.Format) + ")");
}

void CheckLayout() {
  const ReferenceLayout reference = ReferenceReadLayout(input, input_size);
  if (!reference.readable) FuzzFinding("the layout was resolved from a file too short for its header");
  const ArchiveLayoutRecord& got = ArchiveLayout;
  if ((got.MultiSet != 0) != reference.multi_set || got.ImageTableStart != reference.image_table ||
      (got.PalettePresent != 0) != reference.palette ||
      (reference.palette && got.PaletteEntryPosition != reference.palette_entry)) {
    FuzzFinding("the resolved layout differs from the reference's");
  }
  const std::int16_t count = reference.multi_set ? got.SetCount : got.ImageTotal;
  if (count != reference.image_count) FuzzFinding("the image or set count differs from the reference's");
}

// The rows handed over by the decoding in bands.
std::string banded;

void TakeBand(const std::uint8_t* rows, std::int32_t count) {
  banded.append(reinterpret_cast<const char*>(rows), static_cast<std::size_t>(count) * ImageHeader.Width);
}

void DecodeInBands(std::uint32_t start) {
  if (!DecodesInBands()) return;
  if (!expected.enough) ImageFinding("bands were taken for an image whose data run past the end of the file:");
  banded.clear();
  decoding = true;
  DecodeImage(TakeBand);
  decoding = false;
  if (banded.size() != expected.pixels.size() ||
      (!banded.empty() && std::memcmp(banded.data(), expected.pixels.data(), banded.size()) != 0)) {
    ImageFinding("the bands differ from the reference's pixels:");
  }
  SlotSeek(kInputSlot, start);
  CheckError();
}

void DecodeOne() {
  SeekImage();
  ReadImageHeader();
  if (!IsStorageFormat(ImageHeader.Format)) return;
  const std::uint32_t start = SlotPosition(kInputSlot);
  ReferenceDecode(input, input_size, start, ImageHeader.Width, ImageHeader.Height, ImageHeader.Format, expected);
  DecodeInBands(start);
  CreateWorkFile(kF1Tmp);
  decoding = true;
  DecodeImage();
  decoding = false;
  if (!expected.enough) ImageFinding("the decoder returned from the image whose data run past the end of the file:");
  SlotClose(kOutputSlot);
  CheckError();
  std::size_t size = 0;
  const std::uint8_t* pixels = MemoryFileBytes(kF1Tmp, size);
  if (size != expected.pixels.size() || (size > 0 && std::memcmp(pixels, expected.pixels.data(), size) != 0)) {
    ImageFinding("the PixelFile differs from the reference's pixels:");
  }
}

void WalkArchive() {
  Frontend.ArchiveName = kArchive;
  OpenArchive();
  ReadArchiveHeader();
  ResolveArchiveLayout();
  CheckLayout();
  const int sets = ArchiveLayout.MultiSet != 0 ? ArchiveLayout.SetCount : 1;
  int decoded = 0;
  for (current_set = 0; current_set < sets && decoded < kImagesPerArchive; ++current_set) {
    if (ArchiveLayout.MultiSet != 0) {
      SelectSet(ArchiveLayout.NextSetEntry);
      ArchiveLayout.NextSetEntry += 4;
    }
    Conversion.NextImageEntry = ArchiveLayout.ImageTableStart;
    for (current_image = 1; current_image <= ArchiveLayout.ImageTotal && decoded < kImagesPerArchive;
         ++current_image, ++decoded) {
      DecodeOne();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input = data;
  input_size = size;
  decoding = false;
  ResetProgramState();
  ScriptedInstall();
  OpenConsole();
  Startup.TickInterval = 64;  // as in a run: a dot every 64 units, not every one
  MemoryFilesBegin();
  MemoryFileView(kArchive, data, size);

  const TrappedRun end = RunTrappingTheEnding(WalkArchive);
  if (end.ended && decoding && expected.enough) {
    ImageFinding(("the program ended (" + end.error_words + ") where the reference decoded").c_str());
  }
  if (end.ended && end.status != 1) FuzzFinding("the walk ended with status " + std::to_string(end.status));

  SlotsCloseAll();
  MemoryFilesEnd();
  ResetProgramState();
  ScriptedReset();
  return 0;
}
