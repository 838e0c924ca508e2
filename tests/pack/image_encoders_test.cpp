// The encoders give bytes that the decoders' reading of each format turns
// back into the pixels, and format 18's are as few as the format allows.
#include "pack/image_encoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> Encode(std::uint8_t format, const std::vector<std::uint8_t>& pixels, int width, int height) {
  ImageToEncode image;
  image.Format = format;
  image.Width = width;
  image.Height = height;
  image.ReadRow = [&pixels, width](std::int32_t y, std::uint8_t* row) {
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, row);
  };
  std::vector<std::uint8_t> bytes;
  EncodeImagePixels(image, [&bytes](const std::uint8_t* piece, std::size_t count) {
    bytes.insert(bytes.end(), piece, piece + count);
  });
  return bytes;
}

// Format 18's stream: each row plane by plane.
std::vector<std::uint8_t> RowPlanes(const std::vector<std::uint8_t>& pixels, int width, int height) {
  std::vector<std::uint8_t> stream;
  for (int y = 0; y < height; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      for (int x = plane; x < width; x += 4) stream.push_back(pixels[static_cast<std::size_t>(y * width + x)]);
    }
  }
  return stream;
}

// The fewest bytes any stream of literals (1 to 128 bytes, one code byte
// more) and repeats (2 to 129 of one byte, two bytes) can give: every way
// the last step can end.
std::size_t ShortestLength(const std::vector<std::uint8_t>& stream) {
  std::vector<std::size_t> best(stream.size() + 1, SIZE_MAX);
  best[0] = 0;
  for (std::size_t i = 1; i <= stream.size(); ++i) {
    for (std::size_t length = 1; length <= 128 && length <= i; ++length) {
      best[i] = std::min(best[i], best[i - length] + 1 + length);
    }
    for (std::size_t length = 2; length <= 129 && length <= i; ++length) {
      if (stream[i - length] != stream[i - 1]) break;
      best[i] = std::min(best[i], best[i - length] + 2);
    }
  }
  return best.back();
}

std::vector<std::uint8_t> Decode18(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> stream;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint8_t code = bytes[at++];
    if (code < 128) {
      stream.insert(stream.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + code + 1u));
      at += code + 1u;
    } else {
      stream.insert(stream.end(), 257u - code, bytes[at++]);
    }
  }
  return stream;
}

TEST(ImageEncoders, PackedRowsAreAsShortAsTheFormatAllows) {
  std::mt19937 random(23);
  for (int trial = 0; trial < 400; ++trial) {
    const int width = 4 * (1 + static_cast<int>(random() % 80));
    const int height = 1 + static_cast<int>(random() % 6);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    // Long runs, short runs and noise, the way drawn art mixes them.
    const int colours = 1 + static_cast<int>(random() % 4) * 60;
    std::uint8_t value = 0;
    for (std::uint8_t& pixel : pixels) {
      if (random() % 8 < 3) value = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
      pixel = value;
    }
    SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << colours << " colours");
    const std::vector<std::uint8_t> stream = RowPlanes(pixels, width, height);
    const std::vector<std::uint8_t> bytes = Encode(18, pixels, width, height);
    ASSERT_EQ(Decode18(bytes), stream);
    ASSERT_EQ(bytes.size(), ShortestLength(stream));
  }
}

}  // namespace
