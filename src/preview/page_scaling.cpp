#include "preview/page_scaling.h"

#include <algorithm>

#include "output/page_encoding.h"
#include "output/planned_rows.h"
#include "output/work_files.h"

namespace {

// A row is first summed in one 64-bit word per output column, red, green
// and blue in lanes of 21 bits (a palette entry's colour added at once),
// then added to the sums of the output row: the lanes hold the sum of up to
// kMostInLane pixels, more than any row puts into one column.
constexpr int kLaneBits = 21;
constexpr std::uint64_t kLane = (std::uint64_t{1} << kLaneBits) - 1;
constexpr std::int64_t kMostInLane = kLane / 255;

// The scaling of one page: each picture row adds its pixels to the sums of
// the output row it falls in; the sums become a row of the scaled page when
// the picture's rows move on to the next output row.
class PageScaling {
 public:
  PageScaling(const std::uint8_t palette[kPaletteBytes], bool transparent, std::int32_t source_width,
              std::int32_t source_height, ScaledPage& scaled);
  void AddRow(const std::uint8_t* row, bool repeats);

 private:
  void FinishOutputRow();

  ScaledPage& scaled_;
  std::uint64_t packed_[256] = {};  // each palette entry's colour in lanes
  bool transparent_ = false;
  std::int32_t source_height_ = 0;
  std::int32_t source_row_ = 0;
  std::int32_t output_row_ = 0;
  // The first picture column of each output column, and one past the last.
  std::vector<std::int32_t> first_column_;
  std::vector<std::uint32_t> per_column_;  // picture columns in each output column
  std::uint32_t rows_in_output_row_ = 0;
  // Per output column of the output row: red, green, blue and the count of
  // opaque pixels; and the same of the last picture row alone.
  std::vector<std::uint64_t> sums_;
  std::vector<std::uint64_t> last_row_;
};

PageScaling::PageScaling(const std::uint8_t palette[kPaletteBytes], bool transparent, std::int32_t source_width,
                         std::int32_t source_height, ScaledPage& scaled)
    : scaled_(scaled), transparent_(transparent), source_height_(source_height) {
  const std::int32_t width = scaled.Width;
  for (int n = 0; n < 256; ++n) {
    packed_[n] = palette[3 * n] | std::uint64_t{palette[3 * n + 1]} << kLaneBits |
                 std::uint64_t{palette[3 * n + 2]} << (2 * kLaneBits);
  }
  // A transparent pixel adds no colour.
  if (transparent) packed_[kTransparentIndex] = 0;
  // Picture column x belongs to output column x * width / source_width.
  first_column_.assign(static_cast<std::size_t>(width) + 1, source_width);
  per_column_.assign(static_cast<std::size_t>(width), 0);
  for (std::int32_t x = source_width - 1; x >= 0; --x) {
    const std::size_t column = static_cast<std::size_t>(static_cast<std::int64_t>(x) * width / source_width);
    first_column_[column] = x;
    ++per_column_[column];
  }
  sums_.assign(static_cast<std::size_t>(width) * 4, 0);
  last_row_.assign(static_cast<std::size_t>(width) * 4, 0);
}

void PageScaling::FinishOutputRow() {
  const std::int32_t width = scaled_.Width;
  std::uint8_t* out = scaled_.Rgba.data() + static_cast<std::size_t>(output_row_) * width * 4;
  std::uint64_t* sum = sums_.data();
  for (std::int32_t x = 0; x < width; ++x, sum += 4, out += 4) {
    const std::uint64_t opaque = sum[3];
    if (opaque == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
    } else {
      // One division a pixel, not four: they were most of a sheet's time.
      const double share = 1.0 / static_cast<double>(opaque);
      const double all = static_cast<double>(per_column_[static_cast<std::size_t>(x)]) * rows_in_output_row_;
      out[0] = static_cast<std::uint8_t>(static_cast<double>(sum[0]) * share + 0.5);
      out[1] = static_cast<std::uint8_t>(static_cast<double>(sum[1]) * share + 0.5);
      out[2] = static_cast<std::uint8_t>(static_cast<double>(sum[2]) * share + 0.5);
      out[3] = static_cast<std::uint8_t>(static_cast<double>(opaque) * 255.0 / all + 0.5);
    }
  }
  std::fill(sums_.begin(), sums_.end(), 0);
  rows_in_output_row_ = 0;
}

void PageScaling::AddRow(const std::uint8_t* row, bool repeats) {
  const std::int32_t target =
      static_cast<std::int32_t>(static_cast<std::int64_t>(source_row_) * scaled_.Height / source_height_);
  if (target != output_row_) {
    FinishOutputRow();
    output_row_ = target;
  }
  const std::int32_t width = scaled_.Width;
  std::uint64_t* sums = sums_.data();
  std::uint64_t* last = last_row_.data();
  if (!repeats) {
    // Column by column, each sum in a register: the picture columns of one
    // output column lie side by side.
    const std::int32_t* first = first_column_.data();
    const std::uint64_t* packed = packed_;
    const bool transparent = transparent_;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint64_t lanes = 0;
      std::uint32_t opaque = 0;
      const std::uint8_t* from = row + first[x];
      const std::uint8_t* to = row + first[x + 1];
      if (transparent) {
        for (const std::uint8_t* at = from; at < to; ++at) {
          lanes += packed[*at];
          opaque += *at != kTransparentIndex;
        }
      } else {
        for (const std::uint8_t* at = from; at < to; ++at) lanes += packed[*at];
        opaque = static_cast<std::uint32_t>(to - from);
      }
      last[4 * x] = lanes & kLane;
      last[4 * x + 1] = (lanes >> kLaneBits) & kLane;
      last[4 * x + 2] = lanes >> (2 * kLaneBits);
      last[4 * x + 3] = opaque;
    }
  }
  for (std::int32_t x = 0; x < 4 * width; ++x) sums[x] += last[x];
  ++rows_in_output_row_;
  if (++source_row_ == source_height_) FinishOutputRow();
}

}  // namespace

std::int32_t ShownHeight(std::int32_t width, std::int32_t height) {
  return width == 320 && height == 200 ? 240 : height;
}

ScaledPage ReadScaledPage(const FinishedPage& page, std::int32_t width, std::int32_t height) {
  const std::int32_t source_width = PicturePlan.Width;
  const std::int32_t source_height = PicturePlan.Height;
  // No output column may take more picture pixels of a row than a lane holds.
  const std::int32_t narrowest = static_cast<std::int32_t>((source_width + kMostInLane - 1) / kMostInLane);
  ScaledPage scaled;
  scaled.Width = std::clamp(width, std::min(narrowest, source_width), source_width);
  scaled.Height = std::clamp(height, 1, source_height);
  scaled.Rgba.assign(static_cast<std::size_t>(scaled.Width) * scaled.Height * 4, 0);
  std::uint8_t palette[kPaletteBytes];
  TakePagePalette(page, palette);
  PageScaling scaling(palette, page.Transparent, source_width, source_height, scaled);
  OpenPixelFile();
  ReadPlannedRows([&scaling](const std::uint8_t* row, bool repeats) { scaling.AddRow(row, repeats); });
  page.OpenArchiveAgain();
  return scaled;
}
