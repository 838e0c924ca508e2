#include "extract/image_decoders.h"

#include "extract/conversion_state.h"
#include "extract/pixel_reader.h"
#include "output/work_files.h"
#include "platform/file_slots.h"
#include "shell/console.h"
#include "shell/termination.h"

PixelCursorRecord PixelCursor;

namespace {

constexpr int kOutputSlot = 1;
constexpr std::int16_t kSectionConverting = 6;

// Writes one byte into the PixelFile. Positions past the image are never read
// back by any later stage, so they are counted but not written: a run code
// that overshoots cannot grow the work file without bound.
void WritePixelAt(std::uint32_t position, std::uint8_t value) {
  if (position >= PixelCursor.ImageSize) {
    ProgressTick();
    return;
  }
  SlotSeek(kOutputSlot, position);
  CheckError();
  SlotWrite(kOutputSlot, &value, 1);
  CheckErrorAndTick();
}

void StartCursor(std::uint32_t last_position, std::int32_t remaining) {
  PixelCursor.Position = 0;
  PixelCursor.PlaneStart = 0;
  PixelCursor.LastPosition = last_position;
  PixelCursor.Remaining = remaining;
}

// Formats 16 and 21, and each layer of format 17: the whole image plane by plane.
void DecodeWholeImagePlanes(bool back_to_converting) {
  while (PixelCursor.Remaining > 0) {
    const std::uint8_t value = NextPixelByte();
    if (back_to_converting) Ending.SectionNumber = kSectionConverting;
    StorePixel(value);
    if (back_to_converting) Ending.SectionNumber = kSectionConverting;
  }
}

void DecodePackedRows() {
  while (PixelCursor.Remaining > 0) {
    const std::uint8_t code = NextPixelByte();
    if (code < 128) {
      for (int n = 0; n <= code; ++n) StorePixel(NextPixelByte());
    } else {
      const std::uint8_t value = NextPixelByte();
      for (int n = 0; n < 257 - code; ++n) StorePixel(value);
    }
  }
}

void DecodeSparseRuns(std::int32_t width, std::int32_t height) {
  for (std::int32_t plane = 0; plane < 4; ++plane) {
    for (std::int32_t row = 0; row < height; ++row) {
      std::uint32_t position = static_cast<std::uint32_t>(row * width + plane);
      if (width == 0) continue;
      for (;;) {
        const std::uint8_t code = NextPixelByte();
        if (code == 0) break;
        if (code < 128) {
          for (int n = 0; n < code; ++n) {
            const std::uint8_t value = NextPixelByte();
            Ending.SectionNumber = 9;
            WritePixelAt(position, value);
            position += 4;
          }
        } else {
          position += 4u * static_cast<std::uint32_t>(256 - code);
        }
      }
    }
  }
}

}  // namespace

bool IsStorageFormat(std::uint8_t format) {
  return format == kOpaquePlanar || format == kLayeredPlanar || format == kPackedRows ||
         format == kTransparentPlanar || format == kSparseRuns;
}

bool IsOpaqueFormat(std::uint8_t format) {
  return format == kOpaquePlanar || format == kPackedRows;
}

void StorePixel(std::uint8_t value) {
  Ending.SectionNumber = 9;
  const bool skipped = (value == 255 && PixelCursor.SkipTransparent) ||
                       (value == 0 && PixelCursor.SkipZero);
  if (!skipped) WritePixelAt(PixelCursor.Position, value);
  --PixelCursor.Remaining;
  if (PixelCursor.Position == PixelCursor.LastPosition) {
    if (PixelCursor.Layers == 2) {
      PixelCursor.Position = 0;
      PixelCursor.PlaneStart = 0;
    } else {
      PixelCursor.Position = PixelCursor.LastPosition + 1;
      PixelCursor.PlaneStart = PixelCursor.Position;
      PixelCursor.LastPosition += static_cast<std::uint32_t>(PixelCursor.Width);
    }
  } else {
    PixelCursor.Position += 4;
  }
  if (PixelCursor.Position > PixelCursor.LastPosition) {
    // The next plane of the same stretch.
    ++PixelCursor.PlaneStart;
    PixelCursor.Position = PixelCursor.PlaneStart;
  }
}

void DecodeImage() {
  const std::int32_t width = ImageHeader.Width;
  const std::int32_t height = ImageHeader.Height;
  const std::int32_t size = height > 0 ? width * height : 0;
  PixelCursor = PixelCursorRecord{};
  PixelCursor.Width = width;
  PixelCursor.ImageSize = static_cast<std::uint32_t>(size);
  if (size == 0) return;
  const std::uint32_t last = static_cast<std::uint32_t>(size - 1);

  switch (ImageHeader.Format) {
    case kOpaquePlanar:
      StartCursor(last, size);
      StartPixelReader();
      DecodeWholeImagePlanes(true);
      break;
    case kTransparentPlanar:
      FillTransparent(size);
      StartCursor(last, size);
      PixelCursor.SkipTransparent = 1;
      StartPixelReader();
      DecodeWholeImagePlanes(true);
      break;
    case kLayeredPlanar:
      FillTransparent(size);
      StartCursor(last, size);
      PixelCursor.Layers = 2;
      PixelCursor.SkipTransparent = 1;
      StartPixelReader();
      DecodeWholeImagePlanes(true);
      // Layer 2 paints over layer 1 wherever it holds a colour other than 0 and 255.
      PixelCursor.Remaining = size;
      PixelCursor.SkipZero = 1;
      StartPixelReader();
      DecodeWholeImagePlanes(true);
      break;
    case kPackedRows:
      StartCursor(static_cast<std::uint32_t>(width - 1), size);
      StartPixelReader();
      DecodePackedRows();
      break;
    case kSparseRuns:
      FillTransparent(size);
      StartPixelReader();
      DecodeSparseRuns(width, height);
      break;
    default:
      break;
  }
}

void ResetPixelCursor() { PixelCursor = PixelCursorRecord{}; }
