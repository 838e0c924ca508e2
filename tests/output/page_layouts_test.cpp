#include <gtest/gtest.h>

#include "output/built_in_palette.h"
#include "support/conversion_fixture.h"
#include "support/pcx_reader.h"
#include "support/tlb_builder.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

struct Shape {
  int width, height;
  std::int16_t dx = 0, dy = 0;
};

// An archive of images shaped as given, image n painted with PatternPixels(seed n + 1).
TlbSet SetOf(const std::vector<Shape>& shapes, std::uint8_t format = kTlbPackedRows, int seed = 0) {
  TlbSet set;
  for (std::size_t n = 0; n < shapes.size(); ++n) {
    const Shape& s = shapes[n];
    set.images.push_back(MakeTlbImage(format, PatternPixels(s.width, s.height, seed + int(n) + 1),
                                      s.width, s.height, s.dx, s.dy));
  }
  return set;
}

std::vector<Shape> Repeat(int count, Shape shape) { return std::vector<Shape>(count, shape); }

Pixels ImagePixels(const Shape& s, int n, int seed = 0) {
  return PatternPixels(s.width, s.height, seed + n + 1);
}

// A place in the picture: the top-left pixel of an image.
struct Place {
  int x, y;
};

// A sheet's cells in the picture, band by band under the blank row: ten
// cells a band from x 1, 30 apart, the bands 30 rows apart.
std::vector<Place> SheetCells(int count) {
  const int columns[] = {1, 31, 61, 91, 121, 151, 181, 211, 241, 271};
  const int bands[] = {1, 31, 61, 91, 121, 151, 181};
  std::vector<Place> cells;
  for (int y : bands) {
    for (int x : columns) cells.push_back({x, y});
  }
  cells.resize(static_cast<std::size_t>(count));
  return cells;
}

// A split sheet's cells under its 10 blank rows: the left block of five
// columns and four bands first, then the right block from its top band down.
std::vector<Place> SplitSheetCells(int count) {
  const int left[] = {10, 40, 70, 100, 130};
  const int right[] = {166, 196, 226, 256, 286};
  const int bands[] = {10, 40, 70, 100, 130};
  std::vector<Place> cells;
  for (int band = 0; band < 4; ++band) {
    for (int x : left) cells.push_back({x, bands[band]});
  }
  for (int y : bands) {
    for (int x : right) cells.push_back({x, y});
  }
  cells.resize(static_cast<std::size_t>(count));
  return cells;
}

PcxPicture Convert(const TempDir& dir, const std::string& name, const TlbSet& set,
                   const std::string& picture) {
  dir.Write(name, BuildSingleSetTlb(set));
  const ScenarioResult run = ConvertInScenario(dir, name);
  EXPECT_TRUE(run.returned) << run.Dump();
  return ReadPcxFile(dir.File(picture));
}

}  // namespace

TEST(SheetLayout, TenImagesFillOneBandUnderOneBlankRow) {
  TempDir dir;
  const Shape cell{28, 24};
  const PcxPicture picture = Convert(dir, "alw1.tlb", SetOf(Repeat(10, cell)), "alw10001.pcx");
  EXPECT_EQ(PicturesIn(dir), std::vector<std::string>{"alw10001.pcx"});
  PictureGrid grid(320, 200);
  const std::vector<Place> cells = SheetCells(10);
  for (int i = 0; i < 10; ++i) grid.Paint(cells[i].x, cells[i].y, cell.width, cell.height, ImagePixels(cell, i));
  EXPECT_EQ(DiffPicture(picture, grid), "");
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(HexBytes(picture.encoded_rows[0]), "FF 00 FF 00 FF 00 FF 00 FF 00 C5 00");
  EXPECT_EQ(HexBytes(picture.encoded_rows[199]), "FF 00 FF 00 FF 00 FF 00 FF 00 C5 00");
  EXPECT_EQ(picture.bytes_per_line, 320);
}

TEST(SheetLayout, SevenImagesLeaveTheLastCellsBlackAndElevenStartABand) {
  TempDir dir;
  const Shape cell{20, 10};
  const PcxPicture seven = Convert(dir, "top7.tlb", SetOf(Repeat(7, cell)), "top70001.pcx");
  const std::vector<Place> cells = SheetCells(11);
  PictureGrid grid(320, 200);
  for (int i = 0; i < 7; ++i) grid.Paint(cells[i].x, cells[i].y, cell.width, cell.height, ImagePixels(cell, i));
  EXPECT_EQ(DiffPicture(seven, grid), "");

  // Image 11 opens the second band, at x 1 of row 31.
  const PcxPicture eleven = Convert(dir, "com11.tlb", SetOf(Repeat(11, cell)), "com11001.pcx");
  PictureGrid grid11(320, 200);
  for (int i = 0; i < 11; ++i) grid11.Paint(cells[i].x, cells[i].y, cell.width, cell.height, ImagePixels(cell, i));
  EXPECT_EQ(DiffPicture(eleven, grid11), "");
}

