#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <tuple>

#include "output/built_in_palette.h"
#include "support/conversion_fixture.h"
#include "support/outside_readers.h"
#include "support/tlb_builder.h"

// The pictures of every layout, and of odd sizes (4 wide, 36 x 37, 1020 wide,
// 700 rows, pages taller and wider than the screen), written by the program
// itself from generated archives, then opened by two readers that are not
// ours: netpbm's pcxtoppm and ImageMagick's convert. Each must show the
// picture at the size it declares, and every pixel must be the colour the
// archive asked for there: its palette record's entry for the pixel index
// that the layout puts at that place (entry 255 the fixed transparent colour
// unless the last image was stored opaque).

namespace {

using Colour = std::array<std::uint8_t, 3>;

const Colour kTransparentColour = {103, 247, 159};

// A palette record of all 256 entries, every colour different, so that a
// pixel shown with a wrong index shows a wrong colour.
TlbPalette FullRecord(int seed) {
  TlbPalette record{0, 256, {}};
  for (int n = 0; n < 256; ++n) {
    record.colours.push_back(static_cast<std::uint8_t>(n));
    record.colours.push_back(static_cast<std::uint8_t>((n * 7 + seed * 31) % 256));
    record.colours.push_back(static_cast<std::uint8_t>((255 - n + seed) % 256));
  }
  return record;
}

struct Picture {
  std::string archive;
  std::string name;  // the picture file the program writes
  TlbSet set;
  PictureGrid grid{0, 0};
  std::vector<Colour> palette;  // the 256 colours the picture should show

