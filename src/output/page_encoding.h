#pragma once
#include <cstdint>

#include "output/page_layouts.h"

// How a finished page or single image is laid out in its picture: filler
// rows above and below, margins left and right of every image row. Margins
// and filler rows are generated as runs, never stored.
struct PicturePlanRecord {
  Layout PageLayout = Layout::OwnSize;
  std::int32_t ImageWidth = 0;   // pixels of each row taken from the PixelFile
  std::int32_t ImageRows = 0;    // rows taken from the PixelFile
  std::int32_t TopBlank = 0;
  std::int32_t TopWindow = 0;
  std::int32_t LeftZero = 0;
  std::int32_t LeftWindow = 0;
  std::int32_t RightWindow = 0;
  std::int32_t RightZero = 0;
  std::int32_t BottomWindow = 0;
  std::int32_t BottomBlank = 0;
  std::int32_t Width = 0;   // declared by the header
  std::int32_t Height = 0;  // declared by the header
  bool operator==(const PicturePlanRecord&) const = default;
};
extern PicturePlanRecord PicturePlan;

// What becomes of a planned picture.
enum class PlannedPicture {
  Planned,
  NoPixels,   // a picture of its own size with no pixels: there is none to write
  BeyondPcx,  // wider or taller than 65535, which a PCX header cannot declare (a PNG can)
};

// Plans the picture of the current layout for a page or image of width x
// height. A screen page is 320 x 200, or larger when its rows or its height
// would not fit: the header then declares the real size, every row of the
// same length.
PlannedPicture PlanPicture(std::int32_t width, std::int32_t height);

// Writes the planned rows into the PCX work file, reading the image rows
// from the PixelFile (open as the input file), which it closes.
void EncodePage();
