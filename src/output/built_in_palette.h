#pragma once
#include <cstdint>

// The palette table the program carries: the base of every picture's palette
// except those of "title.tlb". Its last entry is the transparent colour.
extern const std::uint8_t kBuiltInPalette[768];
