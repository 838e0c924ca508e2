#include <gtest/gtest.h>

#include <random>

#include "extract/image_decoders.h"
#include "support/conversion_fixture.h"
#include "support/tlb_builder.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

// Decodes data (placed after `lead` bytes of junk in an archive-like file)
// into the PixelFile and returns its bytes.
std::string Decode(const TempDir& dir, std::uint8_t format, int width, int height,
                   const Pixels& data, std::size_t lead = 8) {
  StartDecoding(dir, std::string(lead, '\x5A') + AsString(data), static_cast<std::uint32_t>(lead), format,
                width, height);
  DecodeImage();
  return FinishDecoding(dir);
}

std::string Str(const Pixels& pixels) { return AsString(pixels); }

Pixels RandomPixels(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Pixels pixels(static_cast<std::size_t>(width * height));
  // Mostly short runs, every value possible (255 and 0 included).
  std::uint8_t value = 0;
  for (auto& p : pixels) {
    if (random() % 3 == 0) value = static_cast<std::uint8_t>(random() % 256);
    p = value;
  }
  return pixels;
}

}  // namespace

TEST(ImageDecoding, WorkedExamples) {
  TempDir dir;
  InDirectory in(dir);
  Pixels counting(16);
  for (int n = 0; n < 16; ++n) counting[n] = static_cast<std::uint8_t>(n);
  EXPECT_EQ(Decode(dir, kTransparentPlanar, 8, 2, counting),
            Str({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));
  EXPECT_EQ(Decode(dir, kPackedRows, 8, 1, {7, 10, 11, 12, 13, 14, 15, 16, 17}),
            Str({10, 12, 14, 16, 11, 13, 15, 17}));
  EXPECT_EQ(Decode(dir, kPackedRows, 4, 1, {255, 7, 1, 8, 9}), Str({7, 7, 8, 9}));
  // Every row code list a single 0: all transparent.
  EXPECT_EQ(Decode(dir, kSparseRuns, 8, 2, Pixels(8, 0)), std::string(16, '\xFF'));
  // Code 254 skips 2 pixels of the plane, 8 positions to the right.
  Pixels sparse = {1, 5, 254, 1, 6, 0};  // plane 0, row 0
  sparse.insert(sparse.end(), 3, 0);     // planes 1 to 3, row 0
  EXPECT_EQ(Decode(dir, kSparseRuns, 16, 1, sparse),
            Str({5, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 6, 255, 255, 255}));
  // Opaque formats keep 255 as stored.
  EXPECT_EQ(Decode(dir, kOpaquePlanar, 4, 1, {255, 1, 255, 2}), Str({255, 1, 255, 2}));
  EXPECT_EQ(Decode(dir, kPackedRows, 4, 1, {3, 255, 1, 255, 2}), Str({255, 1, 255, 2}));
}

TEST(ImageDecoding, EveryFormatRoundTripsThroughItsEncoder) {
  TempDir dir;
  InDirectory in(dir);
  struct Size {
    int width, height;
  } sizes[] = {{4, 1}, {8, 2}, {12, 3}, {36, 37}, {132, 9}, {1020, 3}};
  unsigned seed = 1;
  for (const Size& size : sizes) {
    const Pixels pixels = RandomPixels(size.width, size.height, seed++);
    for (std::uint8_t format : {kOpaquePlanar, kTransparentPlanar, kPackedRows, kSparseRuns,
                                kLayeredPlanar}) {
      const TlbImage image = MakeTlbImage(format, pixels, size.width, size.height);
      EXPECT_EQ(Decode(dir, format, size.width, size.height, image.data), Str(pixels))
          << "format " << int{format} << " " << size.width << "x" << size.height;
    }
  }
}

TEST(ImageDecoding, LayeredSecondLayerPaintsOverTheFirst) {
  TempDir dir;
  InDirectory in(dir);
  // 4 x 3: 12 bytes per layer, not a multiple of 8, so layer 2 starts at byte 16.
  const Pixels layer1 = {1, 2, 255, 4, 5, 6, 7, 8, 9, 255, 11, 12};
  const Pixels layer2 = {0, 90, 0, 255, 91, 0, 0, 0, 92, 93, 255, 0};
  const TlbImage image = MakeTlbImage(kLayeredPlanar, layer1, 4, 3, 0, 0, &layer2);
  EXPECT_EQ(image.data.size(), 16u + 12u);
  EXPECT_EQ(Decode(dir, kLayeredPlanar, 4, 3, image.data),
            Str({1, 90, 255, 4, 91, 6, 7, 8, 92, 93, 11, 12}));
}

TEST(ImageDecoding, RunsPastTheImageNeverGrowThePixelFile) {
  TempDir dir;
  InDirectory in(dir);
  // A run of 129 copies for a 4-pixel image.
  EXPECT_EQ(Decode(dir, kPackedRows, 4, 1, {128, 9}), std::string(4, '\x09'));
  // A literal run of 4 in a 4-pixel-wide row of plane 0 goes on into the same
  // plane of the next rows, then past the image.
  Pixels sparse = {4, 1, 2, 3, 4, 0, 0};  // plane 0: row 0 runs on, row 1 ends at once
  sparse.insert(sparse.end(), 6, 0);       // planes 1 to 3
  EXPECT_EQ(Decode(dir, kSparseRuns, 4, 2, sparse), Str({1, 255, 255, 255, 2, 255, 255, 255}));
  // Skips far past the image, then a literal: nothing is written out there.
  Pixels far = {0x80, 0x80, 0x80, 1, 7, 0};
  far.insert(far.end(), 3, 0);
  EXPECT_EQ(Decode(dir, kSparseRuns, 4, 1, far), std::string(4, '\xFF'));
}

TEST(ImageDecoding, EmptyImagesReadNothing) {
  TempDir dir;
  InDirectory in(dir);
  for (std::uint8_t format : {kOpaquePlanar, kTransparentPlanar, kPackedRows, kSparseRuns,
                              kLayeredPlanar}) {
    EXPECT_EQ(Decode(dir, format, 0, 5, {}), "");
    EXPECT_EQ(Decode(dir, format, 8, 0, {}), "");
    EXPECT_EQ(Decode(dir, format, 8, -3, {}), "");
  }
}

TEST(ImageDecoding, TheLastBytesOfAFileAreReadWhole) {
  TempDir dir;
  InDirectory in(dir);
  // 20 bytes of pixel data at the very end of the file: two groups and a short tail.
  Pixels data(20);
  for (int n = 0; n < 20; ++n) data[n] = static_cast<std::uint8_t>(100 + n);
  Pixels rows(20);
  for (int plane = 0, n = 0; plane < 4; ++plane) {
    for (int x = plane; x < 20; x += 4) rows[x] = data[n++];
  }
  for (std::size_t lead : {std::size_t{0}, std::size_t{3}, std::size_t{8}}) {
    EXPECT_EQ(Decode(dir, kOpaquePlanar, 20, 1, data, lead), Str(rows)) << lead;
  }
  // A file shorter than one group.
  EXPECT_EQ(Decode(dir, kOpaquePlanar, 4, 1, {1, 2, 3, 4}, 0), Str({1, 2, 3, 4}));
}
