#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "pack/reference_pictures.h"

// Which image shows at each pixel of a picture: the last one copied there,
// if any lies there at all, and which of its pixels it is. Pixels of
// margins, frames and empty cells belong to no image.
struct PictureCoverage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // Per row, the columns from the first pixel of an image to one past the
  // last (both 0 in a row with none): the rest of the row is on no image.
  std::vector<std::int32_t> RowFirst;
  std::vector<std::int32_t> RowEnd;
  // Width x Height, set only in rows that hold an image (the rest of a
  // picture is mostly margin, and is never looked at).
  std::unique_ptr<std::int32_t[]> Owner;    // index into the picture's Images, or -1
  std::unique_ptr<std::uint32_t[]> Source;  // the owner's pixel, y x its width + x (where it has one)
};

PictureCoverage CoverPicture(const ReferencePicture& picture);