TEST(SheetLayout, LaterSetsOfAnArchiveAreComposedOnTheSameCanvas) {
  TempDir dir;
  const Shape cell{24, 24};
  std::vector<TlbSet> sets = {SetOf(Repeat(10, cell), kTlbPackedRows, 0),
                              SetOf(Repeat(7, cell), kTlbPackedRows, 50)};
  dir.Write("dun2.tlb", BuildMultiSetTlb(sets, false));
  const ScenarioResult run = ConvertInScenario(dir, "dun2.tlb");
  ASSERT_TRUE(run.returned) << run.Dump();
  // Pictures are numbered on from one set to the next.
  ASSERT_EQ(PicturesIn(dir), (std::vector<std::string>{"dun20001.pcx", "dun20002.pcx"}));
  PictureGrid grid(320, 200);
  const std::vector<Place> cells = SheetCells(10);
  for (int i = 0; i < 10; ++i) grid.Paint(cells[i].x, cells[i].y, 24, 24, ImagePixels(cell, i, i < 7 ? 50 : 0));
  EXPECT_EQ(DiffPicture(ReadPcxFile(dir.File("dun20002.pcx")), grid), "");
  EXPECT_TRUE(WorkFilesIn(dir).size() <= 2u);
}

TEST(SheetLayout, MoreThanSixtyImagesDeclareTheRealHeight) {
  TempDir dir;
  const Shape cell{8, 24};
  const PcxPicture picture = Convert(dir, "alwbig.tlb", SetOf(Repeat(65, cell)), "alwbig01.pcx");
  // 7 bands: 204 page rows under the blank row.
  PictureGrid grid(320, 205);
  const std::vector<Place> cells = SheetCells(65);
  for (int i = 0; i < 65; ++i) grid.Paint(cells[i].x, cells[i].y, cell.width, cell.height, ImagePixels(cell, i));
  EXPECT_EQ(DiffPicture(picture, grid), "");
  EXPECT_EQ(picture.v_screen, 205);
}

TEST(SplitSheetLayout, TwoBlocksOfFiveColumns) {
  TempDir dir;
  const Shape cell{20, 20};
  for (int count : {12, 25, 41}) {
    const std::string name = "wil" + std::to_string(count) + ".tlb";
    const PcxPicture picture =
        Convert(dir, name, SetOf(Repeat(count, cell)), "wil" + std::to_string(count) + "001.pcx");
    PictureGrid grid(320, 200);
    const std::vector<Place> cells = SplitSheetCells(count);
    for (int i = 0; i < count; ++i) grid.Paint(cells[i].x, cells[i].y, cell.width, cell.height, ImagePixels(cell, i));
    EXPECT_EQ(DiffPicture(picture, grid), "") << count;
  }
  // Spot checks of the worked positions: image 21 at (166, 0), 25 at (286, 0), 41 at (166, 120).
  const PcxPicture picture = ReadPcxFile(dir.File("wil41001.pcx"));
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.Pixel(166, 10), ImagePixels(cell, 20)[0]);
  EXPECT_EQ(picture.Pixel(286, 10), ImagePixels(cell, 24)[0]);
  EXPECT_EQ(picture.Pixel(166, 130), ImagePixels(cell, 40)[0]);
}

