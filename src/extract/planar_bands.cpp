#include "extract/planar_bands.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Each plane's part of a band is read in one piece of at least this many
// bytes (when the image is that large): as large as the slot's own window,
// so the read goes straight from the file into the band's storage.
constexpr std::uint32_t kPlanePartBytes = 65536;
// A plane row is at most 255 bytes (1020 pixels).
constexpr std::uint32_t kLongestPlaneRow = 255;
constexpr std::uint32_t kPlanePartRoom = kPlanePartBytes + kLongestPlaneRow;

// Fixed storage: the stored bytes of the band's four planes, and the band,
// with room before and after it for the row encoder's reads.
std::uint8_t g_planes[4][kPlanePartRoom];
alignas(16) std::uint8_t g_band_room[16 + 4 * kPlanePartRoom + 64];
std::uint8_t* const g_band = g_band_room + 16;
// Layer 2 of the layered format, put together as the band is.
alignas(16) std::uint8_t g_layer[4 * kPlanePartRoom];

std::uint32_t WholeGroups(std::uint32_t size) { return size / 8 + (size % 8 != 0 ? 1 : 0); }

// Ticks counted and not yet handed on, handed on before every file operation
// that can fail, so the dots shown before an error report are those of the
// work done before it.
struct BandTicks {
  std::int32_t pending = 0;
  void Pass() {
    ProgressTicks(pending);
    pending = 0;
  }
};

void ReadPlanePart(BandTicks& ticks, std::uint32_t position, std::uint8_t* bytes,
                   std::uint32_t count) {
  ticks.Pass();
  Ending.SectionNumber = kSectionFetching;
  SlotSeek(kInputSlot, position);
  if (ErrorCode != 0) ReportErrorAndAbort();
  SlotRead(kInputSlot, bytes, static_cast<std::int32_t>(count));
  if (ErrorCode != 0) ReportErrorAndAbort();
}

// Reads the band's part of each plane of a layer (plane k of the band's rows
// starts at layer + k x size / 4 + first row x W / 4).
void ReadLayerPart(BandTicks& ticks, std::uint32_t layer, std::uint32_t size,
                   std::uint32_t part_start, std::uint32_t part_bytes) {
  for (std::uint32_t plane = 0; plane < 4; ++plane) {
    ReadPlanePart(ticks, layer + plane * (size / 4) + part_start, g_planes[plane], part_bytes);
  }
}

// The band in row order from the plane parts read.
void InterleavePlanes(std::uint32_t part_bytes, std::uint8_t* band) {
  const std::uint8_t* const planes[4] = {g_planes[0], g_planes[1], g_planes[2], g_planes[3]};
  InterleavePlaneParts(planes, part_bytes, band);
}

#if defined(__SSE2__)
// Adds up the bytes of a vector of per-byte counts (each at most 255).
inline std::int32_t SumBytes(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
}
#endif

// The bytes of the band other than 255, sixteen at a time where the
// machine has the vectors (each lane counts up to 255 matches, then the
// lanes are added up).
std::int32_t CountNotTransparent(const std::uint8_t* bytes, std::uint32_t count) {
  std::int32_t found = 0;
  std::uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i transparent = _mm_set1_epi8(static_cast<char>(0xFF));
  while (i + 16 <= count) {
    __m128i same = _mm_setzero_si128();
    std::uint32_t vectors = 0;
    for (; vectors < 255 && i + 16 <= count; ++vectors, i += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      same = _mm_sub_epi8(same, _mm_cmpeq_epi8(here, transparent));
    }
    found += static_cast<std::int32_t>(16 * vectors) - SumBytes(same);
  }
#endif
  for (; i < count; ++i) found += bytes[i] != 255;
  return found;
}

// Layer 2 of the layered format (put together in g_layer) paints every byte
// other than 0 and 255 over layer 1 in the band; returns the pixels painted.
std::int32_t PaintLayer(std::uint32_t band_bytes) {
  std::int32_t painted = 0;
  std::uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i transparent = _mm_set1_epi8(static_cast<char>(0xFF));
  while (i + 16 <= band_bytes) {
    __m128i kept = _mm_setzero_si128();
    std::uint32_t vectors = 0;
    for (; vectors < 255 && i + 16 <= band_bytes; ++vectors, i += 16) {
      const __m128i top = _mm_load_si128(reinterpret_cast<const __m128i*>(g_layer + i));
      const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_band + i));
      const __m128i keep = _mm_or_si128(_mm_cmpeq_epi8(top, zero), _mm_cmpeq_epi8(top, transparent));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(g_band + i),
                       _mm_or_si128(_mm_and_si128(keep, below), _mm_andnot_si128(keep, top)));
      kept = _mm_sub_epi8(kept, keep);
    }
    painted += static_cast<std::int32_t>(16 * vectors) - SumBytes(kept);
  }
