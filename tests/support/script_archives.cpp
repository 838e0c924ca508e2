#include "support/script_archives.h"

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
