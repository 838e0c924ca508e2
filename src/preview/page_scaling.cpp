#include "preview/page_scaling.h"

#include <algorithm>

#include "output/page_encoding.h"
#include "output/planned_rows.h"
#include "output/work_files.h"

ScaledPageRecord ScaledPage;

namespace {

// The scaling under way: each picture row adds its pixels to the sums of
// the output row it falls in; the sums become a row of ScaledPage when the
// picture's rows move on to the next output row.
struct Scaling {
  std::uint8_t palette[kPaletteBytes] = {};
  bool transparent = false;
  std::int32_t source_width = 0;
  std::int32_t source_height = 0;
  std::int32_t source_row = 0;
  std::int32_t output_row = 0;
  std::vector<std::int32_t> column_of;  // the output column of each picture column
  // Per output column: red, green, blue of the opaque pixels, their count,
  // and the count of all pixels.
  std::vector<std::uint64_t> sums;
};
Scaling scaling;

void FinishOutputRow() {
  const std::int32_t width = ScaledPage.Width;
  std::uint8_t* out = ScaledPage.Rgba.data() + static_cast<std::size_t>(scaling.output_row) * width * 4;
  std::uint64_t* sum = scaling.sums.data();
  for (std::int32_t x = 0; x < width; ++x, sum += 5, out += 4) {
    const std::uint64_t opaque = sum[3];
    if (opaque == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
    } else {
      out[0] = static_cast<std::uint8_t>((sum[0] + opaque / 2) / opaque);
      out[1] = static_cast<std::uint8_t>((sum[1] + opaque / 2) / opaque);
      out[2] = static_cast<std::uint8_t>((sum[2] + opaque / 2) / opaque);
      out[3] = static_cast<std::uint8_t>((opaque * 255 + sum[4] / 2) / sum[4]);
    }
  }
  std::fill(scaling.sums.begin(), scaling.sums.end(), 0);
}

void AddRow(const std::uint8_t* row) {
  const std::int32_t target = static_cast<std::int32_t>(
      static_cast<std::int64_t>(scaling.source_row) * ScaledPage.Height / scaling.source_height);
  if (target != scaling.output_row) {
    FinishOutputRow();
    scaling.output_row = target;
  }
  const std::uint8_t* palette = scaling.palette;
  const std::int32_t* column_of = scaling.column_of.data();
  std::uint64_t* sums = scaling.sums.data();
  const bool transparent = scaling.transparent;
  for (std::int32_t x = 0; x < scaling.source_width; ++x) {
    const std::uint8_t index = row[x];
    std::uint64_t* sum = sums + 5 * column_of[x];
    ++sum[4];
    if (transparent && index == kTransparentIndex) continue;
    const std::uint8_t* colour = palette + 3 * index;
    sum[0] += colour[0];
    sum[1] += colour[1];
    sum[2] += colour[2];
    ++sum[3];
  }
  if (++scaling.source_row == scaling.source_height) FinishOutputRow();
}

}  // namespace

std::int32_t ShownHeight(std::int32_t width, std::int32_t height) {
  return width == 320 && height == 200 ? 240 : height;
}

void ReadScaledPage(const FinishedPage& page, std::int32_t width, std::int32_t height) {
  const std::int32_t source_width = PicturePlan.Width;
  const std::int32_t source_height = PicturePlan.Height;
  width = std::clamp(width, 1, source_width);
  height = std::clamp(height, 1, source_height);
  ScaledPage.Width = width;
  ScaledPage.Height = height;
  ScaledPage.Rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  scaling.transparent = page.Transparent;
  scaling.source_width = source_width;
  scaling.source_height = source_height;
  scaling.source_row = 0;
  scaling.output_row = 0;
  scaling.column_of.resize(static_cast<std::size_t>(source_width));
  for (std::int32_t x = 0; x < source_width; ++x) {
    scaling.column_of[static_cast<std::size_t>(x)] =
        static_cast<std::int32_t>(static_cast<std::int64_t>(x) * width / source_width);
  }
  scaling.sums.assign(static_cast<std::size_t>(width) * 5, 0);
  TakePagePalette(page, scaling.palette);
  OpenPixelFile();
  ReadPlannedRows(AddRow);
  page.OpenArchiveAgain();
}

void ResetPageScaling() {
  ScaledPage = ScaledPageRecord{};
  scaling.source_row = 0;
  scaling.output_row = 0;
}
