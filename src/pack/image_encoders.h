#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The inverse of each storage format's decoder: W x H pixels (one palette
// index each; 255 is "not there" in the transparent formats) become the
// stored bytes that decode to exactly those pixels, as short as the format
// allows. The formats of fixed length (16, 17, 21) give as many bytes as
// the decoder takes; format 17 keeps the bytes between its layers from the
// image's bytes as stored, so its length never moves.
//
// The pixels are read a row at a time, as often as the format's order needs
// (the planar formats go through the rows once per plane), and the bytes
// handed on in pieces: an image of any size is encoded in memory of a few
// rows, and format 18 in one byte per pixel more.

struct ImageToEncode {
  std::uint8_t Format = 0;
  std::int32_t Width = 0;   // a multiple of 4
  std::int32_t Height = 0;
  // Fills row (Width bytes) with the pixels of row y.
  std::function<void(std::int32_t y, std::uint8_t* row)> ReadRow;
  // Format 17: the stored bytes from W x H on, to the end of the image's
  // bytes as stored (what lies between its two layers).
  std::vector<std::uint8_t> BetweenLayers;
};

// Takes the encoded bytes, piece by piece, in order.
using EncodedBytesSink = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

void EncodeImagePixels(const ImageToEncode& image, const EncodedBytesSink& out);
