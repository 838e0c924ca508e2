#include "extract/image_decoders.h"

#include "extract/bytes_at_hand.h"
#include "extract/packed_rows.h"
#include "extract/planar_bands.h"
#include "extract/sparse_bands.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"

PixelCursorRecord PixelCursor;

namespace {


// The planar formats store every fourth byte of the PixelFile; a stretch of
// pixels of one plane goes into the PixelFile in one spaced write, with
// SectionNumber 9 as at every store. On a failed write the ticks of the
// groups read up to the failing pixel and of the pixels written before it
// are handed on, then the error report.
void WriteStretch(BytesAtHand& hand, std::uint32_t position, const std::uint8_t* bytes,
                  std::int32_t count) {
  Ending.SectionNumber = kSectionStoring;
  const std::int32_t written = SlotWriteSpaced(kOutputSlot, position, 4, bytes, count);
  if (ErrorCode != 0) {
    CountGroupsThrough(hand, bytes + written);
    hand.pending += written;
    PassTicks(hand);
    ReportErrorAndAbort();
  }
  CountGroupsThrough(hand, bytes + count - 1);
  hand.pending += count;
}

// One layer of the whole-image planar formats (16, 21, and each layer of 17):
// W x H bytes, plane 0 at positions 0, 4, 8, ... then planes 1 to 3. Bytes of
// a skipped value are not written, and not counted as pixels written.
template <bool kSkipZero, bool kSkipTransparent>
void DecodeWholeImagePlanes() {
  const std::uint32_t size = PixelCursor.ImageSize;
  auto skipped = [](std::uint8_t value) {
    return (kSkipZero && value == 0) || (kSkipTransparent && value == 255);
  };
  std::uint8_t ahead[8 * kGroupsReadAhead];
  BytesAtHand hand;
  StartBytesAtHand(hand, ahead);
  std::uint32_t plane = 0;
  std::uint32_t position = 0;
  std::uint32_t left = size;  // bytes of the layer still to take
  while (left > 0) {
    // Every byte of the layer is certain to be taken.
    if (hand.at == hand.end) RefillBytesAtHand(hand, static_cast<std::int32_t>(left));
    const std::uint8_t* bytes = hand.at;
    std::uint32_t count = static_cast<std::uint32_t>(hand.end - hand.at);
    if (count > left) count = left;
    hand.at += count;
    left -= count;
    std::uint32_t at = 0;
    while (at < count) {
      if (skipped(bytes[at])) {
        ++at;
        position += 4;
      } else {
        // A stretch of written bytes within the plane.
        std::uint32_t end = at + 1;
        std::uint32_t limit = at + (size - position + 3) / 4;
        if (limit > count) limit = count;
        while (end < limit && !skipped(bytes[end])) ++end;
        const std::int32_t stretch = static_cast<std::int32_t>(end - at);
        WriteStretch(hand, position, bytes + at, stretch);
        position += 4u * static_cast<std::uint32_t>(stretch);
        at = end;
      }
      if (position >= size) position = ++plane;
    }
  }
  FinishBytesAtHand(hand);
  PixelCursor.Position = position;
  PixelCursor.Remaining = 0;
  Ending.SectionNumber = kSectionConverting;
}

// Stores count literal pixels of a sparse row at position, position + 4, ...
// Those at or past the end of the image are never read back by a later
// stage: they are counted but not written, so a run that overshoots cannot
// grow the work file without bound.
void StoreSparseLiterals(BytesAtHand& hand, std::uint32_t position, const std::uint8_t* bytes,
                         std::int32_t count) {
  const std::uint32_t size = PixelCursor.ImageSize;
  std::int32_t at = 0;
  while (at < count) {
    if (position >= size) {
      // Outside the image; positions wrap as 32-bit file positions do.
      CountGroupsThrough(hand, bytes + at);
      ++hand.pending;
      ++at;
      position += 4;
      continue;
    }
    std::int32_t inside = static_cast<std::int32_t>((size - position + 3) / 4);
    if (inside > count - at) inside = count - at;
    WriteStretch(hand, position, bytes + at, inside);
    at += inside;
    position += 4u * static_cast<std::uint32_t>(inside);
  }
}

// Plane by plane, each plane row by row, each row a list of codes ending in
// 0: literal runs (1 to 127) and skips (128 to 255).
void DecodeSparseRuns(std::int32_t width, std::int32_t height) {
  std::uint8_t ahead[8 * kGroupsReadAhead];
  BytesAtHand hand;
  StartBytesAtHand(hand, ahead);
  // Code lists still to end after the current one: each takes a byte at least.
  std::int32_t lists_after = 4 * height;
  for (std::int32_t plane = 0; plane < 4; ++plane) {
    for (std::int32_t row = 0; row < height; ++row) {
      --lists_after;
      std::uint32_t position = static_cast<std::uint32_t>(row * width + plane);
      if (width == 0) continue;
      for (;;) {
        if (hand.at == hand.end) RefillBytesAtHand(hand, 1 + lists_after);
        const std::uint8_t code = *hand.at++;
        if (code == 0) break;
        if (code >= 128) {
          position += 4u * static_cast<std::uint32_t>(256 - code);
          continue;
        }
        std::int32_t count = code;
        while (count > 0) {
          // The literals, then this row's 0 at least.
          if (hand.at == hand.end) RefillBytesAtHand(hand, count + 1 + lists_after);
          std::int32_t take = static_cast<std::int32_t>(hand.end - hand.at);
          if (take > count) take = count;
          const std::uint8_t* bytes = hand.at;
          hand.at += take;
          StoreSparseLiterals(hand, position, bytes, take);
          position += 4u * static_cast<std::uint32_t>(take);
          count -= take;
        }
      }
    }
  }
  FinishBytesAtHand(hand);
  Ending.SectionNumber = kSectionFetching;
}

void StartCursor(std::uint32_t last_position, std::int32_t remaining) {
  PixelCursor.Position = 0;
  PixelCursor.PlaneStart = 0;
  PixelCursor.LastPosition = last_position;
  PixelCursor.Remaining = remaining;
}

}  // namespace

