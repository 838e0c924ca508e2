/*
 * Works out how a page or image sits in its picture, then writes it out as PCX rows. PlanPicture
 * turns the current layout and a size into PicturePlan, a shared record of margins and filler
 * rows. EncodePage takes its sizes from that record alone, so the plan has to be made first.
 */
#include "output/page_encoding.h"

#include <algorithm>

#include "files/file_slots.h"
#include "output/pcx_writer.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"

PicturePlanRecord PicturePlan;

namespace {

constexpr std::int32_t kLargestSide = 65535;
constexpr std::int32_t kWindowLeft = 16;
constexpr std::int32_t kWindowEnd = 104;  // first column and first row after the window

// The window spans columns and rows 16 to 103. An image starting past its near edge gets border up
// to 16, then window filler: OffsetX -10 gives left 26, so LeftZero 16 and LeftWindow 10. With
// width 50 it ends at 76, leaving RightWindow 28 and RightZero 216, which makes 320.
void PlanWindow(PicturePlanRecord& plan, std::int32_t width) {
  std::int32_t top = 16 - ImageHeader.OffsetY;
  if (top < 1) top = 0;
  if (top > 16) {
    plan.TopBlank = 16;
    plan.TopWindow = top - 16;
  } else {
    plan.TopBlank = top;
  }
  std::int32_t left = kWindowLeft - ImageHeader.OffsetX;
  if (left < 1) left = 0;
  if (left > kWindowLeft) {
    plan.LeftZero = kWindowLeft;
    plan.LeftWindow = left - kWindowLeft;
  } else {
    plan.LeftZero = left;
  }
  if (left + width < kWindowEnd) {
    plan.RightWindow = kWindowEnd - (left + width);
    plan.RightZero = kScreenWidth - kWindowEnd;
  } else {
    plan.RightZero = std::max(0, kScreenWidth - (left + width));
  }
  const std::int32_t rows_so_far = top + plan.ImageRows;
  plan.BottomWindow = std::max(0, kWindowEnd - rows_so_far);
}

}  // namespace

namespace {

// A side of exactly 65535 still fits. Screen pages are padded before this test, so a row of 65533
// has become 65536 and does not.
PlannedPicture Fit(const PicturePlanRecord& plan) {
  return plan.Width <= kLargestSide && plan.Height <= kLargestSide ? PlannedPicture::Planned : PlannedPicture::BeyondPcx;
}

}  // namespace

PlannedPicture PlanPicture(std::int32_t width, std::int32_t height) {
  PicturePlanRecord plan;
  plan.PageLayout = CurrentLayout();
  plan.ImageWidth = std::max(width, 0);
  plan.ImageRows = std::max(height, 0);

  // A picture of its own size keeps its exact width, without margins or padding. The plan is
  // stored even when the answer is NoPixels.
  if (plan.PageLayout == Layout::OwnSize) {
    plan.Width = width;
    plan.Height = height;
    PicturePlan = plan;
    return width > 0 && height > 0 ? Fit(plan) : PlannedPicture::NoPixels;
  }

  switch (plan.PageLayout) {
    case Layout::Sheet:
    case Layout::WallPage:
      plan.TopBlank = 1;
      break;
    case Layout::SplitSheet:
      plan.TopBlank = 10;
      break;
    case Layout::Pair:
      plan.TopBlank = Conversion.FirstPairHeight <= 24 ? 84 : 22;
      plan.LeftZero = Conversion.FirstPairWidth <= 24 ? 160 : 8;
      plan.RightZero = std::max(0, kScreenWidth - (plan.LeftZero + kPairCanvasWidth));
      break;
    case Layout::Window:
      PlanWindow(plan, plan.ImageWidth);
      break;
    case Layout::Centred: {
      plan.TopBlank = height < kScreenHeight ? 1 : 0;
      // An odd remainder goes to the right: width 101 gives margins of 109 and 110. A width of 400
      // makes left -40, and both margins clamp to 0.
      const std::int32_t left = (kScreenWidth - width) / 2;
      plan.LeftZero = std::max(0, left);
      plan.RightZero = std::max(0, kScreenWidth - (left + width));
      break;
    }
    default:
      break;
  }

  std::int32_t row_width = plan.LeftZero + plan.LeftWindow + plan.ImageWidth +
                           plan.RightWindow + plan.RightZero;
  if (row_width < kScreenWidth) {
    plan.RightZero += kScreenWidth - row_width;
    row_width = kScreenWidth;
  }
  // Every row a multiple of 4 pixels long, as the header's line length expects.
  const std::int32_t pad = (4 - row_width % 4) % 4;
  // A row of 321 pixels gets 3 more and becomes 324.
  plan.RightZero += pad;
  row_width += pad;

  const std::int32_t rows = plan.TopBlank + plan.TopWindow + plan.ImageRows + plan.BottomWindow;
  plan.BottomBlank = std::max(0, kScreenHeight - rows);
  plan.Width = row_width;
  plan.Height = rows + plan.BottomBlank;
  PicturePlan = plan;
  return Fit(plan);
}

void EncodePage() {
  const PicturePlanRecord& plan = PicturePlan;
  // Set before the first filler row, since these rows are as wide as the plan and not the screen;
  // the last line puts the screen width back.
  PcxWriter.RowWidth = plan.Width;
  WriteBlankRows(plan.TopBlank);
  WriteWindowRows(plan.TopWindow);

  StartPixelReader();
  PreloadPixelFile();
  TakeGroupsFromReadBuffer();
  for (std::int32_t row = 0; row < plan.ImageRows; ++row) {
    WriteSolidRun(0, plan.LeftZero);
    WriteSolidRun(255, plan.LeftWindow);
    EncodeImageRow(plan.ImageWidth);
    WriteSolidRun(255, plan.RightWindow);
    WriteSolidRun(0, plan.RightZero);
  }
  // Undoes the switch to the read buffer before the input slot closes.
  TakeGroupsFromFile();
  SlotClose(kInputSlot);
  CheckError();

  WriteWindowRows(plan.BottomWindow);
  WriteBlankRows(plan.BottomBlank);
  PcxWriter.RowWidth = kScreenWidth;
}
