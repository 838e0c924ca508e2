// How the terminal draws what the screen model holds: the sixteen colours
// as fixed entries of the 256-colour cube.
#include <gtest/gtest.h>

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

}  // namespace
