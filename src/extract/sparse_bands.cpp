#include "extract/sparse_bands.h"

#include <cstring>

#include "extract/image_decoders.h"
#include "extract/interleave_planes.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"

namespace {

// A band is about this many pixels: it stays in the cache while it is put
// together and encoded.
constexpr std::uint32_t kBandPixels = 65536;
constexpr std::uint32_t kLongestPlaneRow = 255;
constexpr std::uint32_t kPartRoom = kBandPixels / 4 + kLongestPlaneRow;
constexpr std::uint32_t kReadBytes = 32768;

// Where each plane's lists begin, as offsets from the image's first byte,
// and the bytes of the whole stream, found by SparseBandsFit.
struct SparsePlan {
  std::uint32_t start = 0;
  std::uint32_t planes[4] = {};
  std::uint32_t length = 0;
};
SparsePlan plan;

// A reader of one plane's lists: its bytes read ahead from the archive.
struct PlaneReader {
  std::uint32_t next = 0;  // archive position of the next byte to read
  std::uint32_t at = 0;    // next byte within bytes
  std::uint32_t end = 0;   // bytes read
  std::uint8_t bytes[kReadBytes];
};

// Fixed storage: the four readers, the band's part of each plane and the band
// with room before and after it for the row encoder's reads.
PlaneReader g_readers[4];
std::uint8_t g_parts[4][kPartRoom];
alignas(16) std::uint8_t g_band_room[16 + 4 * kPartRoom + 64];
std::uint8_t* const g_band = g_band_room + 16;

// Reads more of the plane's bytes; false when the archive gives none (its
// end, or a failure: ErrorCode set).
bool Refill(PlaneReader& reader, std::uint32_t file_length) {
  if (reader.next >= file_length) return false;
  const std::uint32_t left = file_length - reader.next;
  const std::uint32_t want = left < kReadBytes ? left : kReadBytes;
  SlotSeek(kInputSlot, reader.next);
  if (ErrorCode != 0) return false;
  const std::int32_t got = SlotRead(kInputSlot, reader.bytes, static_cast<std::int32_t>(want));
  if (ErrorCode != 0 || got <= 0) return false;
  reader.next += static_cast<std::uint32_t>(got);
  reader.at = 0;
  reader.end = static_cast<std::uint32_t>(got);
  return true;
}

// The first pass: every list of the image, from start, noting where each
// plane's lists begin. False where a literal run goes past its row or the
// stream does not end before the archive does.
bool Survey(std::uint32_t start, std::uint32_t file_length, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t plane_row = width / 4;
  PlaneReader& reader = g_readers[0];
  reader.next = start;
  reader.at = 0;
  reader.end = 0;
  std::uint32_t taken = 0;  // bytes of the stream so far
  // One byte of the stream; false at the end of the archive.
  auto next_byte = [&](std::uint8_t& byte) {
    if (reader.at == reader.end && !Refill(reader, file_length)) return false;
    byte = reader.bytes[reader.at++];
    ++taken;
    return true;
  };
  for (std::uint32_t k = 0; k < 4; ++k) {
    plan.planes[k] = taken;
    for (std::uint32_t row = 0; row < height; ++row) {
      std::uint32_t q = 0;  // within the row of the plane
      for (;;) {
        std::uint8_t code = 0;
        if (!next_byte(code)) return false;
        if (code == 0) break;
        if (code >= 128) {
          q += 256u - code;
          continue;
        }
        if (q + code > plane_row) return false;
        q += code;
        // The literals are passed over.
        std::uint32_t skip = code;
        while (skip > 0) {
          if (reader.at == reader.end && !Refill(reader, file_length)) return false;
          const std::uint32_t here = reader.end - reader.at < skip ? reader.end - reader.at : skip;
          reader.at += here;
          taken += here;
          skip -= here;
        }
      }
    }
  }
  plan.start = start;
  plan.length = taken;
  // The groups the reader takes lie whole before the end of the archive.
  const std::uint64_t groups_end = std::uint64_t{start} + 8u * ((std::uint64_t{taken} + 7) / 8);
  return groups_end <= file_length;
}

// Passes the ticks held, then ends in the error report.
[[noreturn]] void FailReading(std::int32_t& ticks) {
  ProgressTicks(ticks);
  ticks = 0;
  if (ErrorCode == 0) ErrorCode = kErrEndOfFile;
  ReportErrorAndAbort();
}

std::uint8_t TakeByte(PlaneReader& reader, std::uint32_t file_length, std::int32_t& ticks) {
  if (reader.at == reader.end && !Refill(reader, file_length)) FailReading(ticks);
  return reader.bytes[reader.at++];
}

// The band's rows of one plane: each row's list over the transparent colour.
void DecodePlaneRows(std::uint32_t k, std::uint32_t rows, std::uint32_t plane_row, std::uint32_t file_length,
                     std::int32_t& ticks) {
  PlaneReader& reader = g_readers[k];
  std::uint8_t* part = g_parts[k];
  std::memset(part, 255, std::size_t{rows} * plane_row);
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::uint8_t* to = part + std::size_t{row} * plane_row;
    std::uint32_t q = 0;
    for (;;) {
      const std::uint8_t code = TakeByte(reader, file_length, ticks);
      if (code == 0) break;
      if (code >= 128) {
        q += 256u - code;
        continue;
      }
      ticks += code;
      std::uint32_t count = code;
      while (count > 0) {
        if (reader.at == reader.end && !Refill(reader, file_length)) FailReading(ticks);
        const std::uint32_t here = reader.end - reader.at < count ? reader.end - reader.at : count;
        std::memcpy(to + q, reader.bytes + reader.at, here);
        reader.at += here;
        q += here;
        count -= here;
      }
    }
  }
}

}  // namespace

