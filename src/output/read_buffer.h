#pragma once
#include <cstdint>

// The one picture buffer of the program: 32000 bytes, 4000 groups of 8. Its
// uses follow one another (read-ahead of the PixelFile, the zeros of a new
// canvas, the staging of the built-in palette and of the sprite canvas, the
// row being decoded from the packed format) and each treats the earlier
// content as garbage.
inline constexpr std::int32_t kReadBufferSize = 32000;
inline constexpr std::int32_t kReadBufferGroups = kReadBufferSize / 8;

struct ReadBufferRecord {
  std::uint8_t Bytes[kReadBufferSize] = {};
  // Bytes of the PixelFile read ahead by the last PreloadPixelFile.
  std::int32_t Preloaded = 0;
  bool operator==(const ReadBufferRecord&) const = default;
};
extern ReadBufferRecord ReadBuffer;

void ResetReadBuffer();
