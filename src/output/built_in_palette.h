#pragma once
#include <cstdint>

// The palette table the program carries: the base of every picture's palette
// except those of "title.tlb". Its last entry is the transparent colour.
extern const std::uint8_t kBuiltInPalette[768];

// Entry 255 of a picture whose last image was stored in a transparent format.
inline constexpr std::uint8_t kTransparentColour[3] = {0x67, 0xF7, 0x9F};
