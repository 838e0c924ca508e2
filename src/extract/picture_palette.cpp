/*
 * Writes a full base palette at the end of the output file, then patches entries in place, the
 * archive's record first and the transparent colour last. Each patch is placed by counting back
 * from the end of the file, so the base palette must be complete before either runs.
 */
#include "extract/picture_palette.h"

#include <algorithm>
#include <cstring>

#include "extract/archive_layout.h"
#include "files/file_slots.h"
#include "output/built_in_palette.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {

constexpr std::uint32_t kTitlePaletteOffset = 110;
constexpr std::int32_t kTitlePaletteBytes = 96;
constexpr std::int32_t kPaletteBytes = 768;

void WriteChecked(const void* bytes, std::int32_t count) {
  SlotWrite(kOutputSlot, bytes, count);
  CheckErrorAndTick();
}

// The archive's palette record replaces a run of entries; only the entries
// within 0 to 255 are taken, so the marker and the file length never move.
void ApplyPaletteRecord() {
  SlotSeek(kInputSlot, ArchiveLayout.PaletteEntryPosition);
  CheckError();
  // The stored offset counts from SetBase; the first entry number is read at byte 2 of the record,
  // the colours at byte 8.
  const std::uint32_t record = ArchiveLayout.SetBase + ReadArchiveDword();
  SlotSeek(kInputSlot, record + 2);
  CheckError();
  const std::int32_t first = ReadArchiveWord();
  const std::int32_t count = ReadArchiveWord();
  // First -2 with count 5 gives entries 0 to 2, and the seek below skips two colours (6 bytes); a
  // count of 0 puts to below from.
  const std::int32_t from = std::max(first, 0);
  const std::int32_t to = std::min(first + count - 1, 255);
  if (to < from) return;
  const std::uint32_t end = SlotSize(kOutputSlot);
  CheckError();
  // Entry 10 starts 738 bytes before the end.
  SlotSeek(kOutputSlot, end - static_cast<std::uint32_t>(kPaletteBytes - 3 * from));
  CheckError();
  SlotSeek(kInputSlot, record + 8 + static_cast<std::uint32_t>(3 * (from - first)));
  CheckError();
  Ending.SectionNumber = kSectionPalette;
  AppendBytes(3 * (to - from + 1), true);
}

}  // namespace

void AppendArchivePalette(bool transparent) {
  Ending.SectionNumber = kSectionPalette;
  if (Frontend.ArchiveName == "title.tlb") {
    OpenArchive();
    SlotSeek(kInputSlot, kTitlePaletteOffset);
    CheckError();
    AppendBytes(kTitlePaletteBytes, true);
    SlotClose(kInputSlot);
    CheckError();
    // The other 672 bytes complete the 768 that the seeks from the end count on.
    AppendBytes(kPaletteBytes - kTitlePaletteBytes, false);
  } else {
    Ending.SectionNumber = kSectionBuiltInPalette;
    std::memcpy(ReadBuffer.Bytes, kBuiltInPalette, kPaletteBytes);
    WriteChecked(ReadBuffer.Bytes, kPaletteBytes);
  }

  OpenArchive();
  if (ArchiveLayout.PalettePresent != 0) ApplyPaletteRecord();

  // Comes after the record, which may itself set entry 255.
  if (transparent) {
    const std::uint32_t end = SlotSize(kOutputSlot);
    CheckError();
    SlotSeek(kOutputSlot, end - 3);
    CheckError();
    WriteChecked(kTransparentColour, 3);
  }
}