TEST(WallLayout, TenNineAndShortWalls) {
  TempDir dir;
  // Wall 1: second piece not higher, so 10 pieces. Wall 2: second higher, 9 pieces.
  // Wall 3: the set ends after 3 pieces.
  std::vector<Shape> shapes = Repeat(10, Shape{60, 40});
  shapes.push_back(Shape{60, 30});
  shapes.push_back(Shape{60, 50});
  for (int n = 0; n < 7; ++n) shapes.push_back(Shape{60, 50});
  shapes.push_back(Shape{60, 20});
  shapes.push_back(Shape{60, 20});
  shapes.push_back(Shape{60, 33});
  ASSERT_EQ(shapes.size(), 22u);
  dir.Write("8x8a.tlb", BuildSingleSetTlb(SetOf(shapes)));
  const ScenarioResult run = ConvertInScenario(dir, "8x8a.tlb");
  ASSERT_TRUE(run.returned) << run.Dump();
  ASSERT_EQ(PicturesIn(dir),
            (std::vector<std::string>{"8x8a0001.pcx", "8x8a0002.pcx", "8x8a0003.pcx"}));
  // Pieces 1 to 5 at x 1, 66, 131, 196 and 261 under the blank row, pieces
  // 6 to 10 at the same x 60 rows lower.
  const Place pieces[] = {{1, 1},  {66, 1},  {131, 1},  {196, 1},  {261, 1},
                          {1, 61}, {66, 61}, {131, 61}, {196, 61}, {261, 61}};
  const int first_of_wall[] = {0, 10, 19, 22};
  // Each page is its last piece's height (40, 50 and 33) plus 60 rows.
  const int page_rows[] = {100, 110, 93};
  for (int wall = 0; wall < 3; ++wall) {
    PictureGrid grid(320, 200);
    for (int n = first_of_wall[wall]; n < first_of_wall[wall + 1]; ++n) {
      const Place& at = pieces[n - first_of_wall[wall]];
      const Pixels pixels = ImagePixels(shapes[n], n);
      if (at.x == 261) {
        // The fifth column's 60-pixel rows run one pixel past the edge: that
        // pixel goes on at x 0 of the next row.
        Pixels inside, beyond;
        for (int y = 0; y < shapes[n].height; ++y) {
          inside.insert(inside.end(), pixels.begin() + 60 * y, pixels.begin() + 60 * y + 59);
          beyond.push_back(pixels[60 * y + 59]);
        }
        grid.Paint(261, at.y, 59, shapes[n].height, inside);
        grid.Paint(0, at.y + 1, 1, shapes[n].height, beyond);
      } else {
        grid.Paint(at.x, at.y, shapes[n].width, shapes[n].height, pixels);
      }
    }
    // Blank below the page.
    for (int y = 1 + page_rows[wall]; y < 200; ++y) grid.Fill(0, y, 319, y, 0);
    EXPECT_EQ(DiffPicture(ReadPcxFile(dir.File("8x8a000" + std::to_string(wall + 1) + ".pcx")), grid),
              "")
        << "wall " << wall + 1;
  }
}

TEST(SpriteLayout, ThreeViewsOnFramesOfTheTransparentColour) {
  TempDir dir;
  const std::vector<Shape> shapes = {{40, 50, 4, 2}, {32, 30, -3, 0}, {20, 20, 0, -5}};
  dir.Write("spr1.tlb", BuildSingleSetTlb(SetOf(shapes, kTlbOpaquePlanar)));
  const ScenarioResult run = ConvertInScenario(dir, "spr1.tlb");
  ASSERT_TRUE(run.returned) << run.Dump();
  ASSERT_EQ(PicturesIn(dir), std::vector<std::string>{"spr10001.pcx"});
  PictureGrid grid(320, 200);
  grid.Fill(16, 16, 87, 95, 255);
  grid.Fill(120, 24, 175, 76, 255);
  grid.Fill(224, 34, 263, 68, 255);
  // Each view's reference point at (8, 8), (104, 8) and (200, 8).
  const Place views[] = {{4, 6}, {107, 8}, {200, 13}};
  for (int n = 0; n < 3; ++n) {
    grid.Paint(views[n].x, views[n].y, shapes[n].width, shapes[n].height, ImagePixels(shapes[n], n));
  }
  EXPECT_EQ(DiffPicture(ReadPcxFile(dir.File("spr10001.pcx")), grid), "");
}

TEST(PairLayout, PairsSideBySideAndTheOddLastImageIsNeverWritten) {
  TempDir dir;
  const std::vector<Shape> shapes = {{16, 16}, {24, 20}, {48, 40}, {40, 48},
                                     {28, 24}, {20, 30}, {8, 8}};
  dir.Write("cbo7.tlb", BuildSingleSetTlb(SetOf(shapes)));
  const ScenarioResult run = ConvertInScenario(dir, "cbo7.tlb");
  ASSERT_TRUE(run.returned) << run.Dump();
  ASSERT_EQ(PicturesIn(dir),
            (std::vector<std::string>{"cbo70001.pcx", "cbo70002.pcx", "cbo70003.pcx"}));
  // The first image at column 160 when it is at most 24 wide, else at 8; at
  // row 84 when it is at most 24 high, else at 22. The second begins 8
  // pixels right of the first; both fit the 104 x 48 canvas.
  const struct {
    Place first, second;
  } places[] = {{{160, 84}, {184, 84}}, {{8, 22}, {64, 22}}, {{8, 84}, {44, 84}}};
  for (int pair = 0; pair < 3; ++pair) {
    const Shape& a = shapes[2 * pair];
    const Shape& b = shapes[2 * pair + 1];
    PictureGrid grid(320, 200);
    grid.Paint(places[pair].first.x, places[pair].first.y, a.width, a.height, ImagePixels(a, 2 * pair));
    grid.Paint(places[pair].second.x, places[pair].second.y, b.width, b.height, ImagePixels(b, 2 * pair + 1));
    EXPECT_EQ(DiffPicture(ReadPcxFile(dir.File("cbo7000" + std::to_string(pair + 1) + ".pcx")), grid),
              "")
        << "pair " << pair + 1;
  }
}