bool SparseBandsFit() {
  const std::uint8_t kept_code = ErrorCode;
  const std::uint32_t width = static_cast<std::uint32_t>(ImageHeader.Width);
  const std::int32_t height = ImageHeader.Height;
  const std::uint32_t start = SlotPosition(kInputSlot);
  bool fits = ErrorCode == 0;
  const std::uint32_t length = fits ? SlotSize(kInputSlot) : 0;
  fits = fits && ErrorCode == 0 && width > 0 && width <= 4 * kLongestPlaneRow && height > 0 &&
         Survey(start, length, width, static_cast<std::uint32_t>(height));
  ErrorCode = 0;
  SlotSeek(kInputSlot, start);
  ErrorCode = kept_code;
  return fits;
}

void DecodeSparseBands(BandRows take) {
  const std::uint32_t width = static_cast<std::uint32_t>(PixelCursor.Width);
  const std::uint32_t size = PixelCursor.ImageSize;
  const std::uint32_t height = size / width;
  const std::uint32_t plane_row = width / 4;
  // The transparent prefill's pieces, counted as FillTransparent counts them.
  ProgressTicks(static_cast<std::int32_t>(size / 80 + (size % 80 != 0)));
  StartPixelReader();
  const std::uint32_t file_length = PixelReader.FileLength;
  const std::uint32_t groups = (plan.length + 7) / 8;
  Ending.SectionNumber = kSectionFetching;
  // One unit for each group the reader takes.
  std::int32_t ticks = static_cast<std::int32_t>(groups);
  for (std::uint32_t k = 0; k < 4; ++k) {
    g_readers[k].next = plan.start + plan.planes[k];
    g_readers[k].at = 0;
    g_readers[k].end = 0;
  }
  const std::uint8_t* const parts[4] = {g_parts[0], g_parts[1], g_parts[2], g_parts[3]};
  const std::uint32_t band_rows = kBandPixels / width > 0 ? kBandPixels / width : 1;
  for (std::uint32_t row = 0; row < height; row += band_rows) {
    const std::uint32_t rows = height - row < band_rows ? height - row : band_rows;
    for (std::uint32_t k = 0; k < 4; ++k) DecodePlaneRows(k, rows, plane_row, file_length, ticks);
    InterleavePlaneParts(parts, rows * plane_row, g_band);
    ProgressTicks(ticks);
    ticks = 0;
    take(g_band, static_cast<std::int32_t>(rows));
    Ending.SectionNumber = kSectionFetching;
  }

  // The reader ends where the usual decoding leaves it: after the groups
  // taken, within the last one when the stream ends inside it.
  PixelReader.WholeGroupsLeft = (file_length - plan.start) / 8 - groups;
  PixelReader.TailTaken = 0;
  if (plan.length % 8 != 0) {
    SlotSeek(kInputSlot, plan.start + 8 * (groups - 1));
    if (ErrorCode == 0) SlotRead(kInputSlot, PixelReader.Group, 8);
    if (ErrorCode != 0) ReportErrorAndAbort();
    PixelReader.ByteIndex = static_cast<std::int16_t>(plan.length % 8);
  } else {
    SlotSeek(kInputSlot, plan.start + plan.length);
    if (ErrorCode != 0) ReportErrorAndAbort();
    PixelReader.ByteIndex = 8;
  }
}
