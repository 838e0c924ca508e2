// The PNG writer: colour type 3 (palette), bit depth 8, the 256 entries of
// the page's palette, and a tRNS chunk giving entry 255 alpha 0 when the
// page is transparent. The picture is laid out by the same plan as the PCX
// and streamed row by row from the PixelFile into "big.tmp" through libpng,
// so memory holds one row of the picture and the compressor's window, never
// the picture.
//
// A PNG needs its palette before its rows, and the archive's palette routine
// appends its 768 bytes to the output file: they go into "big.tmp" first, are
// read back, and the work file is then written again from its start.
#include <png.h>

#include <cstring>
#include <vector>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "output/page_encoding.h"
#include "output/picture_writer.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/termination.h"

namespace {

// zlib's own default: a fair trade of size for time on drawn art.
constexpr int kCompressionLevel = 6;
constexpr std::int32_t kPaletteBytes = 768;
constexpr std::uint8_t kTransparentIndex = 255;

// The write being made, kept where the ending can still reach it should a
// failure end the program in the middle.
png_structp Png = nullptr;
png_infop PngInfo = nullptr;
// The rows being written, reused from picture to picture: a failure in the
// middle of a batch that goes on drops the frames without destructors, so
// nothing the write needs may be owned by a frame.
std::vector<std::uint8_t> ImageRow;
std::vector<std::uint8_t> WindowRow;
std::vector<std::uint8_t> BlankRow;

void WriteToWorkFile(png_structp, png_bytep bytes, png_size_t length) {
  SlotWrite(kOutputSlot, bytes, static_cast<std::int32_t>(length));
  CheckErrorAndTick();
}

void FlushNothing(png_structp) {}

// libpng reports a fault it cannot go on from (none is expected: every value
// given to it is in range) as a general failure of the picture.
[[noreturn]] void PngFault(png_structp, png_const_charp) {
  ErrorCode = kErrGeneralFailure;
  ReportErrorAndAbort();
}

void PngWarning(png_structp, png_const_charp) {}

// The page's palette: appended to a fresh "big.tmp" and read back. Leaves
// both slots closed.
void TakePalette(const FinishedPage& page, std::uint8_t palette[kPaletteBytes]) {
  CreateWorkFile(kBigTmp);
  page.AppendPalette(page.Transparent);
  SlotClose(kInputSlot);
  CheckError();
  SlotSeek(kOutputSlot, 0);
  CheckError();
  SlotRead(kOutputSlot, palette, kPaletteBytes);
  CheckError();
  SlotClose(kOutputSlot);
  CheckError();
}

void StartPng(std::int32_t width, std::int32_t height, const std::uint8_t palette[kPaletteBytes],
              bool transparent) {
  Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFault, PngWarning);
  if (Png == nullptr) PngFault(nullptr, nullptr);
  PngInfo = png_create_info_struct(Png);
  if (PngInfo == nullptr) PngFault(Png, nullptr);
  png_set_write_fn(Png, nullptr, WriteToWorkFile, FlushNothing);
  png_set_compression_level(Png, kCompressionLevel);
  png_set_IHDR(Png, PngInfo, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int n = 0; n < 256; ++n) {
    colours[n].red = palette[3 * n];
    colours[n].green = palette[3 * n + 1];
    colours[n].blue = palette[3 * n + 2];
  }
  png_set_PLTE(Png, PngInfo, colours, 256);
  if (transparent) {
    png_byte alpha[256];
    std::memset(alpha, 255, sizeof alpha);
    alpha[kTransparentIndex] = 0;
    png_set_tRNS(Png, PngInfo, alpha, 256, nullptr);
  }
  png_write_info(Png, PngInfo);
}

void EndPng() {
  png_write_end(Png, PngInfo);
  png_destroy_write_struct(&Png, &PngInfo);
}

// Rows of the plan: filler rows and margins are set in the row buffer, the
// image's pixels taken from the PixelFile (open as the input file, which is
// closed at the end).
void WritePlannedRows() {
  const PicturePlanRecord& plan = PicturePlan;
  std::vector<std::uint8_t>& row = ImageRow;
  std::vector<std::uint8_t>& window_row = WindowRow;
  std::vector<std::uint8_t>& blank_row = BlankRow;
  row.assign(static_cast<std::size_t>(plan.Width), 0);
  window_row.assign(static_cast<std::size_t>(plan.Width), 0);
  // Window rows belong to screen pages only, which are at least 320 wide.
  if (plan.TopWindow + plan.BottomWindow > 0) std::memset(window_row.data() + 16, kTransparentIndex, 88);
  blank_row.assign(static_cast<std::size_t>(plan.Width), 0);
  Ending.SectionNumber = kSectionEncoding;
  for (std::int32_t n = 0; n < plan.TopBlank; ++n) png_write_row(Png, blank_row.data());
  for (std::int32_t n = 0; n < plan.TopWindow; ++n) png_write_row(Png, window_row.data());

  StartPixelReader();
  PreloadPixelFile();
  TakeGroupsFromReadBuffer();
  std::uint8_t* at = row.data();
  std::memset(at + plan.LeftZero, kTransparentIndex, static_cast<std::size_t>(plan.LeftWindow));
  std::uint8_t* image = at + plan.LeftZero + plan.LeftWindow;
  std::memset(image + plan.ImageWidth, kTransparentIndex,
              static_cast<std::size_t>(plan.RightWindow));
  for (std::int32_t n = 0; n < plan.ImageRows; ++n) {
    TakePixelBytes(image, plan.ImageWidth);
    Ending.SectionNumber = kSectionEncoding;
    png_write_row(Png, at);
  }
  TakeGroupsFromFile();
  SlotClose(kInputSlot);
  CheckError();

  for (std::int32_t n = 0; n < plan.BottomWindow; ++n) png_write_row(Png, window_row.data());
  for (std::int32_t n = 0; n < plan.BottomBlank; ++n) png_write_row(Png, blank_row.data());
}

// A write given up in the middle (a batch going on past a failure).
void AbandonPng() {
  if (Png != nullptr) png_destroy_write_struct(&Png, &PngInfo);
}

bool WritePngPicture(const FinishedPage& page) {
  if (!PlanPicture(page.Width, page.Height)) return false;
  PrintText("Compressing");
  std::uint8_t palette[kPaletteBytes];
  TakePalette(page, palette);

  OpenPixelFile();
  CreateWorkFile(kBigTmp);
  StartPng(PicturePlan.Width, PicturePlan.Height, palette, page.Transparent);
  WritePlannedRows();
  EndPng();
  Ending.SectionNumber = kSectionFinishPicture;
  SlotClose(kOutputSlot);
  CheckError();
  page.OpenArchiveAgain();
  NameFinishedPicture();
  return true;
}

}  // namespace

const PictureWriter kPngPictureWriter = {".png", WritePngPicture, AbandonPng};
