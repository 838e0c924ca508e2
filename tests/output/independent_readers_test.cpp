/*
 * Converts ten single-set archives to PCX and checks that pcxtoppm and Pillow decode the pictures
 * just as ReadPcxFile does. SetUp does all the conversions anew for each test, in a directory of
 * that test's own, and both tests then walk the same table from Samples. The comparison is between
 * readers: where an image belongs on its page is not checked here. A test is skipped when its
 * outside reader is not installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/conversion_fixture.h"
#include "support/outside_readers.h"
#include "support/pcx_reader.h"
#include "support/tlb_builder.h"

// Pictures of every layout opened by readers that are not ours: netpbm's
// pcxtoppm and Pillow, each at the size the header declares.

namespace {

struct Sample {
  std::string archive;
  TlbSet set;
  std::string picture;
};

// Most pages keep to 320 x 200, but two go beyond it: 65 images at ten a band need seven bands and
// so 205 rows, and the 400 x 260 image is larger than the screen both ways.
std::vector<Sample> Samples() {
  return {
      {"own.tlb", PatternImages(1, 36, 37, kTlbPackedRows), "own00001.pcx"},
      {"alw1.tlb", PatternImages(12, 28, 24, kTlbTransparentPlanar), "alw10001.pcx"},
      {"alwbig.tlb", PatternImages(65, 8, 24, kTlbPackedRows), "alwbig01.pcx"},
      {"wil1.tlb", PatternImages(25, 20, 20, kTlbSparseRuns), "wil10001.pcx"},
      {"8x8a.tlb", PatternImages(10, 56, 40, kTlbOpaquePlanar), "8x8a0001.pcx"},
      {"spr1.tlb", PatternImages(3, 40, 40, kTlbLayeredPlanar, 2, 2), "spr10001.pcx"},
      {"cbo1.tlb", PatternImages(2, 40, 40, kTlbPackedRows), "cbo10001.pcx"},
      {"bac1.tlb", PatternImages(1, 40, 30, kTlbSparseRuns, -5, -7), "bac10001.pcx"},
      {"gen1.tlb", PatternImages(1, 100, 50, kTlbPackedRows), "gen10001.pcx"},
      {"big1.tlb", PatternImages(1, 400, 260, kTlbPackedRows), "big10001.pcx"},
  };
}

class IndependentReaders : public ::testing::Test {
 protected:
  // All archives are written before the first conversion. A failed assertion here keeps the test
  // body from running, so the tests can count on every picture being there.
  void SetUp() override {
    for (const Sample& sample : Samples()) dir_.Write(sample.archive, BuildSingleSetTlb(sample.set));
    for (const Sample& sample : Samples()) {
      const ScenarioResult run = ConvertInScenario(dir_, sample.archive);
      ASSERT_TRUE(run.returned) << run.Dump();
      ASSERT_TRUE(dir_.Exists(sample.picture)) << sample.picture;
    }
  }
  TempDir dir_;
};

}  // namespace

TEST_F(IndependentReaders, NetpbmReadsEveryLayoutAtItsDeclaredSize) {
  if (!Executable("/usr/bin/pcxtoppm")) GTEST_SKIP() << "pcxtoppm is not installed";
  for (const Sample& sample : Samples()) {
    const PcxPicture ours = ReadPcxFile(dir_.File(sample.picture));
    ASSERT_TRUE(ours.ok) << sample.picture << ": " << ours.error;
    const std::string ppm = dir_.File(sample.picture + ".ppm");
    const std::string command = "/usr/bin/pcxtoppm '" + dir_.File(sample.picture) + "' > '" + ppm +
                                "' 2> '" + ppm + ".err'";
    ASSERT_EQ(std::system(command.c_str()), 0) << sample.picture << ": " << ReadWholeFile(ppm + ".err");
    const std::string image = ReadWholeFile(ppm);
    std::istringstream header(image);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    header >> magic >> width >> height >> maxval;
    ASSERT_EQ(magic, "P6") << sample.picture;
    EXPECT_EQ(width, ours.width) << sample.picture;
    EXPECT_EQ(height, ours.height) << sample.picture;
    // A single whitespace byte parts the header's last number from the pixels. Reading stopped in
    // front of it, hence the 1.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    // Three bytes a pixel and nothing after them: the 36 x 37 picture has to give exactly 3996
    // bytes.
    ASSERT_EQ(image.size() - start, static_cast<std::size_t>(3 * width * height)) << sample.picture;
    // Every pixel's colour is its index's palette entry.
    std::string expected;
    expected.reserve(static_cast<std::size_t>(3 * width * height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto colour = ours.Colour(ours.Pixel(x, y));
        expected.append(colour.begin(), colour.end());
      }
    }
    // Compared as a plain condition, so a failure prints the picture's name and not thousands of
    // raw bytes.
    EXPECT_TRUE(image.compare(start, std::string::npos, expected) == 0) << sample.picture;
  }
}

TEST_F(IndependentReaders, PillowReadsEveryLayoutAtItsDeclaredSize) {
  if (!PillowAvailable()) GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed";
  std::vector<std::string> paths;
  for (const Sample& sample : Samples()) paths.push_back(dir_.File(sample.picture));
  // An empty result means success. The loop below relies on the .txt, .raw and .pal files this one
  // call leaves beside each picture.
  ASSERT_EQ(ReadWithPillow(dir_, paths), "");
  for (const Sample& sample : Samples()) {
    const PcxPicture ours = ReadPcxFile(dir_.File(sample.picture));
    ASSERT_TRUE(ours.ok) << sample.picture << ": " << ours.error;
    const std::string out = dir_.File(sample.picture);
    EXPECT_EQ(ReadWholeFile(out + ".txt"),
              "PCX P " + std::to_string(ours.width) + " " + std::to_string(ours.height) + " None")
        << sample.picture;
    // These are palette indexes, not colours, so a wrong index shows even where two palette
    // entries have the same colour, which the PPM comparison cannot tell apart.
    EXPECT_EQ(ReadWholeFile(out + ".raw"), IndexBytes(ours)) << sample.picture;
    // The whole palette is compared, including entries that no pixel uses.
    EXPECT_EQ(ReadWholeFile(out + ".pal"), std::string(ours.palette.begin(), ours.palette.end()))
        << sample.picture;
  }
}