TEST(WindowLayout, WindowRowsAroundTheImage) {
  TempDir dir;
  const Shape shape{20, 40, -4, -6};
  const PcxPicture picture = Convert(dir, "bac1.tlb", SetOf({shape}, kTlbSparseRuns), "bac10001.pcx");
  PictureGrid grid(320, 200);
  grid.Fill(16, 16, 103, 103, 255);
  grid.Paint(20, 22, shape.width, shape.height, ImagePixels(shape, 0));
  EXPECT_EQ(DiffPicture(picture, grid), "");
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(HexBytes(picture.encoded_rows[16]), "D0 00 FF FF D9 FF FF 00 FF 00 FF 00 DB 00");
  EXPECT_EQ(HexBytes(picture.encoded_rows[15]), "FF 00 FF 00 FF 00 FF 00 FF 00 C5 00");

  // dx = 20: the rows begin at x 0, with no margin and no window colour on the left.
  const Shape left{24, 10, 20, 0};
  const PcxPicture flush = Convert(dir, "pic1.tlb", SetOf({left}, kTlbSparseRuns), "pic10001.pcx");
  PictureGrid grid2(320, 200);
  grid2.Fill(16, 16, 103, 103, 255);
  grid2.Fill(0, 16, 23, 25, 0);
  grid2.Paint(0, 16, left.width, left.height, ImagePixels(left, 0));
  EXPECT_EQ(DiffPicture(flush, grid2), "");
}

TEST(CentredLayout, CentredImagesAndImagesLargerThanTheScreen) {
  TempDir dir;
  const Shape narrow{100, 30};
  PictureGrid grid(320, 200);
  grid.Paint(110, 1, narrow.width, narrow.height, ImagePixels(narrow, 0));
  EXPECT_EQ(DiffPicture(Convert(dir, "gen1.tlb", SetOf({narrow}), "gen10001.pcx"), grid), "");

  // 300 rows: no top row and no bottom rows; the header declares 300.
  const Shape tall{40, 300};
  PictureGrid tall_grid(320, 300);
  tall_grid.Paint(140, 0, tall.width, tall.height, ImagePixels(tall, 0));
  EXPECT_EQ(DiffPicture(Convert(dir, "big1.tlb", SetOf({tall}), "big10001.pcx"), tall_grid), "");

  // Wider than the screen: rows of the image's width, nothing lost.
  const Shape wide{400, 10};
  PictureGrid wide_grid(400, 200);
  wide_grid.Paint(0, 1, wide.width, wide.height, ImagePixels(wide, 0));
  EXPECT_EQ(DiffPicture(Convert(dir, "big2.tlb", SetOf({wide}), "big20001.pcx"), wide_grid), "");
}

TEST(OwnSizeLayout, EachImageInItsOwnSizeWithTheBuiltInPalette) {
  TempDir dir;
  const std::vector<Shape> shapes = {{36, 37}, {4, 1}, {1020, 2}};
  dir.Write("misc.tlb", BuildSingleSetTlb(SetOf(shapes)));
  const ScenarioResult run = ConvertInScenario(dir, "misc.tlb");
  ASSERT_TRUE(run.returned) << run.Dump();
  ASSERT_EQ(PicturesIn(dir),
            (std::vector<std::string>{"misc0001.pcx", "misc0002.pcx", "misc0003.pcx"}));
  for (int n = 0; n < 3; ++n) {
    const PcxPicture picture = ReadPcxFile(dir.File("misc000" + std::to_string(n + 1) + ".pcx"));
    PictureGrid grid(shapes[n].width, shapes[n].height);
    grid.Paint(0, 0, shapes[n].width, shapes[n].height, ImagePixels(shapes[n], n));
    EXPECT_EQ(DiffPicture(picture, grid), "") << n;
    // Format 18 is opaque: exactly the built-in palette, entry 255 included.
    EXPECT_EQ(std::string(picture.palette.begin(), picture.palette.end()),
              std::string(reinterpret_cast<const char*>(kBuiltInPalette), 768));
    EXPECT_EQ(picture.h_dpi, shapes[n].width);
    EXPECT_EQ(picture.palette_info, 0);
    EXPECT_EQ(picture.ega_palette[0], '0');
  }
  EXPECT_TRUE(WorkFilesIn(dir).size() <= 2u);
}
