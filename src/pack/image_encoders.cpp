#include "pack/image_encoders.h"

#include <algorithm>
#include <deque>

#include "extract/image_decoders.h"

namespace {

// Whole-image planar order: plane 0 (columns 0, 4, 8, ...) of every row,
// then planes 1 to 3.
std::vector<std::uint8_t> WholeImagePlanes(const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out;
  out.reserve(pixels.size());
  for (std::size_t plane = 0; plane < 4; ++plane) {
    for (std::size_t at = plane; at < pixels.size(); at += 4) out.push_back(pixels[at]);
  }
  return out;
}

// Row-wise planar order: each row plane by plane.
std::vector<std::uint8_t> RowPlanes(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                                    std::int32_t height) {
  std::vector<std::uint8_t> out;
  out.reserve(pixels.size());
  for (std::int32_t row = 0; row < height; ++row) {
    const std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    for (std::int32_t plane = 0; plane < 4; ++plane) {
      for (std::int32_t x = plane; x < width; x += 4) out.push_back(pixels[start + static_cast<std::size_t>(x)]);
    }
  }
  return out;
}

// Format 17: layer 1 holds the pixels (255 stays transparent), layer 2 is
// all zeros, which paint nothing. Layer 2 starts after layer 1's whole
// groups; the bytes between keep what the archive had there.
std::vector<std::uint8_t> Layered(const std::vector<std::uint8_t>& pixels,
                                  const std::vector<std::uint8_t>& original) {
  std::vector<std::uint8_t> out = WholeImagePlanes(pixels);
  const std::size_t gap_end = (out.size() + 7) / 8 * 8;
  for (std::size_t at = out.size(); at < gap_end; ++at) {
    out.push_back(at < original.size() ? original[at] : 0);
  }
  out.resize(out.size() + pixels.size(), 0);
  return out;
}

// Format 18, the shortest stream of literal runs (code c < 128: c + 1
// bytes) and repeats (code c >= 128: one byte 257 - c times). The cost of
// the shortest encoding of the first i bytes never falls as i grows, so a
// repeat is best started where its bytes begin, and the best literal start
// is a sliding minimum.
std::vector<std::uint8_t> PackedRows(const std::vector<std::uint8_t>& stream) {
  const std::size_t n = stream.size();
  constexpr std::size_t kMaxLiteral = 128;
  constexpr std::size_t kMaxRepeat = 129;
  std::vector<std::size_t> cost(n + 1, 0);
  std::vector<std::size_t> from(n + 1, 0);
  std::vector<bool> repeat(n + 1, false);
  std::deque<std::size_t> literal_starts;  // candidate j, cost[j] - j increasing
  std::size_t equal_from = 0;              // first index of the run of equal bytes ending at i - 1
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t j_new = i - 1;
    while (!literal_starts.empty() &&
           cost[literal_starts.back()] + i - literal_starts.back() >= cost[j_new] + i - j_new) {
      literal_starts.pop_back();
    }
    literal_starts.push_back(j_new);
    while (literal_starts.front() + kMaxLiteral < i) literal_starts.pop_front();
    const std::size_t j = literal_starts.front();
    cost[i] = cost[j] + 1 + (i - j);
    from[i] = j;
    repeat[i] = false;
    if (i >= 2 && stream[i - 1] != stream[i - 2]) equal_from = i - 1;
    if (i == 1) equal_from = 0;
    if (i - equal_from >= 2) {
      const std::size_t start = std::max(equal_from, i >= kMaxRepeat ? i - kMaxRepeat : 0);
      if (i - start >= 2 && cost[start] + 2 < cost[i]) {
        cost[i] = cost[start] + 2;
        from[i] = start;
        repeat[i] = true;
      }
    }
  }
  std::vector<std::size_t> cuts;
  for (std::size_t i = n; i > 0; i = from[i]) cuts.push_back(i);
  std::vector<std::uint8_t> out;
  out.reserve(cost[n]);
  std::size_t at = 0;
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    const std::size_t length = *cut - at;
    if (repeat[*cut]) {
      out.push_back(static_cast<std::uint8_t>(257 - length));
      out.push_back(stream[at]);
    } else {
      out.push_back(static_cast<std::uint8_t>(length - 1));
      out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                 stream.begin() + static_cast<std::ptrdiff_t>(*cut));
    }
    at = *cut;
  }
  return out;
}

// One row of one plane of format 23: literal runs (1 to 127), skips of
// transparent pixels (code 256 - n for n of 1 to 128) and the closing 0,
// which leaves the rest of the row transparent. Chosen for the fewest bytes.
void SparseRow(const std::vector<std::uint8_t>& row, std::vector<std::uint8_t>& out) {
  const std::size_t n = row.size();
  constexpr std::size_t kMaxLiteral = 127;
  constexpr std::size_t kMaxSkip = 128;
  // transparent_after[i]: pixels from i on that are 255, in a row.
  std::vector<std::size_t> transparent_after(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) transparent_after[i] = row[i] == 255 ? transparent_after[i + 1] + 1 : 0;
  std::vector<std::size_t> cost(n + 1, 1);
  std::vector<std::size_t> step(n + 1, 0);  // 0: end the row; else the run's length
  std::vector<bool> skip(n + 1, false);
  for (std::size_t i = n; i-- > 0;) {
    if (transparent_after[i] == n - i) {
      cost[i] = 1;
      step[i] = 0;
      continue;
    }
    cost[i] = SIZE_MAX;
    for (std::size_t length = 1; length <= kMaxLiteral && i + length <= n; ++length) {
      const std::size_t c = 1 + length + cost[i + length];
      if (c < cost[i]) {
        cost[i] = c;
        step[i] = length;
        skip[i] = false;
      }
    }
    for (std::size_t length = 1; length <= kMaxSkip && length <= transparent_after[i]; ++length) {
      const std::size_t c = 1 + cost[i + length];
      if (c < cost[i]) {
        cost[i] = c;
        step[i] = length;
        skip[i] = true;
      }
    }
  }
  std::size_t i = 0;
  while (step[i] != 0) {
    const std::size_t length = step[i];
    if (skip[i]) {
      out.push_back(static_cast<std::uint8_t>(256 - length));
    } else {
      out.push_back(static_cast<std::uint8_t>(length));
      out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i),
                 row.begin() + static_cast<std::ptrdiff_t>(i + length));
    }
    i += length;
  }
  out.push_back(0);
}

std::vector<std::uint8_t> SparseRuns(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                                     std::int32_t height) {
  std::vector<std::uint8_t> out;
  if (width == 0) return out;
  std::vector<std::uint8_t> row;
  for (std::int32_t plane = 0; plane < 4; ++plane) {
    for (std::int32_t y = 0; y < height; ++y) {
      row.clear();
      const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (std::int32_t x = plane; x < width; x += 4) row.push_back(pixels[start + static_cast<std::size_t>(x)]);
      SparseRow(row, out);
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeImagePixels(std::uint8_t format, const std::vector<std::uint8_t>& pixels,
                                            std::int32_t width, std::int32_t height,
                                            const std::vector<std::uint8_t>& original) {
  switch (format) {
    case kOpaquePlanar:
    case kTransparentPlanar:
      return WholeImagePlanes(pixels);
    case kLayeredPlanar:
      return Layered(pixels, original);
    case kPackedRows:
      return PackedRows(RowPlanes(pixels, width, height));
    case kSparseRuns:
      return SparseRuns(pixels, width, height);
    default:
      return original;
  }
}
