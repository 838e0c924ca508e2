#include "preview/show_writer.h"

#include <string>

#include "output/output_names.h"
#include "output/page_encoding.h"
#include "preview/page_scaling.h"
#include "preview/show_geometry.h"
#include "preview/terminal_picture.h"
#include "terminal/error_lines.h"
#include "terminal/standard_streams.h"

namespace {

// Checked as every write to standard output is: a failure ends the run
// with status 1 and its line.
void WriteOut(const std::string& bytes) { WriteStandardOutput(bytes); }

bool ShowPicture(const FinishedPage& page) {
  if (PlanPicture(page.Width, page.Height) == PlannedPicture::NoPixels) return false;
  const ShowGeometry geometry =
      PlanShow(PicturePlan.Width, PicturePlan.Height, ShowSettings.Mode, ShowSettings.Terminal);
  const ScaledPage scaled = ReadScaledPage(page, geometry.ScaledWidth, geometry.ScaledHeight);
  // Named only once it is read whole, as a written picture is.
  const std::string name = FormOutputName();
  TakeFormedNameAsShown();
  WriteOut(ShownOnOneLine(name) + ": " + std::to_string(PicturePlan.Width) + " x " +
           std::to_string(PicturePlan.Height) + "\n");
  if (geometry.Narrow && !ShowSettings.Quiet) {
    WriteOut("(drawn smaller: the terminal is " + std::to_string(ShowSettings.Terminal.Columns) +
             " columns wide, one symbol per 4 pixels needs " + std::to_string(geometry.ColumnsWanted) + ")\n");
  }
  WriteOut(DrawPicture(scaled.Rgba.data(), scaled.Width, scaled.Height, geometry, ShowSettings.Mode,
                       ShowSettings.Terminal.Colours) +
           "\n");
  return true;
}

}  // namespace

const PictureWriter kShowPictureWriter = {".pcx", ShowPicture};
