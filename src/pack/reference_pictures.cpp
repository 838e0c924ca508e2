#include "pack/reference_pictures.h"

#include "extract/convert_archive.h"
#include "output/composition_observer.h"
#include "output/output_names.h"
#include "output/picture_writer.h"
#include "output/pixel_reader.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {

struct ObservedRun {
  std::vector<PlacedImage> canvas;  // the images on the canvas, in copy order
  bool promoted = false;            // the next picture shows the canvas
  ObservedConversion seen;
};
ObservedRun run;

// Reads the program-wide header and position, so it describes the right image only while those
// still belong to it.
PlacedImage CurrentImage(std::uint32_t offset, std::uint32_t stride) {
  PlacedImage image;
  image.ImagePosition = Conversion.ImagePosition;
  image.Offset = offset;
  image.Stride = stride;
  // An image of no rows (a negative height) is copied as nothing, as the
  // canvas shows it.
  image.Width = ImageHeader.Width > 0 ? ImageHeader.Width : 0;
  image.Height = ImageHeader.Height > 0 ? ImageHeader.Height : 0;
  return image;
}

void ImageDecoded() {
  const std::int32_t size = ImageHeader.Height > 0 ? ImageHeader.Width * ImageHeader.Height : 0;
  // An image two entries share keeps what its first decoding found.
  run.seen.DataEnds.try_emplace(Conversion.ImagePosition,
                                size == 0 ? Conversion.ImagePosition + 8 : PixelReaderNextPosition());
}

void CanvasBegun() { run.canvas.clear(); }
void ImageCopied(std::uint32_t offset, std::uint32_t stride) {
  run.canvas.push_back(CurrentImage(offset, stride));
}
void CanvasPromoted() { run.promoted = true; }

bool WriteAndObserve(const FinishedPage& page) {
  ReferencePicture picture;
  // The name the writer is about to give.
  picture.Name = FormOutputName();
  PlanPicture(page.Width, page.Height);
  picture.Plan = PicturePlan;
  picture.Transparent = page.Transparent;
  if (run.promoted) {
    picture.Images = run.canvas;
  } else {
    picture.Images.push_back(CurrentImage(0, static_cast<std::uint32_t>(ImageHeader.Width)));
  }
  run.promoted = false;
  const bool written = kPcxPictureWriter.WritePicture(page);
  if (written) run.seen.Pictures.push_back(std::move(picture));
  return written;
}

const PictureWriter kObservingWriter = {".pcx", WriteAndObserve};

// The conversion's writer and observer are the packer's while it runs, and
// the run's again however it ends.
class ObservingConversion {
 public:
  ObservingConversion() : writer_(PictureOutput.Writer) {
    PictureOutput.Writer = &kObservingWriter;
    CompositionObserver = CompositionObserverRecord{ImageDecoded, CanvasBegun, ImageCopied, CanvasPromoted};
  }
  ~ObservingConversion() {
    CompositionObserver = CompositionObserverRecord{};
    PictureOutput.Writer = writer_;
  }
  ObservingConversion(const ObservingConversion&) = delete;
  ObservingConversion& operator=(const ObservingConversion&) = delete;

 private:
  const PictureWriter* writer_;
};

}  // namespace

ObservedConversion ConvertAndObserve() {
  run = ObservedRun{};
  const ObservingConversion observing;
  Frontend.AskAboutSets = 0;
  ConvertArchive();
  return std::move(run.seen);
}
