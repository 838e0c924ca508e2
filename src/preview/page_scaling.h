#pragma once
#include <cstdint>
#include <vector>

#include "output/picture_writer.h"

// A finished page read back and scaled down for looking at: the pictures
// drawn in the terminal and the thumbnails of the contact sheet. Each pixel
// of the result is the average of the picture's pixels it covers (a box
// filter), in RGBA: a transparent pixel (entry 255 of a transparent page)
// counts as no colour, and lowers the alpha of the pixels it falls in.

// The height a picture is shown at, in square pixels: the 320 x 200 screen
// pages were made for a 4:3 screen, so they are shown 240 high; every other
// picture as it is.
std::int32_t ShownHeight(std::int32_t width, std::int32_t height);

struct ScaledPage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint8_t> Rgba;  // Width x Height x 4, rows top to bottom
};

// With PicturePlan made for the page, reads the page's palette and rows and
// scales the picture to width x height (each at least 1 and at most the
// picture's own); the archive is open again afterwards, as a writer leaves
// it. A failed read ends in the error report.
ScaledPage ReadScaledPage(const FinishedPage& page, std::int32_t width, std::int32_t height);
