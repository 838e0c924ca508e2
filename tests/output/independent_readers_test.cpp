#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "support/conversion_fixture.h"
#include "support/pcx_reader.h"
#include "support/tlb_builder.h"

// Pictures of every layout opened by readers that are not ours: netpbm's
// pcxtoppm and Pillow, each at the size the header declares.

namespace {

constexpr const char* kPython = "/usr/bin/python3";

bool Executable(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

bool PillowAvailable() {
  return Executable(kPython) &&
         std::system((std::string(kPython) + " -c 'import PIL.Image' 2>/dev/null").c_str()) == 0;
}

TlbSet Images(int count, int width, int height, std::uint8_t format, std::int16_t dx = 0,
              std::int16_t dy = 0) {
  TlbSet set;
  for (int n = 0; n < count; ++n) {
    set.images.push_back(
        MakeTlbImage(format, PatternPixels(width, height, n + 1, true), width, height, dx, dy));
  }
  return set;
}

struct Sample {
  std::string archive;
  TlbSet set;
  std::string picture;
};

std::vector<Sample> Samples() {
  return {
      {"own.tlb", Images(1, 36, 37, kTlbPackedRows), "own00001.pcx"},
      {"alw1.tlb", Images(12, 28, 24, kTlbTransparentPlanar), "alw10001.pcx"},
      {"alwbig.tlb", Images(65, 8, 24, kTlbPackedRows), "alwbig01.pcx"},
      {"wil1.tlb", Images(25, 20, 20, kTlbSparseRuns), "wil10001.pcx"},
      {"8x8a.tlb", Images(10, 56, 40, kTlbOpaquePlanar), "8x8a0001.pcx"},
      {"spr1.tlb", Images(3, 40, 40, kTlbLayeredPlanar, 2, 2), "spr10001.pcx"},
      {"cbo1.tlb", Images(2, 40, 40, kTlbPackedRows), "cbo10001.pcx"},
      {"bac1.tlb", Images(1, 40, 30, kTlbSparseRuns, -5, -7), "bac10001.pcx"},
      {"gen1.tlb", Images(1, 100, 50, kTlbPackedRows), "gen10001.pcx"},
      {"big1.tlb", Images(1, 400, 260, kTlbPackedRows), "big10001.pcx"},
  };
}

// The pixels as our reader decodes them, row by row, width bytes each.
std::string IndexBytes(const PcxPicture& picture) {
  std::string bytes;
  for (const auto& row : picture.rows) bytes.append(row.begin(), row.begin() + picture.width);
  return bytes;
}

class IndependentReaders : public ::testing::Test {
 protected:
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
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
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
    EXPECT_TRUE(image.compare(start, std::string::npos, expected) == 0) << sample.picture;
  }
}

TEST_F(IndependentReaders, PillowReadsEveryLayoutAtItsDeclaredSize) {
  if (!PillowAvailable()) GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed";
  // One interpreter reads every picture: name.raw gets the indices, name.pal
  // the palette, name.txt the format, mode and size.
  const std::string script = dir_.File("read.py");
  WriteWholeFile(script,
                 "import sys\n"
                 "from PIL import Image\n"
                 "for name in sys.argv[1:]:\n"
                 "    im = Image.open(name)\n"
                 "    im.load()\n"
                 "    open(name + '.raw', 'wb').write(im.tobytes())\n"
                 "    open(name + '.pal', 'wb').write(bytes(im.getpalette()[:768]))\n"
                 "    open(name + '.txt', 'w').write('%s %s %d %d' % (im.format, im.mode, *im.size))\n");
  std::string command = std::string(kPython) + " '" + script + "'";
  for (const Sample& sample : Samples()) command += " '" + dir_.File(sample.picture) + "'";
  command += " > '" + dir_.File("pillow.err") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(dir_.File("pillow.err"));
  for (const Sample& sample : Samples()) {
    const PcxPicture ours = ReadPcxFile(dir_.File(sample.picture));
    ASSERT_TRUE(ours.ok) << sample.picture << ": " << ours.error;
    const std::string out = dir_.File(sample.picture);
    EXPECT_EQ(ReadWholeFile(out + ".txt"),
              "PCX P " + std::to_string(ours.width) + " " + std::to_string(ours.height))
        << sample.picture;
    EXPECT_EQ(ReadWholeFile(out + ".raw"), IndexBytes(ours)) << sample.picture;
    EXPECT_EQ(ReadWholeFile(out + ".pal"), std::string(ours.palette.begin(), ours.palette.end()))
        << sample.picture;
  }
}