  Colour ColourAt(int x, int y) const {
    return palette[grid.pixels[static_cast<std::size_t>(y) * grid.width + x]];
  }
};

// The images of a set, each with its own pattern; transparent formats may
// hold index 255 (stored as "not there", so shown transparent all the same).
struct Image {
  int width, height;
  std::uint8_t format;
  std::int16_t dx = 0, dy = 0;
};

std::vector<std::uint8_t> PixelsOf(const Image& image, int n) {
  const bool transparent = image.format != kTlbOpaquePlanar && image.format != kTlbPackedRows;
  return PatternPixels(image.width, image.height, n + 3, transparent || n % 2 == 1);
}

Picture Make(const std::string& archive, const std::string& name, const std::vector<Image>& images,
             int grid_width, int grid_height, bool record = true) {
  Picture picture;
  picture.archive = archive;
  picture.name = name;
  for (std::size_t n = 0; n < images.size(); ++n) {
    const Image& image = images[n];
    picture.set.images.push_back(MakeTlbImage(image.format, PixelsOf(image, static_cast<int>(n)),
                                              image.width, image.height, image.dx, image.dy));
  }
  if (record) picture.set.palette = FullRecord(static_cast<int>(archive.size()));
  picture.grid = PictureGrid(grid_width, grid_height, 0);
  for (int n = 0; n < 256; ++n) {
    const std::uint8_t* base = record ? picture.set.palette->colours.data() : kBuiltInPalette;
    picture.palette.push_back({base[3 * n], base[3 * n + 1], base[3 * n + 2]});
  }
  const std::uint8_t last = images.back().format;
  if (last != kTlbOpaquePlanar && last != kTlbPackedRows) picture.palette[255] = kTransparentColour;
  return picture;
}

void Paint(Picture& picture, std::size_t n, int x, int y, const std::vector<Image>& images) {
  picture.grid.Paint(x, y, images[n].width, images[n].height, PixelsOf(images[n], static_cast<int>(n)));
}

// The picture places of a sheet's cells, band by band under the blank row:
// ten a band from x 1, 30 apart, the bands 30 rows apart.
std::vector<std::pair<int, int>> SheetCells(std::size_t count) {
  std::vector<std::pair<int, int>> cells;
  for (int y : {1, 31, 61, 91, 121, 151, 181}) {
    for (int x : {1, 31, 61, 91, 121, 151, 181, 211, 241, 271}) cells.push_back({x, y});
  }
  cells.resize(count);
  return cells;
}

std::vector<Image> Repeat(int count, Image image, bool mixed = false) {
  constexpr std::uint8_t kFormats[] = {kTlbOpaquePlanar, kTlbLayeredPlanar, kTlbPackedRows,
                                       kTlbTransparentPlanar, kTlbSparseRuns};
  std::vector<Image> images(static_cast<std::size_t>(count), image);
  if (mixed) {
    for (int n = 0; n < count; ++n) images[static_cast<std::size_t>(n)].format = kFormats[n % 5];
  }
  return images;
}

std::vector<Picture> Pictures() {
  std::vector<Picture> all;

  // Pictures of their own size.
  for (const auto& [archive, name, image] : std::vector<std::tuple<std::string, std::string, Image>>{
           {"own4.tlb", "own40001.pcx", {4, 9, kTlbPackedRows}},
           {"own36.tlb", "own36001.pcx", {36, 37, kTlbTransparentPlanar}},
           {"wide.tlb", "wide0001.pcx", {1020, 3, kTlbOpaquePlanar}},
           {"tall.tlb", "tall0001.pcx", {8, 700, kTlbSparseRuns}},
           {"layered.tlb", "layered1.pcx", {12, 5, kTlbLayeredPlanar}},
       }) {
    const std::vector<Image> images = {image};
    Picture picture = Make(archive, name, images, image.width, image.height);
    Paint(picture, 0, 0, 0, images);
    all.push_back(picture);
  }
  {
    // No palette record: the built-in palette.
    const std::vector<Image> images = {{16, 6, kTlbTransparentPlanar}};
    Picture picture = Make("plain.tlb", "plain001.pcx", images, 16, 6, false);
    Paint(picture, 0, 0, 0, images);
    all.push_back(picture);
  }

  {
    // Sheet: ten cells of 30 a band, one blank row above.
    const std::vector<Image> images = Repeat(12, {28, 24, kTlbPackedRows}, true);
    Picture picture = Make("alw1.tlb", "alw10001.pcx", images, 320, 200);
    const auto cells = SheetCells(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) Paint(picture, i, cells[i].first, cells[i].second, images);
    all.push_back(picture);
  }
  {
    // A sheet of seven bands is taller than the screen: 1 + 204 rows.
    const std::vector<Image> images = Repeat(61, {8, 24, kTlbSparseRuns});
    Picture picture = Make("alwtall.tlb", "alwta001.pcx", images, 320, 205);
    const auto cells = SheetCells(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) Paint(picture, i, cells[i].first, cells[i].second, images);
    all.push_back(picture);
  }
  {
    // Split sheet: a left block of 5 x 4 cells, then a right block; 10 blank rows above.
    const std::vector<Image> images = Repeat(25, {20, 20, kTlbSparseRuns}, true);
    Picture picture = Make("wil1.tlb", "wil10001.pcx", images, 320, 200);
    std::size_t i = 0;
    for (int y : {10, 40, 70, 100}) {
      for (int x : {10, 40, 70, 100, 130}) Paint(picture, i++, x, y, images);
    }
    for (int x : {166, 196, 226, 256, 286}) Paint(picture, i++, x, 10, images);
    all.push_back(picture);
  }
  {
    // A wall of ten pieces in two rows of five, one blank row above.
    const std::vector<Image> images = Repeat(10, {56, 40, kTlbOpaquePlanar});
    Picture picture = Make("8x8a.tlb", "8x8a0001.pcx", images, 320, 200);
    std::size_t k = 0;
    for (int y : {1, 61}) {
      for (int x : {1, 66, 131, 196, 261}) Paint(picture, k++, x, y, images);
    }
    all.push_back(picture);
  }
  {
    // Three sprite views on a canvas with three frames of the transparent colour.
    const std::vector<Image> images = Repeat(3, {40, 40, kTlbLayeredPlanar, 2, 2});
    Picture picture = Make("spr1.tlb", "spr10001.pcx", images, 320, 200);
    picture.grid.Fill(16, 16, 87, 95, 255);
    picture.grid.Fill(120, 24, 175, 76, 255);
    picture.grid.Fill(224, 34, 263, 68, 255);
    // The reference points at (8, 8), (104, 8) and (200, 8), 2 right of and below each top-left.
    Paint(picture, 0, 6, 6, images);
    Paint(picture, 1, 102, 6, images);
    Paint(picture, 2, 198, 6, images);
    all.push_back(picture);
  }
  {
    // A pair: 22 rows and 8 columns of margin, the second image 8 right of the first.
    const std::vector<Image> images = {{40, 40, kTlbPackedRows}, {32, 44, kTlbTransparentPlanar}};
    Picture picture = Make("cbo1.tlb", "cbo10001.pcx", images, 320, 200);
    Paint(picture, 0, 8, 22, images);
    Paint(picture, 1, 56, 22, images);
    all.push_back(picture);
  }
  {
    // A pair whose first image is small: 84 rows and 160 columns of margin.
    const std::vector<Image> images = {{16, 16, kTlbOpaquePlanar}, {16, 20, kTlbPackedRows}};
    Picture picture = Make("cpi1.tlb", "cpi10001.pcx", images, 320, 200);
    Paint(picture, 0, 160, 84, images);
    Paint(picture, 1, 184, 84, images);
    all.push_back(picture);
  }
  {
    // Window: the reference point at (16, 16) of a window of colour 255 up to x, y 103.
    const std::vector<Image> images = {{40, 30, kTlbSparseRuns, -5, -7}};
    Picture picture = Make("bac1.tlb", "bac10001.pcx", images, 320, 200);
    picture.grid.Fill(16, 16, 103, 103, 255);
    Paint(picture, 0, 21, 23, images);
    all.push_back(picture);
  }
  {
    // Centred, one blank row above.
    const std::vector<Image> images = {{100, 50, kTlbPackedRows}};
    Picture picture = Make("gen1.tlb", "gen10001.pcx", images, 320, 200);
    Paint(picture, 0, 110, 1, images);
    all.push_back(picture);
  }
  {
    // Centred but wider and taller than the screen: the picture is the image's size.
    const std::vector<Image> images = {{400, 260, kTlbPackedRows}};
    Picture picture = Make("big1.tlb", "big10001.pcx", images, 400, 260);
    Paint(picture, 0, 0, 0, images);
    all.push_back(picture);
  }
  return all;
}

// A P6 image as a reader wrote it.
struct Ppm {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  std::string pixels;  // 3 bytes a pixel
};

Ppm ReadPpm(const std::string& path) {
  Ppm ppm;
  const std::string bytes = ReadWholeFile(path);
  std::istringstream header(bytes);
  std::string magic;
  int maxval = 0;
  header >> magic >> ppm.width >> ppm.height >> maxval;
  if (!header || magic != "P6" || maxval != 255) {
    ppm.error = "not an 8-bit P6 image (" + magic + ", maxval " + std::to_string(maxval) + ")";
    return ppm;
  }
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  ppm.pixels = bytes.substr(start);
  if (ppm.pixels.size() != 3u * ppm.width * ppm.height) {
    ppm.error = "pixel data of " + std::to_string(ppm.pixels.size()) + " bytes";
    return ppm;
  }
  ppm.ok = true;
  return ppm;
}

// "" when the reader's image is the expected picture, else the first difference.
std::string Compare(const Ppm& ppm, const Picture& picture) {
  if (!ppm.ok) return ppm.error;
  if (ppm.width != picture.grid.width || ppm.height != picture.grid.height) {
    return "shown at " + std::to_string(ppm.width) + " x " + std::to_string(ppm.height) + ", not " +
           std::to_string(picture.grid.width) + " x " + std::to_string(picture.grid.height);
  }
  for (int y = 0; y < ppm.height; ++y) {
    for (int x = 0; x < ppm.width; ++x) {
      const Colour want = picture.ColourAt(x, y);
      const std::size_t at = 3 * (static_cast<std::size_t>(y) * ppm.width + x);
      const Colour got = {static_cast<std::uint8_t>(ppm.pixels[at]), static_cast<std::uint8_t>(ppm.pixels[at + 1]),
                          static_cast<std::uint8_t>(ppm.pixels[at + 2])};
      if (got != want) {
        const int index = picture.grid.pixels[static_cast<std::size_t>(y) * picture.grid.width + x];
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got[0]) +
               " " + std::to_string(got[1]) + " " + std::to_string(got[2]) + ", not index " +
               std::to_string(index) + "'s " + std::to_string(want[0]) + " " + std::to_string(want[1]) +
               " " + std::to_string(want[2]);
      }
    }
  }
  return "";
}

