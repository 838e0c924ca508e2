/*
 * Works out once, in the constructor, which stretches of each picture row are covered by which
 * image, then answers for single rows. Image rows are cut into runs, counted per picture row and
 * sorted into one array by those counts. The sort keeps copy order within a row, and Row relies on
 * that: it paints the runs in turn, so a later image covers an earlier one.
 */
#include "pack/picture_coverage.h"

#include <algorithm>

PictureCoverage::PictureCoverage(const ReferencePicture& picture) {
  const PicturePlanRecord& plan = picture.Plan;
  width_ = plan.Width;
  height_ = plan.Height;
  const std::size_t rows = static_cast<std::size_t>(std::max(plan.Height, 0));
  // One element more than there are rows, so that the last row also has an end.
  row_start_.assign(rows + 1, 0);
  // The page's rows lie below the filler rows and right of the left margin.
  const std::uint64_t page_width = static_cast<std::uint64_t>(plan.ImageWidth);
  const std::int32_t left = plan.LeftZero + plan.LeftWindow;
  const std::int32_t top = plan.TopBlank + plan.TopWindow;
  // Leaves before the division by the page width; with all starts at 0, Row finds no image
  // anywhere.
  if (page_width == 0) return;
  const std::uint64_t page_rows = static_cast<std::uint64_t>(plan.ImageRows);
  // Each image row is one run of page positions, split where it goes on
  // into the next page row and cut off below the page: counted first, then
  // placed in the order of the rows, each row's in copy order.
  std::vector<std::pair<std::int32_t, Run>> placed;
  for (std::size_t index = 0; index < picture.Images.size(); ++index) {
    const PlacedImage& image = picture.Images[index];
    for (std::int32_t y = 0; y < image.Height; ++y) {
      // Offsets count along the page: with a page width of 320, offset 1000 is row 3, column 40.
      const std::uint64_t at = std::uint64_t{image.Offset} + std::uint64_t{image.Stride} * static_cast<std::uint64_t>(y);
      std::uint64_t row = at / page_width;
      std::uint64_t column = at % page_width;
      std::int32_t x = 0;
      while (x < image.Width && row < page_rows) {
        // An image 50 wide that starts at column 300 of a 320-wide page gives 20 pixels here and
        // 30 from column 0 of the next row.
        const std::int64_t run = std::min<std::int64_t>(image.Width - x, static_cast<std::int64_t>(page_width - column));
        const std::int64_t py = top + static_cast<std::int64_t>(row);
        const std::int64_t px = left + static_cast<std::int64_t>(column);
        // Runs that start outside the picture are dropped, and the length is cut at its right
        // edge. The position in the image still advances by the whole run.
        if (py < plan.Height && px < plan.Width) {
          Run piece;
          piece.Column = static_cast<std::int32_t>(px);
          piece.Length = static_cast<std::int32_t>(std::min<std::int64_t>(run, plan.Width - px));
          piece.Owner = static_cast<std::int32_t>(index);
          piece.Source = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(image.Width) +
                         static_cast<std::uint32_t>(x);
          placed.emplace_back(static_cast<std::int32_t>(py), piece);
          // Counted one place higher, so that the summing below turns counts into starts: 2, 0 and
          // 3 runs become 0, 2, 2, 5.
          ++row_start_[static_cast<std::size_t>(py) + 1];
        }
        x += static_cast<std::int32_t>(run);
        column = 0;
        ++row;
      }
    }
  }
  for (std::size_t y = 0; y < rows; ++y) row_start_[y + 1] += row_start_[y];
  runs_.resize(placed.size());
  // The next free place of each row, in a copy, since row_start_ must keep the starts for Row.
  std::vector<std::uint32_t> next(row_start_.begin(), row_start_.end() - 1);
  for (const auto& [row, piece] : placed) runs_[next[static_cast<std::size_t>(row)]++] = piece;
}

void PictureCoverage::Row(std::int32_t y, std::int32_t* owner, std::uint32_t* source, std::int32_t& first,
                          std::int32_t& end) const {
  first = 0;
  end = 0;
  if (y < 0 || y >= height_) return;
  const std::uint32_t begin = row_start_[static_cast<std::size_t>(y)];
  const std::uint32_t stop = row_start_[static_cast<std::size_t>(y) + 1];
  if (begin == stop) return;
  std::fill_n(owner, width_, -1);
  // Starts past the last column, so the first run always lowers it.
  first = width_;
  for (std::uint32_t n = begin; n < stop; ++n) {
    const Run& run = runs_[n];
    for (std::int32_t k = 0; k < run.Length; ++k) {
      owner[run.Column + k] = run.Owner;
      source[run.Column + k] = run.Source + static_cast<std::uint32_t>(k);
    }
    first = std::min(first, run.Column);
    end = std::max(end, run.Column + run.Length);
  }
}
