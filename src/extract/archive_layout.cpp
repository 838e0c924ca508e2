/*
 * Turns the archive's header and offset tables into the positions from which images are read.
 * ReadArchiveHeader comes first, then ResolveArchiveLayout; SelectSet then points the same record
 * at one set of a multi-set file. For each image, SeekImage follows its table entry and
 * ReadImageHeader continues from there. All reads share the read position of one slot, so their
 * order matters.
 */
#include "extract/archive_layout.h"

#include "files/dos_path.h"
#include "files/file_slots.h"
#include "output/work_files.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "shell/termination.h"

namespace {

// The archive of the conversion, opened once: every image is read through
// the same open file, so an archive replaced during the run changes nothing
// of what is converted.
KeptFile kept_archive;

std::uint32_t DwordAt(std::uint32_t position) {
  SlotSeek(kInputSlot, position);
  CheckError();
  return ReadArchiveDword();
}

std::int16_t WordAt(std::uint32_t position) {
  SlotSeek(kInputSlot, position);
  CheckError();
  return ReadArchiveWord();
}

}  // namespace

std::string ArchivePath() {
  if (Frontend.UseFullPaths == 0) return Frontend.ArchiveName;
  return JoinDosPath(Dirs.InputDirectory, Frontend.ArchiveName);
}

void OpenArchive() {
  SlotOpenKept(kInputSlot, kept_archive, ArchivePath(), SlotMode::ReadSeek);
  CheckError();
}

void ReleaseArchive() { KeptFileRelease(kept_archive); }

// The result is signed: the bytes FE FF give -2.
std::int16_t ReadArchiveWord() {
  std::uint8_t bytes[2] = {};
  SlotRead(kInputSlot, bytes, 2);
  CheckError();
  return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t ReadArchiveDword() {
  std::uint8_t bytes[4] = {};
  SlotRead(kInputSlot, bytes, 4);
  CheckError();
  // Each byte is widened to unsigned 32 bits first, as shifting an int by 24 could run into its
  // sign bit.
  return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
         (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
}

void ReadArchiveHeader() {
  ArchiveLayout.ArchiveTag = DwordAt(0);
  ArchiveLayout.EntryCount = WordAt(8);
  // No seek is needed: the word at 8 leaves the position at 10, and this one leaves it at 12.
  ArchiveLayout.ExtraEntryFlag = ReadArchiveWord();
  ArchiveLayout.ContentTag = ReadArchiveDword();
}

// With 10 entries, the extra entry and a palette, 8 images remain, their table starts at 24 and
// the palette entry lies at 20. Without the extra entry it is 9 images, 20 and 16.
void ResolveArchiveLayout() {
  ArchiveLayoutRecord& layout = ArchiveLayout;
  layout.SetBase = 0;
  layout.ImageTableStart = 20;
  layout.ImageTotal = layout.EntryCount;
  layout.PaletteEntryPosition = 16;
  layout.MultiSet = layout.ArchiveTag == layout.ContentTag ? 1 : 0;
  if (layout.MultiSet == 0 && layout.ExtraEntryFlag != 0) {
    layout.ImageTableStart = 24;
    layout.ImageTotal = static_cast<std::int16_t>(layout.ImageTotal - 1);
    layout.PaletteEntryPosition = 20;
  }
  if (DwordAt(30) == 0) {
    layout.PalettePresent = 0;
    layout.ImageTableStart = 16;
  } else {
    layout.PalettePresent = 1;
    layout.ImageTotal = static_cast<std::int16_t>(layout.ImageTotal - 1);
  }
  layout.SetCount = layout.MultiSet != 0 ? layout.ImageTotal : 0;
  layout.NextSetEntry = 20;
}

// Offsets inside a set count from its base. For a base of 1000 the entry count is at 1008, the
// palette entry at 1016 and the image table at 1020; the palette's entry is not counted as an
// image.
void SelectSet(std::uint32_t entry_position) {
  const std::uint32_t base = DwordAt(entry_position);
  const std::int16_t entries = WordAt(base + 8);
  ArchiveLayout.SetBase = base;
  ArchiveLayout.ImageTableStart = base + 20;
  ArchiveLayout.ImageTotal = static_cast<std::int16_t>(entries - 1);
  ArchiveLayout.PaletteEntryPosition = base + 16;
}

void SeekImage() {
  const std::uint32_t entry = DwordAt(Conversion.NextImageEntry);
  Conversion.NextImageEntry += 4;
  // Entries are relative to the set; SetBase is 0 in a single-set file.
  Conversion.ImagePosition = ArchiveLayout.SetBase + entry;
  SlotSeek(kInputSlot, Conversion.ImagePosition);
  CheckError();
}

void ReadImageHeader() {
  ImageHeader.Height = ReadArchiveWord();
  ImageHeader.OffsetY = ReadArchiveWord();
  ImageHeader.OffsetX = ReadArchiveWord();
  // The low byte is the width in units of four pixels, the high byte the format: 0x0250 gives
  // width 320 and format 2.
  const std::uint16_t word = static_cast<std::uint16_t>(ReadArchiveWord());
  ImageHeader.WidthCode = static_cast<std::uint8_t>(word & 0xFF);
  ImageHeader.Format = static_cast<std::uint8_t>(word >> 8);
  ImageHeader.Width = static_cast<std::int16_t>(4 * ImageHeader.WidthCode);
}