// The size a picture's header declares.
std::pair<int, int> DeclaredSize(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  if (bytes.size() < 12) return {0, 0};
  const auto word = [&](std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  return {word(8) - word(4) + 1, word(10) - word(6) + 1};
}

class ReaderInterop : public ::testing::Test {
 protected:
  // The program converts every archive once, in one command-line run each.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    pictures_ = new std::vector<Picture>(Pictures());
    std::string command = "cd '" + dir_->path() + "' && '" NEVRATH_BINARY "'";
    for (const Picture& picture : *pictures_) {
      dir_->Write(picture.archive, BuildSingleSetTlb(picture.set));
      command += " " + picture.archive;
    }
    command += " </dev/null >nevrath.out 2>&1";
    status_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() {
    delete pictures_;
    delete dir_;
  }

  void SetUp() override {
    ASSERT_EQ(status_, 0) << ReadWholeFile(dir_->File("nevrath.out"));
  }

  // Runs a reader on every picture (command: the reader with %in and %out)
  // and compares what it shows with what the archive holds.
  void CheckEveryPicture(const std::string& reader, const std::string& command) {
    for (const Picture& picture : *pictures_) {
      SCOPED_TRACE(reader + " on " + picture.name + " from " + picture.archive);
      const std::string in = dir_->File(picture.name);
      ASSERT_TRUE(dir_->Exists(picture.name)) << "the program wrote no " << picture.name;
      const std::pair<int, int> declared = DeclaredSize(in);
      EXPECT_EQ(declared, std::make_pair(picture.grid.width, picture.grid.height)) << "declared size";
      const std::string out = in + "." + reader + ".ppm";
      std::string line = command;
      line.replace(line.find("%in"), 3, "'" + in + "'");
      line.replace(line.find("%out"), 4, "'" + out + "'");
      line += " 2>'" + out + ".err'";
      ASSERT_EQ(std::system(line.c_str()), 0) << ReadWholeFile(out + ".err");
      EXPECT_EQ(Compare(ReadPpm(out), picture), "");
    }
  }

  static TempDir* dir_;
  static std::vector<Picture>* pictures_;
  static int status_;
};

TempDir* ReaderInterop::dir_ = nullptr;
std::vector<Picture>* ReaderInterop::pictures_ = nullptr;
int ReaderInterop::status_ = -1;

}  // namespace

TEST_F(ReaderInterop, NetpbmShowsEveryPictureAsTheArchiveHoldsIt) {
  if (!Executable("/usr/bin/pcxtoppm")) GTEST_SKIP() << "pcxtoppm (netpbm) is not installed";
  CheckEveryPicture("netpbm", "/usr/bin/pcxtoppm %in > %out");
}

TEST_F(ReaderInterop, ImageMagickShowsEveryPictureAsTheArchiveHoldsIt) {
  if (!Executable("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  CheckEveryPicture("imagemagick", "MAGICK_THREAD_LIMIT=1 /usr/bin/convert %in -depth 8 ppm:%out");
}
