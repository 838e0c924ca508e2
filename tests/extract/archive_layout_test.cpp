/*
 * Checks how an archive's header is turned into the positions and counts that a conversion works
 * with. Small archives are made byte by byte or by the Tlb builders, and Resolve takes one through
 * OpenArchive, ReadArchiveHeader and ResolveArchiveLayout, in that order. The results are read
 * from the shared ArchiveLayout. From there SelectSet moves on to one set of a multi-set file, and
 * SeekImage with ReadImageHeader reads the image whose table entry Conversion.NextImageEntry
 * points at.
 */
#include <gtest/gtest.h>

#include "extract/archive_layout.h"
#include "files/file_slots.h"
#include "output/work_files.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "support/conversion_fixture.h"
#include "support/tlb_builder.h"

namespace {

// Stores the low byte first: 300 is 0x012C and becomes 2C 01. A string too short for the value
// grows with zero bytes, so a test can write past the end of a header to add a set.
void Put16(std::string& bytes, std::size_t at, int value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2, '\0');
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first, which together with Put16 makes all four bytes little-endian.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<int>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<int>(value >> 16));
}

// A file header with entry count n, the extra-entry flag and the value at 30.
std::string Header(int n, int extra, std::uint32_t at30, bool multi = false) {
  std::string bytes(64, '\0');
  // The tags at 0 and 12 tell the two kinds of file apart: equal ones (77 and 77) mean several
  // sets, different ones (1 and 77) a single set.
  Put32(bytes, 0, multi ? 77 : 1);
  Put16(bytes, 8, n);
  Put16(bytes, 10, extra);
  Put32(bytes, 12, 77);
  Put32(bytes, 30, at30);
  return bytes;
}

// Each case is a new archive at the same name: the one kept from the case
// before is let go first, as a conversion lets its archive go.
void Resolve(const TempDir& dir, const std::string& bytes) {
  ReleaseArchive();
  dir.Write("a.tlb", bytes);
  Frontend.ArchiveName = "a.tlb";
  OpenArchive();
  ReadArchiveHeader();
  ResolveArchiveLayout();
}

}  // namespace

TEST(ArchiveLayout, SingleSetFilesResolveAsTheTableSays) {
  TempDir dir;
  InDirectory in(dir);
  // All cases have 5 entries, and the table would start at 16. A nonzero value at 30 means a
  // palette, which takes one 4-byte entry: 5 - 1 = 4 images from 20. With the extra entry as well,
  // the palette entry moves to 20 and 5 - 2 = 3 images start at 24. In the last case the extra
  // entry lowers the count to 4, but the table still starts at 16.
  struct Case {
    int extra;
    std::uint32_t at30;
    std::uint32_t table;
    int images;
    bool palette;
    std::uint32_t palette_entry;
  } cases[] = {
      {0, 9, 20, 4, true, 16},
      {1, 9, 24, 3, true, 20},
      {0, 0, 16, 5, false, 0},
      {3, 0, 16, 4, false, 0},
  };
  for (const Case& c : cases) {
    Resolve(dir, Header(5, c.extra, c.at30));
    EXPECT_EQ(ArchiveLayout.MultiSet, 0);
    EXPECT_EQ(ArchiveLayout.ImageTableStart, c.table) << c.extra << " " << c.at30;
    EXPECT_EQ(ArchiveLayout.ImageTotal, c.images) << c.extra << " " << c.at30;
    EXPECT_EQ(ArchiveLayout.PalettePresent != 0, c.palette);
    // Without a palette the entry position has no meaning, so it is not compared.
    if (c.palette) {
      EXPECT_EQ(ArchiveLayout.PaletteEntryPosition, c.palette_entry);
    }
    SlotClose(kInputSlot);
  }
}

TEST(ArchiveLayout, EqualTagsMakeAMultiSetFileWhateverItsExtraFlag) {
  TempDir dir;
  InDirectory in(dir);
  // Two entries, one of them the palette's, leave one set. Its entry is at 20 and not at 24, as
  // the extra flag moves nothing here.
  std::string bytes = Header(2, 1, 5, true);
  // Set 0 at 64: entry count 4 (3 images), its palette entry, its table.
  Put32(bytes, 20, 64);
  Put16(bytes, 64 + 8, 4);
  Put32(bytes, 64 + 16, 40);
  Put32(bytes, 64 + 20, 100);
  Resolve(dir, bytes);
  EXPECT_EQ(ArchiveLayout.MultiSet, 1);
  EXPECT_EQ(ArchiveLayout.SetCount, 1);
  // The set's own base, table and image count are valid only after this call; the set has the same
  // layout as a file, counted from its base: 64 + 16 = 80 for the palette entry, 64 + 20 = 84 for
  // the table.
  SelectSet(ArchiveLayout.NextSetEntry);
  EXPECT_EQ(ArchiveLayout.SetBase, 64u);
  EXPECT_EQ(ArchiveLayout.ImageTableStart, 84u);
  EXPECT_EQ(ArchiveLayout.ImageTotal, 3);
  EXPECT_EQ(ArchiveLayout.PaletteEntryPosition, 80u);
  Conversion.NextImageEntry = ArchiveLayout.ImageTableStart;
  SeekImage();
  // The entry at 84 holds 100, and 64 + 100 = 164. That is past the end of this 88-byte file,
  // which does no harm because the test only seeks and reads nothing there.
  EXPECT_EQ(SlotPosition(kInputSlot), 164u) << "entries are relative to the set base";
  EXPECT_EQ(Conversion.NextImageEntry, 88u);
}

