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

// "artb.tlb": one picture showing black through four entries (0, 41, 72
// and, unused, 254 all hold it) beside other colours, stored opaque and
// using no entry past 72, so an optimiser can trim the palette.
std::string RepeatedBlacksArchive();
