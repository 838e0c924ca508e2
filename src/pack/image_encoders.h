#pragma once
#include <cstdint>
#include <vector>

// The inverse of each storage format's decoder: W x H pixels in row order
// (one palette index each; 255 is "not there" in the transparent formats)
// become the stored bytes that decode to exactly those pixels, as short as
// the format allows. The formats of fixed length (16, 17, 21) give as many
// bytes as the decoder takes; format 17 keeps the bytes between its layers
// from `original`, the image's bytes as stored, so its length never moves.
std::vector<std::uint8_t> EncodeImagePixels(std::uint8_t format, const std::vector<std::uint8_t>& pixels,
                                            std::int32_t width, std::int32_t height,
                                            const std::vector<std::uint8_t>& original);