#endif
  for (; i < band_bytes; ++i) {
    const std::uint8_t value = g_layer[i];
    const bool paints = static_cast<std::uint8_t>(value + 1) > 1;  // neither 255 nor 0
    g_band[i] = paints ? value : g_band[i];
    painted += paints;
  }
  return painted;
}

}  // namespace

bool PlanarBandsFit(std::uint32_t size, int layers) {
  const std::uint32_t start = SlotPosition(kInputSlot);
  const bool known = ErrorCode == 0;
  const std::uint32_t length = SlotSize(kInputSlot);
  ErrorCode = 0;
  if (!known || length <= start) return false;
  const std::uint64_t needed = std::uint64_t{8} * WholeGroups(size) * static_cast<std::uint32_t>(layers);
  return length - start >= needed;
}

void DecodePlanarBands(std::uint8_t format, BandRows take) {
  const std::uint32_t width = static_cast<std::uint32_t>(PixelCursor.Width);
  const std::uint32_t size = PixelCursor.ImageSize;
  const std::uint32_t plane_row = width / 4;
  const std::uint32_t groups = WholeGroups(size);
  const bool layered = format == kLayeredPlanar;
  BandTicks ticks;
  // The prefill of the transparent formats is written over in full by the
  // bands: only its pieces are counted.
  if (format != kOpaquePlanar) ticks.pending += static_cast<std::int32_t>(size / 80 + (size % 80 != 0));
  StartPixelReader();
  const std::uint32_t layer1 = PixelReader.StartPosition;
  const std::uint32_t layer2 = layer1 + 8 * groups;

  const std::uint32_t band_rows = (kPlanePartBytes + plane_row - 1) / plane_row;
  const std::uint32_t height = size / width;
  std::uint32_t taken = 0;  // bytes of each layer taken so far
  for (std::uint32_t row = 0; row < height; row += band_rows) {
    const std::uint32_t rows = height - row < band_rows ? height - row : band_rows;
    const std::uint32_t part_start = row * plane_row;
    const std::uint32_t part_bytes = rows * plane_row;
    const std::uint32_t band_bytes = 4 * part_bytes;
    const std::uint32_t groups_before = WholeGroups(taken);
    taken += band_bytes;
    const std::int32_t groups_started = static_cast<std::int32_t>(WholeGroups(taken) - groups_before);

    ReadLayerPart(ticks, layer1, size, part_start, part_bytes);
    InterleavePlanes(part_bytes, g_band);
    ticks.pending += groups_started;
    ticks.pending += format == kOpaquePlanar ? static_cast<std::int32_t>(band_bytes)
                                             : CountNotTransparent(g_band, band_bytes);
    if (layered) {
      ReadLayerPart(ticks, layer2, size, part_start, part_bytes);
      InterleavePlanes(part_bytes, g_layer);
      ticks.pending += groups_started + PaintLayer(band_bytes);
    }

    ticks.Pass();
    if (take != nullptr) {
      take(g_band, static_cast<std::int32_t>(rows));
      continue;
    }
    Ending.SectionNumber = kSectionStoring;
    SlotSeek(kOutputSlot, row * width);
    if (ErrorCode != 0) ReportErrorAndAbort();
    SlotWrite(kOutputSlot, g_band, static_cast<std::int32_t>(band_bytes));
    if (ErrorCode != 0) ReportErrorAndAbort();
  }

  // The reader ends where the reading group by group ends: after the last
  // layer's groups, within its last group when the size is not a multiple
  // of 8.
  const std::uint32_t last_layer = layered ? layer2 : layer1;
  const std::uint32_t end = last_layer + 8 * groups;
  PixelReader.StartPosition = last_layer;
  PixelReader.WholeGroupsLeft = (PixelReader.FileLength - last_layer) / 8 - groups;
  PixelReader.TailTaken = 0;
  Ending.SectionNumber = kSectionFetching;
  if (size % 8 != 0) {
    SlotSeek(kInputSlot, end - 8);
    if (ErrorCode == 0) SlotRead(kInputSlot, PixelReader.Group, 8);
    if (ErrorCode != 0) ReportErrorAndAbort();
    PixelReader.ByteIndex = static_cast<std::int16_t>(size % 8);
  } else {
    SlotSeek(kInputSlot, end);
    if (ErrorCode != 0) ReportErrorAndAbort();
    PixelReader.ByteIndex = 8;
  }
  PixelCursor.Position = 4;
  PixelCursor.Remaining = 0;
  Ending.SectionNumber = kSectionConverting;
}
