#include "preview/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "files/error_code.h"
#include "files/stream_file.h"
#include "output/output_names.h"
#include "output/page_encoding.h"
#include "output/png_stream.h"
#include "preview/page_scaling.h"
#include "shell/failure_words.h"
#include "shell/termination.h"
#include "terminal/error_lines.h"

namespace {

constexpr std::int32_t kMostWidth = 4096;
constexpr int kGap = 4;
// Thumbnail boxes, largest first; a sheet takes the largest whose boxes
// together stay within kBoxPixels.
constexpr int kBoxes[][2] = {{160, 120}, {128, 96}, {96, 72}, {64, 48}, {48, 36}};
constexpr std::int64_t kBoxPixels = 16'000'000;
// Sheets larger than this are compressed for speed rather than size.
constexpr std::int64_t kCarefulPixels = 16'000'000;

// The sheet being made. Program-wide: a picture that fails half way in a
// batch that goes on drops the frames between, and the sheet goes on.
struct Sheet {
  ContactSheetPlan plan;
  std::string shown_name;
  std::vector<std::uint8_t> band;  // one row of cells, RGB
  std::int64_t placed = 0;
  std::int64_t bands_written = 0;
  PngStream png;
  bool open = false;
  std::string picture_name;
};
Sheet sheet;

void ClearBand() {
  for (std::size_t at = 0; at < sheet.band.size(); at += 3) {
    sheet.band[at] = kSheetBackground[0];
    sheet.band[at + 1] = kSheetBackground[1];
    sheet.band[at + 2] = kSheetBackground[2];
  }
}

// The sheet's file could not take its bytes: the run ends, naming it.
[[noreturn]] void SheetWriteFailed() {
  const std::uint8_t code = ErrorCode;
  WriteErrorLine(sheet.shown_name + ": cannot be written: " + FailureWords(code));
  DropContactSheet();
  Ending.ExitStatus = 1;
  AbortProgram();
}

void WriteToSheetFile(const std::uint8_t* bytes, std::size_t length) {
  StreamFileWrite(bytes, length);
  if (ErrorCode != 0) SheetWriteFailed();
}

void WriteRows(const std::uint8_t* rows, std::int64_t count) {
  const std::size_t stride = static_cast<std::size_t>(sheet.plan.Width) * 3;
  for (std::int64_t n = 0; n < count; ++n) PngStreamRow(sheet.png, rows + static_cast<std::size_t>(n) * stride);
}

void WriteBand() {
  WriteRows(sheet.band.data(), sheet.plan.CellHeight);
  ++sheet.bands_written;
  ClearBand();
}

void PutPixel(std::int32_t x, std::int32_t y, const std::uint8_t colour[3]) {
  std::uint8_t* at = sheet.band.data() + (static_cast<std::size_t>(y) * sheet.plan.Width + x) * 3;
  at[0] = colour[0];
  at[1] = colour[1];
  at[2] = colour[2];
}

void PlaceThumbnail(std::int32_t cell_x) {
  const ContactSheetPlan& plan = sheet.plan;
  const std::int32_t left = cell_x + (plan.BoxWidth - ScaledPage.Width) / 2;
  const std::int32_t top = kGap + (plan.BoxHeight - ScaledPage.Height) / 2;
  const std::uint8_t* from = ScaledPage.Rgba.data();
  for (std::int32_t y = 0; y < ScaledPage.Height; ++y) {
    std::uint8_t* to = sheet.band.data() + (static_cast<std::size_t>(top + y) * plan.Width + left) * 3;
    for (std::int32_t x = 0; x < ScaledPage.Width; ++x, from += 4, to += 3) {
      const unsigned alpha = from[3];
      for (int c = 0; c < 3; ++c) {
        to[c] = static_cast<std::uint8_t>((from[c] * alpha + kSheetBackground[c] * (255 - alpha) + 127) / 255);
      }
    }
  }
}

void PlaceLabel(std::int32_t cell_x, const std::string& name) {
  const ContactSheetPlan& plan = sheet.plan;
  const LabelFont& font = *plan.Font;
  const std::string text = LabelText(name, plan.BoxWidth / font.Width);
  const std::int32_t left = cell_x + (plan.BoxWidth - static_cast<std::int32_t>(text.size()) * font.Width) / 2;
  const std::int32_t top = kGap + plan.BoxHeight + 1;
  for (std::size_t n = 0; n < text.size(); ++n) {
    const std::uint8_t* glyph = font.Rows + static_cast<std::size_t>(static_cast<unsigned char>(text[n])) * font.Height;
    for (int y = 0; y < font.Height; ++y) {
      for (int x = 0; x < font.Width; ++x) {
        if ((glyph[y] >> (7 - x)) & 1) {
          PutPixel(left + static_cast<std::int32_t>(n) * font.Width + x, top + y, kSheetLabel);
        }
      }
    }
  }
}

bool PlaceOnSheet(const FinishedPage& page) {
  if (!PlanPicture(page.Width, page.Height)) return false;
  if (!sheet.open || sheet.placed >= sheet.plan.Pictures) {
    // More pictures than the sheet was made for: none is expected (the
    // count comes from walking the same archives); they are left off.
    sheet.picture_name = FormOutputName();
    NotePictureWritten(sheet.picture_name);
    page.OpenArchiveAgain();
    return true;
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  ThumbnailSize(PicturePlan.Width, PicturePlan.Height, sheet.plan, width, height);
  ReadScaledPage(page, width, height);
  sheet.picture_name = FormOutputName();
  NotePictureWritten(sheet.picture_name);
  const std::int32_t cell_x = kGap + static_cast<std::int32_t>(sheet.placed % sheet.plan.Columns) * sheet.plan.CellWidth;
  PlaceThumbnail(cell_x);
  PlaceLabel(cell_x, sheet.picture_name);
  ++sheet.placed;
  if (sheet.placed % sheet.plan.Columns == 0) WriteBand();
  return true;
}

void AbandonPicture() { ResetPageScaling(); }

}  // namespace

ContactSheetPlan PlanContactSheet(std::int64_t pictures) {
  ContactSheetPlan plan;
  plan.Pictures = std::max<std::int64_t>(pictures, 1);
  const int(*box)[2] = &kBoxes[std::size(kBoxes) - 1];
  for (const auto& candidate : kBoxes) {
    if (plan.Pictures * candidate[0] * candidate[1] <= kBoxPixels) {
      box = &candidate;
      break;
    }
  }
  plan.BoxWidth = (*box)[0];
  plan.BoxHeight = (*box)[1];
  plan.Font = plan.BoxWidth >= 96 ? &kLargeLabelFont : &kSmallLabelFont;
  plan.CellWidth = plan.BoxWidth + kGap;
  plan.CellHeight = kGap + plan.BoxHeight + 1 + plan.Font->Height + 1;
  plan.Columns = static_cast<int>(std::min<std::int64_t>(plan.Pictures, (kMostWidth - kGap) / plan.CellWidth));
  plan.Rows = (plan.Pictures + plan.Columns - 1) / plan.Columns;
  plan.Width = kGap + plan.Columns * plan.CellWidth;
  plan.Height = plan.Rows * plan.CellHeight + kGap;
  return plan;
}

void ThumbnailSize(std::int32_t width, std::int32_t height, const ContactSheetPlan& plan,
                   std::int32_t& thumbnail_width, std::int32_t& thumbnail_height) {
  const double shown = ShownHeight(width, height);
  const double scale = std::min({1.0, plan.BoxWidth / static_cast<double>(width), plan.BoxHeight / shown});
  thumbnail_width = std::clamp(static_cast<std::int32_t>(std::lround(width * scale)), 1, plan.BoxWidth);
  thumbnail_height = std::clamp(static_cast<std::int32_t>(std::lround(shown * scale)), 1, plan.BoxHeight);
}

bool StartContactSheet(const std::string& dos_path, const std::string& shown_name, std::int64_t pictures) {
  DropContactSheet();
  sheet.plan = PlanContactSheet(pictures);
  sheet.shown_name = shown_name;
  StreamFileCreate(dos_path);
  if (ErrorCode != 0) return false;
  sheet.open = true;
  sheet.band.assign(static_cast<std::size_t>(sheet.plan.Width) * sheet.plan.CellHeight * 3, 0);
  ClearBand();
  PngLayout layout;
  layout.Width = sheet.plan.Width;
  layout.Height = static_cast<std::int32_t>(sheet.plan.Height);
  layout.Indexed = false;
  const bool careful = static_cast<std::int64_t>(sheet.plan.Width) * sheet.plan.Height <= kCarefulPixels;
  layout.Level = careful ? 6 : 1;
  layout.FilterRows = careful;
  PngStreamStart(sheet.png, layout, WriteToSheetFile);
  return true;
}

std::int64_t ContactSheetPictures() { return sheet.placed; }

void FinishContactSheet() {
  if (sheet.placed % sheet.plan.Columns != 0) WriteBand();
  while (sheet.bands_written < sheet.plan.Rows) WriteBand();
  WriteRows(sheet.band.data(), kGap);
  PngStreamEnd(sheet.png);
  StreamFileFinish();
  sheet.open = false;
}

void DropContactSheet() {
  PngStreamAbandon(sheet.png);
  StreamFileDrop();
  sheet.open = false;
  sheet.placed = 0;
  sheet.bands_written = 0;
  sheet.band.clear();
  sheet.band.shrink_to_fit();
}

const PictureWriter kContactSheetWriter = {".pcx", PlaceOnSheet, AbandonPicture};
