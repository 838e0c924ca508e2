#pragma once
#include <string>
#include <vector>

#include "support/temp_dir.h"

// The archives the round-trip tests pack: every layout and storage format,
// multi-set files, the header variants and the 190-image pair file, each
// built from the archive layout by the test builder.
struct GoldenArchive {
  std::string name;
  std::string bytes;
};
const std::vector<GoldenArchive>& GoldenCorpus();
void WriteGoldenCorpus(const TempDir& dir);
