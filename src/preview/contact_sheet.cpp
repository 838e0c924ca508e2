/*
 * Builds one PNG holding a labelled thumbnail of each picture, laid out in a grid.
 * PlanContactSheet fixes the grid from the expected number of pictures, and Open starts the file
 * with that size. Place then draws into a band one row of cells high, which goes to the PNG stream
 * when the row is full, so the whole sheet is not held in memory. Finish must follow the last
 * picture, as it supplies the rows still owed. The picture writer reaches the sheet through
 * open_sheet.
 */
#include "preview/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "files/error_code.h"
#include "output/output_names.h"
#include "output/page_encoding.h"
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

// The sheet the writer places pages on: the one open, owned by the run.
ContactSheet* open_sheet = nullptr;

// y counts from the top of the band, not of the sheet. It is widened before multiplying, and a
// pixel takes three bytes.
void PutPixel(std::vector<std::uint8_t>& band, const ContactSheetPlan& plan, std::int32_t x, std::int32_t y,
              const std::uint8_t colour[3]) {
  std::uint8_t* at = band.data() + (static_cast<std::size_t>(y) * plan.Width + x) * 3;
  at[0] = colour[0];
  at[1] = colour[1];
  at[2] = colour[2];
}

void PlaceThumbnail(std::vector<std::uint8_t>& band, const ContactSheetPlan& plan, std::int32_t cell_x,
                    const ScaledPage& thumbnail) {
  // Centres the thumbnail in its box: 100 rows in a box of 120 start 10 below the box's top.
  const std::int32_t left = cell_x + (plan.BoxWidth - thumbnail.Width) / 2;
  const std::int32_t top = kGap + (plan.BoxHeight - thumbnail.Height) / 2;
  const std::uint8_t* from = thumbnail.Rgba.data();
  for (std::int32_t y = 0; y < thumbnail.Height; ++y) {
    std::uint8_t* to = band.data() + (static_cast<std::size_t>(top + y) * plan.Width + left) * 3;
    for (std::int32_t x = 0; x < thumbnail.Width; ++x, from += 4, to += 3) {
      const unsigned alpha = from[3];
      for (int c = 0; c < 3; ++c) {
        // Blends over the background; 127 rounds to nearest. Alpha 255 gives the colour itself and
        // 0 the background, while 200 over 0 at alpha 128 gives 25727 / 255 = 100.
        to[c] = static_cast<std::uint8_t>((from[c] * alpha + kSheetBackground[c] * (255 - alpha) + 127) / 255);
      }
    }
  }
}

void PlaceLabel(std::vector<std::uint8_t>& band, const ContactSheetPlan& plan, std::int32_t cell_x,
                const std::string& name) {
  const LabelFont& font = *plan.Font;
  const std::string text = LabelText(name, plan.BoxWidth / font.Width);
  const std::int32_t left = cell_x + (plan.BoxWidth - static_cast<std::int32_t>(text.size()) * font.Width) / 2;
  const std::int32_t top = kGap + plan.BoxHeight + 1;
  for (std::size_t n = 0; n < text.size(); ++n) {
    // The cast keeps characters from 128 up from becoming a negative index. A glyph has one byte a
    // row, its top bit leftmost, so a font can be at most 8 wide.
    const std::uint8_t* glyph = font.Rows + static_cast<std::size_t>(static_cast<unsigned char>(text[n])) * font.Height;
    for (int y = 0; y < font.Height; ++y) {
      for (int x = 0; x < font.Width; ++x) {
        if ((glyph[y] >> (7 - x)) & 1) {
          PutPixel(band, plan, left + static_cast<std::int32_t>(n) * font.Width + x, top + y, kSheetLabel);
        }
      }
    }
  }
}

// Needs a sheet between Open and Finish; the pointer is null otherwise.
bool PlaceOnOpenSheet(const FinishedPage& page) { return open_sheet->Place(page); }

}  // namespace

// For 1000 pictures, 160 by 120 boxes need 19,200,000 pixels, too many, while 128 by 96 need
// 12,288,000. Cells are then 132 wide, 31 fit in a row, 33 rows are needed, and the sheet is 4 +
// 31 * 132 = 4096 wide.
ContactSheetPlan PlanContactSheet(std::int64_t pictures) {
  ContactSheetPlan plan;
  // At least one, so that Columns cannot be 0 where it divides.
  plan.Pictures = std::max<std::int64_t>(pictures, 1);
  // The smallest box stands when none fits the limit, as with more than 9259 pictures.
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
  // From the top: the gap, the box, a blank row, the label, a blank row. PlaceThumbnail and
  // PlaceLabel count on this order.
  plan.CellHeight = kGap + plan.BoxHeight + 1 + plan.Font->Height + 1;
  plan.Columns = static_cast<int>(std::min<std::int64_t>(plan.Pictures, (kMostWidth - kGap) / plan.CellWidth));
  plan.Rows = (plan.Pictures + plan.Columns - 1) / plan.Columns;
  plan.Width = kGap + plan.Columns * plan.CellWidth;
  plan.Height = plan.Rows * plan.CellHeight + kGap;
  return plan;
}

