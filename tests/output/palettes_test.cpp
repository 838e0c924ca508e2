/*
 * Converts small generated archives and compares the palette of the resulting PCX with one
 * assembled here. The expected palettes start from the built-in one, take the record's entries
 * that fall within 0 to 255, and last get the fixed transparent colour at entry 255 when the image
 * format is a transparent one. Title archives differ: their colours come from bytes of the archive
 * itself, unless it was reached as the companion of another file. Cases in one test share a
 * temporary directory and file names, so a leftover picture could pass for a new one.
 */
#include <gtest/gtest.h>

#include "output/built_in_palette.h"
#include "support/conversion_fixture.h"
#include "support/pcx_reader.h"
#include "support/tlb_builder.h"

namespace {

using Palette = std::array<std::uint8_t, 768>;

// The copy fills the whole array, 256 entries of three bytes, which is uninitialised until then.
Palette BuiltIn() {
  Palette palette;
  std::copy(kBuiltInPalette, kBuiltInPalette + 768, palette.begin());
  return palette;
}

// The index must lie in 0 to 255, as nothing is clipped here; a case whose record reaches outside
// that range picks the surviving entries itself.
void SetEntry(Palette& palette, int index, int r, int g, int b) {
  palette[3 * index] = static_cast<std::uint8_t>(r);
  palette[3 * index + 1] = static_cast<std::uint8_t>(g);
  palette[3 * index + 2] = static_cast<std::uint8_t>(b);
}

// Steps of 5 make neighbouring bytes differ, so a shift by one entry or swapped channels would
// show. Colours(6, 10) runs from 10 to 95, without wrapping past 255.
std::vector<std::uint8_t> Colours(int count, int seed) {
  std::vector<std::uint8_t> colours(static_cast<std::size_t>(3 * count));
  for (int n = 0; n < 3 * count; ++n) colours[n] = static_cast<std::uint8_t>(seed + 5 * n);
  return colours;
}

// Converts a one-image archive and returns its picture's palette.
PcxPicture PictureOf(const TempDir& dir, const std::string& name, std::uint8_t format,
                     const std::optional<TlbPalette>& record) {
  TlbSet set;
  set.images.push_back(MakeTlbImage(format, PatternPixels(8, 2), 8, 2));
  set.palette = record;
  dir.Write(name, BuildSingleSetTlb(set));
  const ScenarioResult run = ConvertInScenario(dir, name);
  // EXPECT rather than ASSERT, because gtest's fatal assertions return no value and can't be used
  // in a function that returns one. The caller checks ok instead.
  EXPECT_TRUE(run.returned) << run.Dump();
  const std::vector<std::string> pictures = PicturesIn(dir);
  EXPECT_EQ(pictures.size(), 1u);
  const PcxPicture picture = pictures.empty() ? PcxPicture{} : ReadPcxFile(dir.File(pictures[0]));
  // Without this removal, a conversion that wrote nothing would leave the previous case's picture
  // to be read as its own.
  for (const std::string& picture_name : pictures) std::remove(dir.File(picture_name).c_str());
  return picture;
}

}  // namespace

