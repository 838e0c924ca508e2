#pragma once
// Small helpers of the programs that generate archives and reference
// pictures (benchmarks, fuzz seeds): header-only, so each generator builds
// from its own source and the archive builder alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Writes the bytes to path, or ends the generator with a message.
inline void WriteFileOrExit(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(file);
}

inline void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int n = 0; n < bytes; ++n) out.push_back(static_cast<std::uint8_t>(value >> (8 * n)));
}

// An 8-bit BMP of row-major palette indices with a 256-entry palette of
// red, green, blue bytes: what ImageMagick is given in the benchmarks.
inline std::vector<std::uint8_t> MakeBmp8(const std::vector<std::uint8_t>& pixels, int width, int height,
                                          const std::uint8_t* palette) {
  std::vector<std::uint8_t> out;
  const std::uint32_t data_offset = 14 + 40 + 1024;
  const std::uint32_t row = static_cast<std::uint32_t>((width + 3) / 4 * 4);
  out.push_back('B');
  out.push_back('M');
  PutLittleEndian(out, data_offset + row * static_cast<std::uint32_t>(height), 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, data_offset, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(height), 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 8, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, row * static_cast<std::uint32_t>(height), 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 256, 4);
  PutLittleEndian(out, 0, 4);
  for (int n = 0; n < 256; ++n) {
    out.push_back(palette[3 * n + 2]);
    out.push_back(palette[3 * n + 1]);
    out.push_back(palette[3 * n]);
    out.push_back(0);
  }
  // Rows bottom-up, each padded to a multiple of 4 bytes.
  for (int y = height - 1; y >= 0; --y) {
    const auto start = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
    out.insert(out.end(), start, start + width);
    out.resize(out.size() + (row - static_cast<std::uint32_t>(width)), 0);
  }
  return out;
}
