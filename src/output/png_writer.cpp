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

#include <csetjmp>
#include <cstring>
#include <exception>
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

// One picture's write through libpng. libpng's frames are C: nothing may
// unwind through them, so a failure met inside them (a full disk under the
// write callback, Esc at its progress tick, a fault of libpng's own) is
// kept, libpng is left by its own jump back into our frame
// (RunInsideLibpng), and the failure is thrown again from there. The write
// is destroyed with its owner however the picture ends.
class PngWrite {
 public:
  PngWrite() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, Fault, Warning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (png_ == nullptr || info_ == nullptr) {
      ErrorCode = kErrGeneralFailure;
      ReportErrorAndAbort();
    }
    png_set_write_fn(png_, this, WriteToWorkFile, FlushNothing);
  }
  ~PngWrite() { png_destroy_write_struct(&png_, &info_); }
  PngWrite(const PngWrite&) = delete;
  PngWrite& operator=(const PngWrite&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

  // Runs step, which calls libpng; a failure raised inside libpng's frames
  // comes out of here as it was raised.
  template <typename Step>
  void RunInsideLibpng(const Step& step) {
    if (setjmp(png_jmpbuf(png_)) != 0) {
      std::exception_ptr failure = std::move(failure_);
      failure_ = nullptr;
      std::rethrow_exception(failure);
    }
    step();
  }

 private:
  static PngWrite& Of(png_structp png) { return *static_cast<PngWrite*>(png_get_io_ptr(png)); }

  // Called inside libpng: the failure is kept and libpng left by its jump.
  static void WriteToWorkFile(png_structp png, png_bytep bytes, png_size_t length) {
    PngWrite& write = Of(png);
    try {
      SlotWrite(kOutputSlot, bytes, static_cast<std::int32_t>(length));
      CheckErrorAndTick();
      return;
    } catch (...) {
      write.failure_ = std::current_exception();
    }
    png_error(png, "the write failed");
  }

  static void FlushNothing(png_structp) {}

  // libpng reports a fault it cannot go on from (none is expected: every
  // value given to it is in range) as a general failure of the picture,
  // unless a failure of ours is already on its way out.
  [[noreturn]] static void Fault(png_structp png, png_const_charp) {
    PngWrite& write = *static_cast<PngWrite*>(png_get_error_ptr(png));
    if (write.failure_ == nullptr) {
      try {
        ErrorCode = kErrGeneralFailure;
        ReportErrorAndAbort();
      } catch (...) {
        write.failure_ = std::current_exception();
      }
    }
    png_longjmp(png, 1);
  }

  static void Warning(png_structp, png_const_charp) {}

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::exception_ptr failure_;
};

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

void StartPng(PngWrite& write, std::int32_t width, std::int32_t height, const std::uint8_t palette[kPaletteBytes],
              bool transparent) {
  png_structp png = write.png();
  png_infop info = write.info();
  png_color colours[256];
  for (int n = 0; n < 256; ++n) {
    colours[n].red = palette[3 * n];
    colours[n].green = palette[3 * n + 1];
    colours[n].blue = palette[3 * n + 2];
  }
  png_byte alpha[256];
  std::memset(alpha, 255, sizeof alpha);
  alpha[kTransparentIndex] = 0;
  write.RunInsideLibpng([&] {
    png_set_compression_level(png, kCompressionLevel);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    if (transparent) png_set_tRNS(png, info, alpha, 256, nullptr);
    png_write_info(png, info);
  });
}

// Rows of the plan: filler rows and margins are set in the row buffer, the
// image's pixels taken from the PixelFile (open as the input file, which is
// closed at the end).
void WritePlannedRows(PngWrite& write) {
  const PicturePlanRecord& plan = PicturePlan;
  png_structp png = write.png();
  const auto write_row = [&write, png](const std::uint8_t* row) {
    write.RunInsideLibpng([png, row] { png_write_row(png, row); });
  };
  std::vector<std::uint8_t> row(static_cast<std::size_t>(plan.Width), 0);
  std::vector<std::uint8_t> window_row(static_cast<std::size_t>(plan.Width), 0);
  // Window rows belong to screen pages only, which are at least 320 wide.
  if (plan.TopWindow + plan.BottomWindow > 0) std::memset(window_row.data() + 16, kTransparentIndex, 88);
  const std::vector<std::uint8_t> blank_row(static_cast<std::size_t>(plan.Width), 0);
  Ending.SectionNumber = kSectionEncoding;
  for (std::int32_t n = 0; n < plan.TopBlank; ++n) write_row(blank_row.data());
  for (std::int32_t n = 0; n < plan.TopWindow; ++n) write_row(window_row.data());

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
    write_row(at);
  }
  TakeGroupsFromFile();
  SlotClose(kInputSlot);
  CheckError();

  for (std::int32_t n = 0; n < plan.BottomWindow; ++n) write_row(window_row.data());
  for (std::int32_t n = 0; n < plan.BottomBlank; ++n) write_row(blank_row.data());
}

bool WritePngPicture(const FinishedPage& page) {
  // A PNG holds a page of any size a layout makes.
  if (PlanPicture(page.Width, page.Height) == PlannedPicture::NoPixels) return false;
  PrintText("Compressing");
  std::uint8_t palette[kPaletteBytes];
  TakePalette(page, palette);

  OpenPixelFile();
  CreateWorkFile(kBigTmp);
  {
    PngWrite write;
    StartPng(write, PicturePlan.Width, PicturePlan.Height, palette, page.Transparent);
    WritePlannedRows(write);
    png_structp png = write.png();
    png_infop info = write.info();
    write.RunInsideLibpng([png, info] { png_write_end(png, info); });
  }
  Ending.SectionNumber = kSectionFinishPicture;
  SlotClose(kOutputSlot);
  CheckError();
  page.OpenArchiveAgain();
  NameFinishedPicture();
  return true;
}

}  // namespace

const PictureWriter kPngPictureWriter = {".png", WritePngPicture};
