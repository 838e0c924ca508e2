#include "pack/picture_coverage.h"

PictureCoverage CoverPicture(const ReferencePicture& picture) {
  const PicturePlanRecord& plan = picture.Plan;
  PictureCoverage coverage;
  coverage.Width = plan.Width;
  coverage.Height = plan.Height;
  const std::size_t size = static_cast<std::size_t>(plan.Width) * static_cast<std::size_t>(plan.Height);
  coverage.Owner.assign(size, -1);
  coverage.Source.assign(size, 0);
  // The page's rows lie below the filler rows and right of the left margin.
  const std::uint64_t page_width = static_cast<std::uint64_t>(plan.ImageWidth);
  const std::uint64_t page_size = page_width * static_cast<std::uint64_t>(plan.ImageRows);
  const std::int32_t left = plan.LeftZero + plan.LeftWindow;
  const std::int32_t top = plan.TopBlank + plan.TopWindow;
  for (std::size_t index = 0; index < picture.Images.size(); ++index) {
    const PlacedImage& image = picture.Images[index];
    for (std::int32_t y = 0; y < image.Height; ++y) {
      for (std::int32_t x = 0; x < image.Width; ++x) {
        const std::uint64_t at = std::uint64_t{image.Offset} + std::uint64_t{image.Stride} * static_cast<std::uint64_t>(y) +
                                 static_cast<std::uint64_t>(x);
        if (at >= page_size) break;  // cut off below the page
        const std::int64_t px = left + static_cast<std::int64_t>(at % page_width);
        const std::int64_t py = top + static_cast<std::int64_t>(at / page_width);
        if (px >= plan.Width || py >= plan.Height) continue;
        const std::size_t cell = static_cast<std::size_t>(py) * static_cast<std::size_t>(plan.Width) +
                                 static_cast<std::size_t>(px);
        coverage.Owner[cell] = static_cast<std::int32_t>(index);
        coverage.Source[cell] = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(image.Width) +
                                static_cast<std::uint32_t>(x);
      }
    }
  }
  return coverage;
}
