#pragma once
#include <cstdint>
#include <vector>

#include "pack/reference_pictures.h"

// Which image shows at each pixel of a picture: the last one copied there,
// if any lies there at all, and which of its pixels it is. Pixels of
// margins, frames and empty cells belong to no image. Held as the runs of
// image pixels each row receives, so the picture is gone through a row at a
// time whatever its size.
class PictureCoverage {
 public:
  explicit PictureCoverage(const ReferencePicture& picture);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Fills owner (an index into the picture's Images, or -1) and source (the
  // owner's pixel, y x its width + x) for the Width pixels of row y, and the
  // columns from the first pixel of an image to one past the last (both 0
  // in a row with none: the rest of the row is on no image, and owner and
  // source are left as they were).
  void Row(std::int32_t y, std::int32_t* owner, std::uint32_t* source, std::int32_t& first,
           std::int32_t& end) const;

 private:
  struct Run {
    std::int32_t Column = 0;
    std::int32_t Length = 0;
    std::int32_t Owner = 0;
    std::uint32_t Source = 0;
  };
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<Run> runs_;                 // by row, in copy order within a row
  std::vector<std::uint32_t> row_start_;  // row y's runs: row_start_[y] to row_start_[y + 1]
};
