/*
 * Builds test archives as byte strings: each fills one TlbSet and passes it through
 * BuildSingleSetTlb, and the truncated one is a finished archive with its last 9 bytes dropped.
 */
#include "support/script_archives.h"

#include <cstdint>
#include <vector>

#include "support/tlb_builder.h"

std::string OwnSizeArchive(int images, int width, int height) {
  TlbSet set;
  for (int i = 0; i < images; ++i) {
    set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(width, height, i + 1), width, height));
  }
  return AsString(BuildSingleSetTlb(set));
}

std::string TruncatedArchive() {
  const std::string whole = OwnSizeArchive(2, 16, 4);
  return whole.substr(0, whole.size() - 9);
}

std::string LargePictureArchive(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Both values, 0xC1 and 0xC2, have the top two bits set that mark a run count in PCX, so each
  // pixel needs its own count byte.
  for (std::size_t n = 0; n < pixels.size(); ++n) pixels[n] = static_cast<std::uint8_t>(0xC1 + n % 2);
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbPackedRows, pixels, width, height));
  return AsString(BuildSingleSetTlb(set));
}
