/*
 * Converts the same archives to PCX and to PNG with the whole program and holds the PNG against
 * the PCX, which serves as the reference for size, pixels and palette. The fixture does both
 * conversions before each test, in separate directories, and the tests then read the results
 * through Pillow, through pngcheck and directly as bytes. The first two are skipped where their
 * tool is missing, while the last needs no outside program. Samples() is called again wherever the
 * list is needed, so it has to return the same archives and names each time.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/conversion_fixture.h"
#include "support/outside_readers.h"
#include "support/pcx_reader.h"
#include "support/scenario.h"
#include "support/tlb_builder.h"

// The PNG pictures of every layout, read by readers that are not ours
// (Pillow and pngcheck), against the PCX that the same archive gives: the
// same size, pixels and palette, and a tRNS chunk exactly when entry 255 is
// the transparent colour (the last image stored in format 17, 21 or 23).

namespace {

constexpr const char* kPngcheck = "/usr/bin/pngcheck";

TlbSet WithPalette(TlbSet set) {
  std::vector<std::uint8_t> colours;
  // Six colours for entries 250 to 255, the last being 205 216 227. A transparent sample thus has
  // a record that also covers the transparent entry. The largest byte is 40 + 11 x 17 = 227, so
  // none wraps.
  for (int n = 0; n < 18; ++n) colours.push_back(static_cast<std::uint8_t>(40 + 11 * n));
  set.palette = TlbPalette{250, 6, colours};
  return set;
}

struct Sample {
  std::string archive;
  TlbSet set;
  std::string base;  // picture name without extension
  // Written out by hand for each sample, not worked out from the format, so that it stays an
  // independent expectation.
  bool transparent;
};

// Each base must match the program's naming: the archive's base name, then the picture number
// zero-padded to eight characters, as in own00001 and alw10001. The samples mix opaque and
// transparent formats, with and without a palette record, so that neither the layout nor the
// record can be mistaken for what decides transparency.
std::vector<Sample> Samples() {
  return {
      {"own.tlb", PatternImages(1, 36, 37, kTlbPackedRows), "own00001", false},
      {"alw1.tlb", WithPalette(PatternImages(12, 28, 24, kTlbTransparentPlanar)), "alw10001", true},
      {"wil1.tlb", PatternImages(25, 20, 20, kTlbSparseRuns), "wil10001", true},
      {"8x8a.tlb", PatternImages(10, 56, 40, kTlbOpaquePlanar), "8x8a0001", false},
      {"spr1.tlb", PatternImages(3, 40, 40, kTlbLayeredPlanar, 2, 2), "spr10001", true},
      {"cbo1.tlb", WithPalette(PatternImages(2, 40, 40, kTlbPackedRows)), "cbo10001", false},
      {"bac1.tlb", PatternImages(1, 40, 30, kTlbSparseRuns, -5, -7), "bac10001", true},
      {"gen1.tlb", PatternImages(1, 100, 50, kTlbPackedRows), "gen10001", false},
      {"big1.tlb", PatternImages(1, 400, 260, kTlbPackedRows), "big10001", false},
  };
}

// Every sample converted twice by the whole program: as PCX in pcx_, as PNG
// in png_.
class PngPictures : public ::testing::Test {
 protected:
  // Runs before every test, so each one starts from fresh directories. A failed ASSERT here keeps
  // gtest from running the test body, which can therefore count on both pictures of every sample
  // being there.
  void SetUp() override {
    std::vector<std::string> names;
    for (const Sample& sample : Samples()) {
      pcx_.Write(sample.archive, BuildSingleSetTlb(sample.set));
      png_.Write(sample.archive, BuildSingleSetTlb(sample.set));
      names.push_back(sample.archive);
    }
    // The option comes before the archive names; otherwise both runs get the same list in the same
    // order.
    std::vector<std::string> png_args = {"--format", "png"};
    png_args.insert(png_args.end(), names.begin(), names.end());
    const ScenarioResult pcx_run = RunWholeProgram(pcx_.path(), names, nullptr);
    ASSERT_EQ(pcx_run.status, 0) << pcx_run.Dump();
    const ScenarioResult png_run = RunWholeProgram(png_.path(), png_args, nullptr);
    ASSERT_EQ(png_run.status, 0) << png_run.Dump();
    for (const Sample& sample : Samples()) {
      ASSERT_TRUE(pcx_.Exists(sample.base + ".pcx")) << sample.base;
      ASSERT_TRUE(png_.Exists(sample.base + ".png")) << sample.base;
      // The PNG run must not leave a PCX beside its picture, nor, as checked below, a work file.
      EXPECT_FALSE(png_.Exists(sample.base + ".pcx")) << sample.base;
    }
    EXPECT_TRUE(WorkFilesIn(png_).empty());
  }
  TempDir pcx_;
  TempDir png_;
};

}  // namespace

TEST_F(PngPictures, PillowReadsThePcxPixelsAndPaletteWithTransparencyWhereItBelongs) {
  if (!PillowAvailable()) GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed";
  std::vector<std::string> paths;
  for (const Sample& sample : Samples()) paths.push_back(png_.File(sample.base + ".png"));
  // An empty string means success. The reader leaves its findings beside each picture as .txt,
  // .raw and .pal, which the loop compares one by one.
  ASSERT_EQ(ReadWithPillow(png_, paths), "");
  for (const Sample& sample : Samples()) {
    const PcxPicture pcx = ReadPcxFile(pcx_.File(sample.base + ".pcx"));
    ASSERT_TRUE(pcx.ok) << sample.base << ": " << pcx.error;
    const std::string out = png_.File(sample.base + ".png");
    // For the 400 x 260 opaque sample the text is "PNG P 400 260 None"; a transparent one ends in
    // 255, the index of the transparent entry.
    EXPECT_EQ(ReadWholeFile(out + ".txt"), "PNG P " + std::to_string(pcx.width) + " " +
                                               std::to_string(pcx.height) +
                                               (sample.transparent ? " 255" : " None"))
        << sample.base;
    EXPECT_EQ(ReadWholeFile(out + ".raw"), IndexBytes(pcx)) << sample.base;
    EXPECT_EQ(ReadWholeFile(out + ".pal"), std::string(pcx.palette.begin(), pcx.palette.end()))
        << sample.base;
  }
}

TEST_F(PngPictures, PngcheckFindsPalettePicturesWithTrnsExactlyWhenTransparent) {
  if (!Executable(kPngcheck)) GTEST_SKIP() << "pngcheck is not installed";
  for (const Sample& sample : Samples()) {
    const PcxPicture pcx = ReadPcxFile(pcx_.File(sample.base + ".pcx"));
    ASSERT_TRUE(pcx.ok) << sample.base << ": " << pcx.error;
    const std::string report = png_.File(sample.base + ".check");
    // Both output streams go to the report, so the failure message can show what pngcheck said.
    // The quotes keep a path with spaces in one piece.
    const std::string command = std::string(kPngcheck) + " -v '" + png_.File(sample.base + ".png") +
                                "' > '" + report + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(report);
    const std::string text = ReadWholeFile(report);
    EXPECT_NE(text.find(std::to_string(pcx.width) + " x " + std::to_string(pcx.height) +
                        " image, 8-bit palette, non-interlaced"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("256 palette entries"), std::string::npos) << text;
    // Compares both ways: a missing chunk fails a transparent sample, and an unwanted one fails an
    // opaque sample.
    EXPECT_EQ(text.find("chunk tRNS") != std::string::npos, sample.transparent) << text;
    if (sample.transparent) {
      // A palette picture's tRNS lists alpha values from entry 0 upwards, so reaching entry 255
      // takes all 256.
      EXPECT_NE(text.find("256 transparency entries"), std::string::npos) << text;
    }
    EXPECT_NE(text.find("No errors detected"), std::string::npos) << text;
  }
}

TEST_F(PngPictures, TheTransparencyChunkGivesOnlyEntry255AlphaZero) {
  for (const Sample& sample : Samples()) {
    // Opaque samples have no chunk to look into; the pngcheck test covers its absence.
    if (!sample.transparent) continue;
    const std::string bytes = png_.Read(sample.base + ".png");
    const std::size_t at = bytes.find("tRNS");
    ASSERT_NE(at, std::string::npos) << sample.base;
    // The data follows the four letters of the chunk type, hence at + 4. Entries 0 to 254 must be
    // fully opaque (FF) and the last one 0.
    const std::string alpha = bytes.substr(at + 4, 256);
    EXPECT_EQ(alpha, std::string(255, '\xff') + std::string(1, '\0')) << sample.base;
  }
}
