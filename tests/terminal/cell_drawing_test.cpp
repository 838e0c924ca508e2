// How the terminal draws what the screen model holds: the sixteen colours
// as fixed entries of the 256-colour cube, and the block and shade
// characters in a solid form for every locale and terminal.
#include <gtest/gtest.h>

#include "terminal/block_glyphs.h"
#include "terminal/screen_colours.h"

namespace {

TEST(ScreenColours, EachTextColourIsTheClosestEntryOfTheColourCube) {
  // black, blue, green, cyan, red, magenta, brown, light grey, dark grey,
  // light blue, light green, light cyan, light red, light magenta, yellow, white
  const int expected[kTextColours] = {16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};
  for (int colour = 0; colour < kTextColours; ++colour) {
    EXPECT_EQ(CubeEntryFor(colour), expected[colour]) << "colour " << colour;
  }
  EXPECT_EQ(TextModeRgb(6), (Rgb{170, 85, 0})) << "brown";
  EXPECT_EQ(CubeEntryRgb(130), (Rgb{175, 95, 0}));
  EXPECT_EQ(CubeEntryRgb(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(CubeEntryRgb(231), (Rgb{255, 255, 255}));
  // Every entry chosen is at least as close as each of its neighbours on
  // the cube.
  for (int colour = 0; colour < kTextColours; ++colour) {
    const Rgb want = TextModeRgb(colour);
    const auto distance = [&](int entry) {
      const Rgb got = CubeEntryRgb(entry);
      return (got.red - want.red) * (got.red - want.red) + (got.green - want.green) * (got.green - want.green) +
             (got.blue - want.blue) * (got.blue - want.blue);
    };
    const int chosen = CubeEntryFor(colour);
    for (int entry = 16; entry <= 231; ++entry) EXPECT_LE(distance(chosen), distance(entry)) << colour;
  }
}

TEST(BlockGlyphs, BlocksAreSolidInEveryLocaleAndShadesFallBackToTheTerminalsOwn) {
  const BlockMeans utf8{true, true, true};
  const BlockMeans plain_with_both{false, true, true};  // LANG=C in xterm-like terminals
  const BlockMeans plain_checker_only{false, false, true};
  const BlockMeans plain_none{false, false, false};
  using D = BlockDrawing;
  const struct {
    char32_t c;
    D utf8, plain_with_both, plain_checker_only, plain_none;
    const char* what;
  } cases[] = {
      {U'\u2588', D::ReversedBlank, D::ReversedBlank, D::ReversedBlank, D::ReversedBlank, "full block"},
      {U'\u2584', D::Glyph, D::ReversedBlank, D::ReversedBlank, D::ReversedBlank, "lower half"},
      {U'\u2580', D::Glyph, D::ReversedBlank, D::ReversedBlank, D::ReversedBlank, "upper half"},
      {U'\u258C', D::Glyph, D::ReversedBlank, D::ReversedBlank, D::ReversedBlank, "left half"},
      {U'\u2590', D::Glyph, D::ReversedBlank, D::ReversedBlank, D::ReversedBlank, "right half"},
      {U'\u25A0', D::Glyph, D::ReversedBlank, D::ReversedBlank, D::ReversedBlank, "small square"},
      {U'\u2591', D::Glyph, D::Board, D::CheckerBoard, D::Blank, "light shade"},
      {U'\u2592', D::Glyph, D::CheckerBoard, D::CheckerBoard, D::Blank, "medium shade"},
      {U'\u2593', D::Glyph, D::CheckerBoard, D::CheckerBoard, D::ReversedBlank, "dark shade"},
      {U'\u2550', D::NotABlock, D::NotABlock, D::NotABlock, D::NotABlock, "a frame line"},
      {U'A', D::NotABlock, D::NotABlock, D::NotABlock, D::NotABlock, "a letter"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DrawBlockAs(c.c, utf8), c.utf8) << c.what;
    EXPECT_EQ(DrawBlockAs(c.c, plain_with_both), c.plain_with_both) << c.what;
    EXPECT_EQ(DrawBlockAs(c.c, plain_checker_only), c.plain_checker_only) << c.what;
    EXPECT_EQ(DrawBlockAs(c.c, plain_none), c.plain_none) << c.what;
  }
}

}  // namespace