TEST(Palettes, BaseRecordAndTransparentEntry) {
  TempDir dir;
  struct Case {
    std::uint8_t format;
    std::optional<TlbPalette> record;
    Palette expected;
  };
  std::vector<Case> cases;
  // No record, a count of 0 and a count of -4 must all leave the built-in palette as it is, so the
  // four colours that come with the negative count may not appear.
  cases.push_back({kTlbPackedRows, std::nullopt, BuiltIn()});
  cases.push_back({kTlbOpaquePlanar, TlbPalette{3, 0, {}}, BuiltIn()});
  cases.push_back({kTlbSparseRuns, TlbPalette{3, -4, Colours(4, 1)}, BuiltIn()});
  {
    // Entries 250 to 255 from the record; a transparent format sets 255 again.
    Palette opaque = BuiltIn(), transparent;
    const std::vector<std::uint8_t> colours = Colours(6, 10);
    // Entry 250 gets 10 15 20 and entry 255 gets 85 90 95.
    for (int n = 0; n < 6; ++n) SetEntry(opaque, 250 + n, colours[3 * n], colours[3 * n + 1], colours[3 * n + 2]);
    transparent = opaque;
    SetEntry(transparent, 255, 103, 247, 159);
    cases.push_back({kTlbPackedRows, TlbPalette{250, 6, colours}, opaque});
    cases.push_back({kTlbOpaquePlanar, TlbPalette{250, 6, colours}, opaque});
    cases.push_back({kTlbTransparentPlanar, TlbPalette{250, 6, colours}, transparent});
    cases.push_back({kTlbLayeredPlanar, TlbPalette{250, 6, colours}, transparent});
    cases.push_back({kTlbSparseRuns, TlbPalette{250, 6, colours}, transparent});
  }
  {
    // A record reaching past 255 or below 0 gives only the entries within 0 to 255.
    const std::vector<std::uint8_t> colours = Colours(5, 20);
    Palette past = BuiltIn();
    // Five colours from 254 would reach 258, so the first two fit: 20 25 30 and 35 40 45. Packed
    // rows are opaque, which lets 255 keep the record's colour.
    SetEntry(past, 254, colours[0], colours[1], colours[2]);
    SetEntry(past, 255, colours[3], colours[4], colours[5]);
    cases.push_back({kTlbPackedRows, TlbPalette{254, 5, colours}, past});
    Palette below = BuiltIn();
    // The two colours for -2 and -1 are dropped, not moved up: entry 0 gets the third, 50 55 60,
    // and entry 1 the fourth, 65 70 75. The fifth lies outside the count of 4.
    SetEntry(below, 0, colours[6], colours[7], colours[8]);
    SetEntry(below, 1, colours[9], colours[10], colours[11]);
    cases.push_back({kTlbPackedRows, TlbPalette{-2, 4, colours}, below});
  }
  for (const Case& c : cases) {
    const PcxPicture picture = PictureOf(dir, "pal.tlb", c.format, c.record);
    ASSERT_TRUE(picture.ok) << picture.error;
    for (int entry = 0; entry < 256; ++entry) {
      ASSERT_EQ(picture.Colour(entry), (std::array<std::uint8_t, 3>{c.expected[3 * entry], c.expected[3 * entry + 1],
                                                                   c.expected[3 * entry + 2]}))
          << "entry " << entry << " format " << int{c.format} << " first "
          << (c.record ? c.record->first : -999);
    }
  }
}

TEST(Palettes, TitleArchiveGivesItsOwnThirtyTwoColours) {
  TempDir dir;
  for (std::uint8_t format : {kTlbTransparentPlanar, kTlbPackedRows}) {
    TlbSet set;
    set.images.push_back(MakeTlbImage(format, PatternPixels(40, 8), 40, 8));
    const std::vector<std::uint8_t> archive = BuildSingleSetTlb(set);
    // Guards the copy below, which reads offsets 110 to 205: 96 bytes, or 32 colours.
    ASSERT_GT(archive.size(), 206u);
    dir.Write("title.tlb", archive);
    const ScenarioResult run = ConvertInScenario(dir, "TITLE.TLB");
    ASSERT_TRUE(run.returned) << run.Dump();
    const PcxPicture picture = ReadPcxFile(dir.File("title001.pcx"));
    ASSERT_TRUE(picture.ok) << picture.error;
    // Starts as zeros, so entries 32 to 255 are expected black, not built-in; a transparent format
    // then changes 255.
    Palette expected{};
    std::copy(archive.begin() + 110, archive.begin() + 206, expected.begin());
    if (format != kTlbPackedRows) SetEntry(expected, 255, 103, 247, 159);
    EXPECT_EQ(HexBytes(std::string(picture.palette.begin(), picture.palette.end())),
              HexBytes(std::string(expected.begin(), expected.end())));
  }
}

TEST(Palettes, ACompanionArchiveNeverUsesTheTitlePalette) {
  TempDir dir;
  dir.MakeDir("work");
  dir.MakeDir("DISK2");
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(40, 8), 40, 8));
  // The set has no palette record, so a title palette applied by archive name alone would show up
  // as a difference from the built-in one.
  dir.Write("DISK2/title.tlb", BuildSingleSetTlb(set));
  dir.Write("work/title.dif", "host file");
  const ScenarioResult run = ConvertInScenario(dir.File("work"), "TITLE.DIF");
  ASSERT_TRUE(run.returned) << run.Dump();
  // Named from the archive's own name, in the current directory, with the built-in palette.
  ASSERT_TRUE(dir.Exists("work/title001.pcx")) << run.Dump();
  EXPECT_FALSE(dir.Exists("DISK2/title001.pcx"));
  const PcxPicture picture = ReadPcxFile(dir.File("work/title001.pcx"));
  ASSERT_TRUE(picture.ok) << picture.error;
  EXPECT_EQ(std::string(picture.palette.begin(), picture.palette.end()),
            std::string(reinterpret_cast<const char*>(kBuiltInPalette), 768));
}
