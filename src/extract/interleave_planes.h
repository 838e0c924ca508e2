#pragma once
#include <cstdint>

// Rows in pixel order from the parts of the four planes that hold them:
// pixel 4i + k is byte i of plane k (count bytes of each plane). Sixteen
// bytes of each plane at a time where the machine has the vectors.
void InterleavePlaneParts(const std::uint8_t* const planes[4], std::uint32_t count, std::uint8_t* pixels);
