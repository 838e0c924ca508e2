#include "extract/image_decoders.h"

#include "extract/conversion_state.h"
#include "extract/pixel_reader.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "platform/error_code.h"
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
inline void WritePixelAt(std::uint32_t position, std::uint8_t value) {
  if (position < PixelCursor.ImageSize) {
    SlotSeek(kOutputSlot, position);
    if (ErrorCode != 0) ReportErrorAndAbort();
    SlotWrite(kOutputSlot, &value, 1);
    if (ErrorCode != 0) ReportErrorAndAbort();
  }
  ProgressTick();
}

// Stores one byte at the cursor unless it is skipped, then advances the cursor.
inline void Store(std::uint8_t value) {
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
    Store(value);
    if (back_to_converting) Ending.SectionNumber = kSectionConverting;
  }
}

// The packed format completes each row (all four of its planes) before the
// next one begins, so a row is gathered in the ReadBuffer and goes into the
// PixelFile in one write: the same bytes at the same positions, without a
// file operation per pixel. Memory stays one row at most, whatever the height.
inline void StoreInRow(std::uint8_t value) {
  Ending.SectionNumber = 9;
  PixelCursorRecord& c = PixelCursor;
  const std::uint32_t width = static_cast<std::uint32_t>(c.Width);
  const std::uint32_t row_start = c.LastPosition + 1 - width;
  if (c.Position < c.ImageSize) ReadBuffer.Bytes[c.Position - row_start] = value;
  ProgressTick();
  --c.Remaining;
  if (c.Position == c.LastPosition) {
    if (row_start < c.ImageSize) {
      SlotSeek(kOutputSlot, row_start);
      if (ErrorCode != 0) ReportErrorAndAbort();
      SlotWrite(kOutputSlot, ReadBuffer.Bytes, static_cast<std::int32_t>(width));
      if (ErrorCode != 0) ReportErrorAndAbort();
    }
    c.Position = c.LastPosition + 1;
    c.PlaneStart = c.Position;
    c.LastPosition += width;
  } else {
    c.Position += 4;
    if (c.Position > c.LastPosition) {
      ++c.PlaneStart;
      c.Position = c.PlaneStart;
    }
  }
}

void DecodePackedRows() {
  ReadBuffer.Preloaded = 0;
  while (PixelCursor.Remaining > 0) {
    const std::uint8_t code = NextPixelByte();
    if (code < 128) {
      for (int n = 0; n <= code; ++n) StoreInRow(NextPixelByte());
    } else {
      const std::uint8_t value = NextPixelByte();
      for (int n = 0; n < 257 - code; ++n) StoreInRow(value);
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

void StorePixel(std::uint8_t value) { Store(value); }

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