TEST(ArchiveLayout, ImageHeadersAndEntriesInTableOrder) {
  TempDir dir;
  InDirectory in(dir);
  TlbSet set;
  for (int n = 0; n < 3; ++n) {
    TlbImage image;
    image.height = static_cast<std::int16_t>(10 + n);
    image.dy = static_cast<std::int16_t>(-n);
    image.dx = static_cast<std::int16_t>(300 + n);
    // Width codes count units of 4 pixels: 0, 1 and 255 must come back as 0, 4 and 1020. Codes and
    // formats above 127, such as 255 and 0x93, also show that these bytes are read as unsigned.
    image.width_code = static_cast<std::uint8_t>(n == 2 ? 255 : n);
    image.format = static_cast<std::uint8_t>(n == 1 ? 0x93 : 21);
    set.images.push_back(image);
  }
  set.palette = TlbPalette{};
  Resolve(dir, AsString(BuildSingleSetTlb(set)));
  ASSERT_EQ(ArchiveLayout.ImageTotal, 3);
  // Entries are 4 bytes each, so the third is at + 8. Going back to the first afterwards shows
  // that the entry alone decides which image is read, not the order of reading.
  Conversion.NextImageEntry = ArchiveLayout.ImageTableStart + 8;  // the third image first
  SeekImage();
  ReadImageHeader();
  EXPECT_EQ(ImageHeader.Height, 12);
  EXPECT_EQ(ImageHeader.OffsetY, -2);
  EXPECT_EQ(ImageHeader.OffsetX, 302);
  EXPECT_EQ(ImageHeader.Width, 1020);
  EXPECT_EQ(ImageHeader.Format, 21);
  Conversion.NextImageEntry = ArchiveLayout.ImageTableStart;
  SeekImage();
  ReadImageHeader();
  EXPECT_EQ(ImageHeader.Width, 0);
  Conversion.NextImageEntry = ArchiveLayout.ImageTableStart + 4;
  SeekImage();
  ReadImageHeader();
  EXPECT_EQ(ImageHeader.Width, 4);
  EXPECT_EQ(ImageHeader.Format, 0x93);
}

TEST(ArchiveLayout, TheBuilderAgreesWithTheReader) {
  TempDir dir;
  InDirectory in(dir);
  // Zero images is a case of its own: the palette and extra entries must be taken off the entry
  // count and leave exactly 0.
  for (int images : {0, 1, 2, 3, 4, 5, 9}) {
    for (bool palette : {false, true}) {
      for (bool extra : {false, true}) {
        TlbSet set;
        set.images.resize(static_cast<std::size_t>(images));
        if (palette) set.palette = TlbPalette{};
        Resolve(dir, AsString(BuildSingleSetTlb(set, extra)));
        EXPECT_EQ(ArchiveLayout.ImageTotal, images) << images << palette << extra;
        EXPECT_EQ(ArchiveLayout.PalettePresent != 0, palette) << images << palette << extra;
        SlotClose(kInputSlot);
      }
    }
  }
  for (int sets : {1, 2, 3, 4, 5}) {
    for (bool palette : {false, true}) {
      // The sets are empty, since only their number and the palette flag of the whole file are
      // checked.
      Resolve(dir, AsString(BuildMultiSetTlb(std::vector<TlbSet>(sets), palette)));
      EXPECT_EQ(ArchiveLayout.MultiSet, 1);
      EXPECT_EQ(ArchiveLayout.SetCount, sets) << sets << palette;
      EXPECT_EQ(ArchiveLayout.PalettePresent != 0, palette) << sets << palette;
      SlotClose(kInputSlot);
    }
  }
}

TEST(ArchiveLayout, ArchivesOpenForReadingOnlyFromTheInputDirectoryWhenAsked) {
  TempDir dir;
  dir.MakeDir("art");
  dir.Write("art/a.tlb", Header(1, 0, 0));
  InDirectory in(dir);
  Frontend.ArchiveName = "a.tlb";
  Frontend.UseFullPaths = 1;
  Dirs.InputDirectory = dir.File("art");
  // The file exists only under "art", so opening it below proves that the directory was used. The
  // joining separator is a backslash even after a host path.
  EXPECT_EQ(ArchivePath(), dir.File("art") + "\\a.tlb");
  OpenArchive();
  // Read-only with positioning: an archive on read-only media still converts.
  EXPECT_EQ(SlotModeOf(kInputSlot), SlotMode::ReadSeek);
  ReadArchiveHeader();
  EXPECT_EQ(ArchiveLayout.EntryCount, 1);
  SlotClose(kInputSlot);
  // A directory that already ends in a separator gets no second one.
  Dirs.InputDirectory = "C:\\";
  EXPECT_EQ(ArchivePath(), "C:\\a.tlb");
}
