/*
 * Merges four separate byte planes into one run of pixels: a vector loop takes sixteen bytes of
 * each plane while it can, and a plain loop finishes from the same index.
 */
#include "extract/interleave_planes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void InterleavePlaneParts(const std::uint8_t* const planes[4], std::uint32_t count, std::uint8_t* pixels) {
  const std::uint8_t* p0 = planes[0];
  const std::uint8_t* p1 = planes[1];
  const std::uint8_t* p2 = planes[2];
  const std::uint8_t* p3 = planes[3];
  std::uint32_t i = 0;
#if defined(__SSE2__)
  // With count 20 this loop covers i = 0 to 15 and the byte loop below the last four.
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + i));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p3 + i));
    // Pairing bytes, then 16-bit pairs, gives a0 b0 c0 d0, a1 b1 c1 d1 and so on; the low halves
    // hold bytes i to i + 7.
    const __m128i ab_low = _mm_unpacklo_epi8(a, b);
    const __m128i ab_high = _mm_unpackhi_epi8(a, b);
    const __m128i cd_low = _mm_unpacklo_epi8(c, d);
    const __m128i cd_high = _mm_unpackhi_epi8(c, d);
    __m128i* to = reinterpret_cast<__m128i*>(pixels + 4 * i);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(ab_low, cd_low));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(ab_low, cd_low));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(ab_high, cd_high));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(ab_high, cd_high));
  }
#endif
  for (; i < count; ++i) {
    pixels[4 * i] = p0[i];
    pixels[4 * i + 1] = p1[i];
    pixels[4 * i + 2] = p2[i];
    pixels[4 * i + 3] = p3[i];
  }
}