bool IsStorageFormat(std::uint8_t format) {
  return format == kOpaquePlanar || format == kLayeredPlanar || format == kPackedRows ||
         format == kTransparentPlanar || format == kSparseRuns;
}

bool IsOpaqueFormat(std::uint8_t format) {
  return format == kOpaquePlanar || format == kPackedRows;
}

bool DecodesInBands() {
  const std::int32_t size = ImageHeader.Height > 0 ? ImageHeader.Width * ImageHeader.Height : 0;
  if (size == 0) return false;
  switch (ImageHeader.Format) {
    case kOpaquePlanar:
    case kTransparentPlanar:
      return PlanarBandsFit(static_cast<std::uint32_t>(size), 1);
    case kLayeredPlanar:
      return PlanarBandsFit(static_cast<std::uint32_t>(size), 2);
    case kSparseRuns:
      return SparseBandsFit();
    default:
      return false;
  }
}

void DecodeImage(BandRows take) {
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
      if (PlanarBandsFit(PixelCursor.ImageSize, 1)) {
        DecodePlanarBands(kOpaquePlanar, take);
        break;
      }
      StartPixelReader();
      DecodeWholeImagePlanes<false, false>();
      break;
    case kTransparentPlanar:
      StartCursor(last, size);
      PixelCursor.SkipTransparent = 1;
      if (PlanarBandsFit(PixelCursor.ImageSize, 1)) {
        DecodePlanarBands(kTransparentPlanar, take);
        break;
      }
      FillTransparent(size);
      StartPixelReader();
      DecodeWholeImagePlanes<false, true>();
      break;
    case kLayeredPlanar:
      StartCursor(last, size);
      PixelCursor.Layers = 2;
      PixelCursor.SkipTransparent = 1;
      if (PlanarBandsFit(PixelCursor.ImageSize, 2)) {
        PixelCursor.SkipZero = 1;
        DecodePlanarBands(kLayeredPlanar, take);
        break;
      }
      FillTransparent(size);
      StartPixelReader();
      DecodeWholeImagePlanes<false, true>();
      // Layer 2 paints over layer 1 wherever it holds a colour other than 0
      // and 255. It starts at the archive's read position after layer 1's
      // whole groups.
      StartCursor(last, size);
      PixelCursor.SkipZero = 1;
      StartPixelReader();
      DecodeWholeImagePlanes<true, true>();
      break;
    case kPackedRows:
      StartCursor(static_cast<std::uint32_t>(width - 1), size);
      StartPixelReader();
      DecodePackedRows();
      break;
    case kSparseRuns:
      if (take != nullptr) {
        DecodeSparseBands(take);
        break;
      }
      FillTransparent(size);
      StartPixelReader();
      DecodeSparseRuns(width, height);
      break;
    default:
      break;
  }
}

void ResetPixelCursor() { PixelCursor = PixelCursorRecord{}; }
