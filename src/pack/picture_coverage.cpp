/*
 * Works out, for each pixel of a picture, which image supplies it and at which position inside
 * that image. Images are laid down in list order, so a later one wins where they overlap. Owner
 * and Source start out unset: a row whose RowFirst equals RowEnd holds no usable entries, and in
 * other rows Source counts only where Owner is not -1.
 */
#include "pack/picture_coverage.h"

#include <algorithm>

PictureCoverage CoverPicture(const ReferencePicture& picture) {
  const PicturePlanRecord& plan = picture.Plan;
  PictureCoverage coverage;
  coverage.Width = plan.Width;
  coverage.Height = plan.Height;
  const std::size_t size = static_cast<std::size_t>(plan.Width) * static_cast<std::size_t>(plan.Height);
  coverage.Owner.reset(new std::int32_t[size]);
  coverage.Source.reset(new std::uint32_t[size]);
  coverage.RowFirst.assign(static_cast<std::size_t>(std::max(plan.Height, 0)), 0);
  coverage.RowEnd.assign(static_cast<std::size_t>(std::max(plan.Height, 0)), 0);
  // The page's rows lie below the filler rows and right of the left margin.
  const std::uint64_t page_width = static_cast<std::uint64_t>(plan.ImageWidth);
  const std::int32_t left = plan.LeftZero + plan.LeftWindow;
  const std::int32_t top = plan.TopBlank + plan.TopWindow;
  // Returns with every row marked empty, since the divisions below need a nonzero width.
  if (page_width == 0) return coverage;
  const std::uint64_t page_rows = static_cast<std::uint64_t>(plan.ImageRows);
  for (std::size_t index = 0; index < picture.Images.size(); ++index) {
    const PlacedImage& image = picture.Images[index];
    for (std::int32_t y = 0; y < image.Height; ++y) {
      // A row of the image is one run of page positions, split where it
      // goes on into the next page row; it is cut off below the page.
      const std::uint64_t at = std::uint64_t{image.Offset} + std::uint64_t{image.Stride} * static_cast<std::uint64_t>(y);
      std::uint64_t row = at / page_width;
      std::uint64_t column = at % page_width;
      std::int32_t x = 0;
      while (x < image.Width && row < page_rows) {
        // With a page width of 320, a 20-pixel row starting at position 310 gives a run of 10 at
        // column 310, then one of 10 at column 0 of the next page row.
        const std::int64_t run = std::min<std::int64_t>(image.Width - x, static_cast<std::int64_t>(page_width - column));
        const std::int64_t py = top + static_cast<std::int64_t>(row);
        const std::int64_t px = left + static_cast<std::int64_t>(column);
        if (py < plan.Height && px < plan.Width) {
          const std::int64_t shown = std::min<std::int64_t>(run, plan.Width - px);
          const std::size_t cell = static_cast<std::size_t>(py) * static_cast<std::size_t>(plan.Width) +
                                   static_cast<std::size_t>(px);
          // Row-major position in the image: y 2, width 20 and x 10 give 50.
          const std::uint32_t source = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(image.Width) +
                                       static_cast<std::uint32_t>(x);
          std::int32_t& first = coverage.RowFirst[static_cast<std::size_t>(py)];
          std::int32_t& last = coverage.RowEnd[static_cast<std::size_t>(py)];
          // Equal bounds mean nothing has been laid in this row yet. Its owners must be cleared
          // before the first run is stored; clearing later would erase earlier images.
          if (first == last) {
            std::fill_n(coverage.Owner.get() + static_cast<std::size_t>(py) * static_cast<std::size_t>(plan.Width),
                        plan.Width, -1);
          }
          std::int32_t* owner = coverage.Owner.get() + cell;
          std::uint32_t* from = coverage.Source.get() + cell;
          for (std::int64_t k = 0; k < shown; ++k) {
            owner[k] = static_cast<std::int32_t>(index);
            from[k] = source + static_cast<std::uint32_t>(k);
          }
          const std::int32_t begin = static_cast<std::int32_t>(px);
          const std::int32_t finish = static_cast<std::int32_t>(px + shown);
          if (first == last) {
            first = begin;
            last = finish;
          } else {
            // The bounds only widen, with the end exclusive. Runs at columns 10 to 19 and 40 to 49
            // give 10 and 50, and the gap between them keeps owner -1.
            first = std::min(first, begin);
            last = std::max(last, finish);
          }
        }
        // Advances by the whole run, including any part outside the picture, so that later source
        // positions stay right.
        x += static_cast<std::int32_t>(run);
        column = 0;
        ++row;
      }
    }
  }
  return coverage;
}