// Shrinks to fit the box but does not enlarge. A picture 640 wide and shown 400 high has factors
// 0.25 and 0.3 in a 160 by 120 box; the smaller gives 160 by 100. The clamp keeps a very flat or
// narrow picture at least one pixel each way.
void ThumbnailSize(std::int32_t width, std::int32_t height, const ContactSheetPlan& plan,
                   std::int32_t& thumbnail_width, std::int32_t& thumbnail_height) {
  const double shown = ShownHeight(width, height);
  const double scale = std::min({1.0, plan.BoxWidth / static_cast<double>(width), plan.BoxHeight / shown});
  thumbnail_width = std::clamp(static_cast<std::int32_t>(std::lround(width * scale)), 1, plan.BoxWidth);
  thumbnail_height = std::clamp(static_cast<std::int32_t>(std::lround(shown * scale)), 1, plan.BoxHeight);
}

ContactSheet::ContactSheet(const std::string& shown_name, std::int64_t pictures)
    : plan_(PlanContactSheet(pictures)), shown_name_(shown_name) {}

ContactSheet::~ContactSheet() {
  // Another sheet may have been opened since, and its pointer must stay.
  if (open_sheet == this) open_sheet = nullptr;
}

bool ContactSheet::Open(const std::string& dos_path) {
  file_.Create(dos_path);
  if (ErrorCode != 0) return false;
  band_.assign(static_cast<std::size_t>(plan_.Width) * plan_.CellHeight * 3, 0);
  ClearBand();
  PngLayout layout;
  layout.Width = plan_.Width;
  layout.Height = static_cast<std::int32_t>(plan_.Height);
  layout.Indexed = false;
  const bool careful = static_cast<std::int64_t>(plan_.Width) * plan_.Height <= kCarefulPixels;
  layout.Level = careful ? 6 : 1;
  layout.FilterRows = careful;
  // The stream's callback holds this, so the sheet must stay at its address while png_ lives.
  png_ = std::make_unique<PngStream>(
      layout, [this](const std::uint8_t* bytes, std::size_t length) { WriteToFile(bytes, length); });
  open_sheet = this;
  return true;
}

void ContactSheet::ClearBand() {
  for (std::size_t at = 0; at < band_.size(); at += 3) {
    band_[at] = kSheetBackground[0];
    band_[at + 1] = kSheetBackground[1];
    band_[at + 2] = kSheetBackground[2];
  }
}

// The sheet's file could not take its bytes: the run ends, naming it; the
// file goes with the sheet as the ending unwinds.
void ContactSheet::WriteToFile(const std::uint8_t* bytes, std::size_t length) {
  file_.Write(bytes, length);
  if (ErrorCode == 0) return;
  WriteErrorLine(shown_name_ + ": cannot be written: " + FailureWords(ErrorCode));
  AbortAfterItsLine();
}

void ContactSheet::WriteRows(const std::uint8_t* rows, std::int64_t count) {
  const std::size_t stride = static_cast<std::size_t>(plan_.Width) * 3;
  for (std::int64_t n = 0; n < count; ++n) png_->Row(rows + static_cast<std::size_t>(n) * stride);
}

void ContactSheet::WriteBand() {
  WriteRows(band_.data(), plan_.CellHeight);
  ++bands_written_;
  // The next row starts blank, so unused cells show background; Finish relies on this too.
  ClearBand();
}

bool ContactSheet::Place(const FinishedPage& page) {
  // Turned away before placed_ moves, so it takes up no cell.
  if (PlanPicture(page.Width, page.Height) == PlannedPicture::NoPixels) return false;
  if (placed_ >= plan_.Pictures) {
    // More pictures than the sheet was made for: none is expected (the
    // count comes from walking the same archives); they are left off.
    FormOutputName();
    TakeFormedNameAsShown();
    page.OpenArchiveAgain();
    return true;
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  ThumbnailSize(PicturePlan.Width, PicturePlan.Height, plan_, width, height);
  const ScaledPage thumbnail = ReadScaledPage(page, width, height);
  const std::string name = FormOutputName();
  TakeFormedNameAsShown();
  // With 31 columns of 132, the picture placed when placed_ is 33 goes in column 2, at 4 + 264 =
  // 268.
  const std::int32_t cell_x = kGap + static_cast<std::int32_t>(placed_ % plan_.Columns) * plan_.CellWidth;
  PlaceThumbnail(band_, plan_, cell_x, thumbnail);
  PlaceLabel(band_, plan_, cell_x, name);
  ++placed_;
  if (placed_ % plan_.Columns == 0) WriteBand();
  return true;
}

void ContactSheet::Finish() {
  // Writes a last row left partly filled. The loop after it adds blank bands when fewer pictures
  // came than planned, because the PNG's height was fixed in Open.
  if (placed_ % plan_.Columns != 0) WriteBand();
  while (bands_written_ < plan_.Rows) WriteBand();
  // The bottom margin, taken from the cleared band, brings the rows to Rows * CellHeight + kGap,
  // the planned height.
  WriteRows(band_.data(), kGap);
  // Ending the stream can still send bytes through WriteToFile, so the file is finished last.
  png_->End();
  png_.reset();
  open_sheet = nullptr;
  file_.Finish();
}

const PictureWriter kContactSheetWriter = {".pcx", PlaceOnOpenSheet};
