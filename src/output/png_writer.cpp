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
#include "files/file_slots.h"
#include "output/page_encoding.h"
#include "output/picture_writer.h"
#include "output/planned_rows.h"
#include "output/png_stream.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/termination.h"

namespace {

// zlib's own default: a fair trade of size for time on drawn art.
constexpr int kCompressionLevel = 6;

// Called inside libpng, which the stream leaves by its own jump should the
// write fail (a full disk) or Esc end the work at its progress tick.
void WriteToWorkFile(const std::uint8_t* bytes, std::size_t length) {
  SlotWrite(kOutputSlot, bytes, static_cast<std::int32_t>(length));
  CheckErrorAndTick();
}

bool WritePngPicture(const FinishedPage& page) {
  // A PNG holds a page of any size a layout makes.
  if (PlanPicture(page.Width, page.Height) == PlannedPicture::NoPixels) return false;
  PrintText("Compressing");
  std::uint8_t palette[kPaletteBytes];
  TakePagePalette(page, palette);

  OpenPixelFile();
  CreateWorkFile(kBigTmp);
  {
    PngLayout layout;
    layout.Width = PicturePlan.Width;
    layout.Height = PicturePlan.Height;
    layout.Palette = palette;
    layout.Transparent = page.Transparent;
    layout.Level = kCompressionLevel;
    PngStream png(layout, WriteToWorkFile);
    ReadPlannedRows([&png](const std::uint8_t* row, bool) { png.Row(row); });
    png.End();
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
