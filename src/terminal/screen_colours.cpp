#include "terminal/screen_colours.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Blue is colour 1 and brown (a dark yellow with half its green) colour 6.
constexpr Rgb kTextModePalette[kTextColours] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},   {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// The six levels of each of the cube's axes.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr int kFirstCubeEntry = 16;

// The cube's axes are independent, so the closest entry takes the closest
// level on each.
int NearestLevel(int value) {
  int best = 0;
  for (int level = 1; level < 6; ++level) {
    if (std::abs(kCubeLevels[level] - value) < std::abs(kCubeLevels[best] - value)) best = level;
  }
  return best;
}

}  // namespace

Rgb TextModeRgb(int colour) { return kTextModePalette[colour & (kTextColours - 1)]; }

int CubeEntryFor(int colour) {
  const Rgb rgb = TextModeRgb(colour);
  return kFirstCubeEntry + 36 * NearestLevel(rgb.red) + 6 * NearestLevel(rgb.green) + NearestLevel(rgb.blue);
}

Rgb CubeEntryRgb(int entry) {
  const int index = std::clamp(entry, kFirstCubeEntry, kFirstCubeEntry + 215) - kFirstCubeEntry;
  return Rgb{kCubeLevels[index / 36], kCubeLevels[index / 6 % 6], kCubeLevels[index % 6]};
}
