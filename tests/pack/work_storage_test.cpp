#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_corpus.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

namespace {

// Every picture's bytes, by name.
std::vector<std::pair<std::string, std::string>> Pictures(const TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> pictures;
  for (const std::string& name : dir.List()) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".pcx") pictures.emplace_back(name, dir.Read(name));
  }
  return pictures;
}

using NamedFiles = std::vector<std::pair<std::string, std::string>>;

// The first files seen become first; every later set must be the same names
// with the same bytes.
void ExpectSameFiles(NamedFiles& first, const NamedFiles& files) {
  ASSERT_FALSE(files.empty());
  if (first.empty()) {
    first = files;
    return;
  }
  ASSERT_EQ(files.size(), first.size());
  for (std::size_t n = 0; n < files.size(); ++n) {
    EXPECT_EQ(files[n].first, first[n].first);
    EXPECT_TRUE(files[n].second == first[n].second) << files[n].first << " differs";
  }
}

struct Way {
  const char* what;
  const char* jobs;
  const char* work_memory;  // NEVRATH_WORK_MEMORY, KiB
};

// The same pictures whichever way the work files are kept and however many
// workers convert: one process or four, in memory (the default budget, and
// a budget so small that the larger images move to the disk part-way), or
// on the disk.
TEST(WorkStorage, EveryWayOfKeepingTheWorkFilesGivesTheSamePictures) {
  const Way ways[] = {{"-j 1, work files on the disk", "1", "0"},
                      {"-j 1, in memory", "1", "10240"},
                      {"-j 4, in memory", "4", "10240"},
                      {"-j 4, on the disk", "4", "0"},
                      {"-j 1, moved to the disk past 64 KiB", "1", "64"}};
  NamedFiles first;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    TempDir dir;
    WriteGoldenCorpus(dir);
    ProgramRunSetup setup;
    setup.environment = {std::string("NEVRATH_WORK_MEMORY=") + way.work_memory};
    const ProgramRunResult run = RunProgram(dir.path(), {"-q", "-k", "-j", way.jobs, "*"}, setup);
    EXPECT_EQ(run.signal_number, 0);
    ExpectSameFiles(first, Pictures(dir));
  }
}

// Every file under dir (one level of subdirectories), by its path.
std::vector<std::pair<std::string, std::string>> FilesBelow(const TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : dir.List()) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".tlb") continue;
    if (dir.Exists(name + "/.")) {
      for (const std::string& inner : dir.List(name)) files.emplace_back(name + "/" + inner, dir.Read(name + "/" + inner));
    } else {
      files.emplace_back(name, dir.Read(name));
    }
  }
  return files;
}

// PNG pictures and packed archives too: the same bytes from work files in
// memory, moved to the disk part-way, and on the disk.
TEST(WorkStorage, PngPicturesAndPackedArchivesAreTheSameWhereverTheWorkFilesAre) {
  const std::vector<std::vector<std::string>> commands = {{"-q", "-k", "--format", "png", "*"},
                                                          {"-q", "*"}};
  for (const auto& command : commands) {
    NamedFiles first;
    for (const char* work_memory : {"0", "10240", "64"}) {
      SCOPED_TRACE(std::string(command[command.size() - 2]) + ", NEVRATH_WORK_MEMORY=" + work_memory);
      TempDir dir;
      WriteGoldenCorpus(dir);
      ProgramRunSetup setup;
      setup.environment = {std::string("NEVRATH_WORK_MEMORY=") + work_memory};
      RunProgram(dir.path(), command, setup);
      if (command.size() == 2) {
        // Packed from the pictures just written, unedited.
        const ProgramRunResult packed = RunProgram(dir.path(), {"--pack", "*"}, setup);
        EXPECT_EQ(packed.signal_number, 0);
      }
      ExpectSameFiles(first, FilesBelow(dir));
    }
  }
}

// An image larger than the budget: its PixelFile moves to the disk in the
// middle of the decoding, and the picture is the one the disk gives.
TEST(WorkStorage, AnImagePastTheBudgetGivesTheSamePicture) {
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(1020, 400, 9), 1020, 400));
  std::string pictures[2];
  const char* budgets[2] = {"0", "192"};
  for (int n = 0; n < 2; ++n) {
    TempDir dir;
    dir.Write("tall.tlb", BuildSingleSetTlb(set));
    ProgramRunSetup setup;
    setup.environment = {std::string("NEVRATH_WORK_MEMORY=") + budgets[n]};
    const ProgramRunResult run = RunProgram(dir.path(), {"-q", "tall"}, setup);
    EXPECT_EQ(run.status, 0) << run.err;
    pictures[n] = dir.Read("tall0001.pcx");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"tall.tlb", "tall0001.pcx"})) << "nothing left behind";
  }
  EXPECT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

}  // namespace
