#include "output/streamed_page.h"

#include "output/composition_observer.h"
#include "output/page_encoding.h"
#include "output/pcx_writer.h"
#include "output/picture_writer.h"
#include "output/read_buffer.h"
#include "shell/console.h"
#include "shell/termination.h"

namespace {

// The ticks of the picture's rows, held until the decoding is done.
std::int32_t held_ticks = 0;

// While one lives, the row encoder's ticks go to held_ticks.
class RowTicksHeld {
 public:
  RowTicksHeld() { HoldRowTicks(&held_ticks); }
  ~RowTicksHeld() { HoldRowTicks(nullptr); }
  RowTicksHeld(const RowTicksHeld&) = delete;
  RowTicksHeld& operator=(const RowTicksHeld&) = delete;
};

// The ticks the PCX writer's reading of a PixelFile of size bytes counts:
// one for each group read from the file after the first ReadBuffer's worth,
// which the preload takes without any.
std::int32_t PixelFileReadTicks(std::uint32_t size) {
  const std::uint32_t preloaded = static_cast<std::uint32_t>(kReadBufferSize);
  return size > preloaded ? static_cast<std::int32_t>((size - preloaded + 7) / 8) : 0;
}

}  // namespace

bool PageStreams(std::int32_t width, std::int32_t height) {
  return PictureOutput.Writer == &kPcxPictureWriter && CompositionObserver.ImageDecoded == nullptr &&
         PlanPicture(width, height) == PlannedPicture::Planned;
}

void BeginStreamedPage() {
  held_ticks = 0;
  CreatePcxWorkFileUncounted();
  const RowTicksHeld hold;
  PcxWriter.RowWidth = PicturePlan.Width;
  WriteBlankRows(PicturePlan.TopBlank);
  WriteWindowRows(PicturePlan.TopWindow);
}

void StreamPageRows(const std::uint8_t* rows, std::int32_t count) {
  const RowTicksHeld hold;
  const PicturePlanRecord& plan = PicturePlan;
  Ending.SectionNumber = kSectionEncoding;
  for (std::int32_t row = 0; row < count; ++row) {
    WriteSolidRun(0, plan.LeftZero);
    WriteSolidRun(255, plan.LeftWindow);
    EncodeImageRowFrom(rows + static_cast<std::size_t>(row) * static_cast<std::size_t>(plan.ImageWidth),
                       plan.ImageWidth);
    WriteSolidRun(255, plan.RightWindow);
    WriteSolidRun(0, plan.RightZero);
  }
}

void FinishStreamedPage(const FinishedPage& page) {
  const PicturePlanRecord& plan = PicturePlan;
  // The PCX work file's first write, then the picture's rows, as the
  // writer counts them over the PixelFile.
  ProgressTick();
  PrintText("Compressing");
  ProgressDots(held_ticks);
  ProgressTicks(PixelFileReadTicks(static_cast<std::uint32_t>(plan.ImageWidth) *
                                   static_cast<std::uint32_t>(plan.ImageRows)));
  held_ticks = 0;
  Ending.SectionNumber = kSectionEncoding;
  WriteWindowRows(plan.BottomWindow);
  WriteBlankRows(plan.BottomBlank);
  PcxWriter.RowWidth = kScreenWidth;
  WritePaletteTrailer(page);
  FinishPcx(plan.Width, plan.Height);
}
