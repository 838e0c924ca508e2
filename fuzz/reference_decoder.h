#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A second, deliberately plain reading of the archive layout and the five
// storage formats, written from the format description with the whole file
// in memory. The decoder fuzz target holds the program's results against it.

struct ReferenceLayout {
  bool readable = false;  // the header fields (offsets 0 to 15 and 30 to 33) lie in the file
  bool multi_set = false;
  std::uint32_t image_table = 0;
  std::int16_t image_count = 0;  // images (single-set) or sets (multi-set)
  bool palette = false;
  std::uint32_t palette_entry = 0;
};
ReferenceLayout ReferenceReadLayout(const std::uint8_t* file, std::size_t length);

struct ReferenceImage {
  bool enough = false;  // the pixel data lie within the file
  std::vector<std::uint8_t> pixels;  // W x H in row order (H <= 0: none)
};
// Decodes the image whose pixel data start at file offset start into image
// (whose storage is reused).
void ReferenceDecode(const std::uint8_t* file, std::size_t length, std::size_t start, int width, int height,
                     int format, ReferenceImage& image);
