#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/scenario.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

// -o / --output-dir: the pictures and the run's work files go to the named
// directory, made with its parents; archives are read where they lie, also
// from a directory that cannot be written. A directory that cannot be made
// or written is one line on standard error, status 1, nothing written.

namespace {

std::string SheetArchive() {
  TlbSet set;
  for (int n = 0; n < 3; ++n) set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(8, 4, n + 1), 8, 4));
  return AsString(BuildSingleSetTlb(set));
}

// Below the test's start directory: every name, recursively, "/" after a directory.
std::vector<std::string> Tree(const TempDir& dir, const std::string& where = "") {
  std::vector<std::string> names;
  for (const std::string& name : dir.List(where)) {
    const std::string path = where.empty() ? name : where + "/" + name;
    struct stat info {};
    stat(dir.File(path).c_str(), &info);
    if (S_ISDIR(info.st_mode)) {
      names.push_back(path + "/");
      for (const std::string& below : Tree(dir, path)) names.push_back(below);
    } else {
      names.push_back(path);
    }
  }
  return names;
}

// The run made as an ordinary user, so that a directory's missing write
// permission holds even where the tests run as root.
void AsOrdinaryUser() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(97);
}

}  // namespace

TEST(OutputDirectory, PicturesGoToAMissingDirectoryMadeWithItsParents) {
  struct Case {
    const char* name;
    std::vector<std::string> options;  // "@" stands for the start directory's full path
    std::string where;                 // where the picture is expected, below the start directory
    std::string picture;
  } cases[] = {
      {"relative, from the start directory", {"-o", "out/a/b"}, "out/a/b", "alw10001.pcx"},
      {"absolute", {"--output-dir", "@/abs/x"}, "abs/x", "alw10001.pcx"},
      {"an existing directory, PNG", {"--format", "png", "-o", "ART"}, "ART", "alw10001.png"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.MakeDir("ART");
    dir.Write("ART/alw1.tlb", SheetArchive());
    std::vector<std::string> args;
    for (std::string option : c.options) {
      if (option.compare(0, 1, "@") == 0) option = dir.path() + option.substr(1);
      args.push_back(option);
    }
    args.push_back("ART/alw1");
    const ScenarioResult run = RunWholeProgram(dir.path(), args, nullptr);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.child_output << run.Dump();
    std::vector<std::string> expected = {"ART/", "ART/alw1.tlb"};
    if (c.where != "ART") {
      // The directories on the way, in name order.
      std::string path;
      for (std::size_t at = 0; at <= c.where.size(); ++at) {
        if (at == c.where.size() || c.where[at] == '/') expected.push_back(c.where.substr(0, at) + "/");
      }
    }
    expected.push_back(c.where + "/" + c.picture);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(dir), expected) << c.name;
  }
}

TEST(OutputDirectory, ArchivesInADirectoryThatCannotBeWrittenConvert) {
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  dir.MakeDir("ART");
  dir.Write("ART/alw1.tlb", SheetArchive());
  dir.MakeDir("out");
  chmod(dir.File("out").c_str(), 0777);
  chmod(dir.File("ART").c_str(), 0555);
  const ScenarioResult run = RunWholeProgram(dir.path(), {"-o", "out", "ART/alw1"}, AsOrdinaryUser);
  chmod(dir.File("ART").c_str(), 0755);
  EXPECT_EQ(run.status, 0) << run.child_output << run.Dump();
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"ART/", "ART/alw1.tlb", "out/", "out/alw10001.pcx"}));
}

TEST(OutputDirectory, ADirectoryThatCannotBeMadeOrWrittenEndsTheRunWithOneLine) {
  struct Case {
    const char* name;
    std::string option;
    std::string line;
  } cases[] = {
      {"below a file", "afile/out", "nevrath: cannot make the output directory afile/out\n"},
      {"below a directory without write permission", "locked/out",
       "nevrath: not allowed to make the output directory locked/out\n"},
      {"a directory without write permission", "locked",
       "nevrath: cannot write into the output directory locked\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    chmod(dir.path().c_str(), 0755);
    dir.MakeDir("ART");
    dir.Write("ART/alw1.tlb", SheetArchive());
    dir.Write("afile", "x");
    dir.MakeDir("locked");
    chmod(dir.File("locked").c_str(), 0555);
    const std::vector<std::string> before = Tree(dir);
    const ScenarioResult run = RunWholeProgram(dir.path(), {"-o", c.option, "ART/alw1"}, AsOrdinaryUser);
    chmod(dir.File("locked").c_str(), 0755);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.child_output, c.line) << c.name;
    EXPECT_EQ(Tree(dir), before) << c.name;
  }
}
