#include "files/name_cache.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/dos_path.h"
#include "support/temp_dir.h"

// The kept directory names must answer exactly as a fresh read of the
// directory would, whoever changed it and however.

namespace {

class NameCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetCaseVariants(); }
  void TearDown() override { ForgetCaseVariants(); }

  // The answer as text: "none", "unknown" or the spelling found.
  std::string Variant(const std::string& parent, const std::string& wanted) {
    std::string found;
    switch (FindCaseVariant(parent, wanted, found)) {
      case CaseMatch::Found: return found;
      case CaseMatch::None: return "none";
      case CaseMatch::Unknown: return "unknown";
    }
    return "?";
  }

  // The host path a DOS path resolves to.
  std::string Resolve(const std::string& dos) {
    std::string host;
    EXPECT_TRUE(ResolveDosPath(dos, host)) << dos;
    return host;
  }

  TempDir dir_;
};

TEST_F(NameCacheTest, FollowsEveryKindOfChangeMadeBehindItsBack) {
  const std::string d = dir_.path();
  dir_.Write("Castle.TLB", "");
  ASSERT_EQ(Variant(d, "castle.tlb"), "Castle.TLB");
  ASSERT_EQ(Variant(d, "alw10001.pcx"), "none");

  // Created, renamed, replaced by a rename, deleted: all straight through the
  // host's calls, as another program would.
  dir_.Write("ALW10001.PCX", "");
  EXPECT_EQ(Variant(d, "alw10001.pcx"), "ALW10001.PCX");
  ASSERT_EQ(std::rename(dir_.File("ALW10001.PCX").c_str(), dir_.File("Alw10002.pcx").c_str()), 0);
  EXPECT_EQ(Variant(d, "alw10001.pcx"), "none");
  EXPECT_EQ(Variant(d, "ALW10002.PCX"), "Alw10002.pcx");
  dir_.Write("other", "");
  ASSERT_EQ(std::rename(dir_.File("other").c_str(), dir_.File("Castle.TLB").c_str()), 0);
  EXPECT_EQ(Variant(d, "CASTLE.tlb"), "Castle.TLB");
  ASSERT_EQ(unlink(dir_.File("Castle.TLB").c_str()), 0);
  EXPECT_EQ(Variant(d, "castle.tlb"), "none");
  dir_.MakeDir("Maps");
  EXPECT_EQ(Variant(d, "MAPS"), "Maps");
}

TEST_F(NameCacheTest, SeveralSpellingsGiveTheFirstInNameOrder) {
  const std::string d = dir_.path();
  dir_.Write("abc.TXT", "");
  ASSERT_EQ(Variant(d, "ABC.txt"), "abc.TXT");
  dir_.Write("ABC.txt", "");  // 'A' sorts before 'a' once the folded names tie
  EXPECT_EQ(Variant(d, "abc.txt"), "ABC.txt");
  ASSERT_EQ(unlink(dir_.File("ABC.txt").c_str()), 0);
  EXPECT_EQ(Variant(d, "abc.txt"), "abc.TXT");
}

TEST_F(NameCacheTest, ADirectoryReplacedUnderItsPathIsReadAfresh) {
  dir_.MakeDir("art");
  dir_.Write("art/Old.tlb", "");
  const std::string art = dir_.File("art");
  ASSERT_EQ(Variant(art, "old.tlb"), "Old.tlb");
  ASSERT_EQ(std::rename(art.c_str(), dir_.File("gone").c_str()), 0);
  dir_.MakeDir("art");
  dir_.Write("art/New.tlb", "");
  EXPECT_EQ(Variant(art, "old.tlb"), "none");
  EXPECT_EQ(Variant(art, "new.tlb"), "New.tlb");
  // And one removed altogether cannot be answered for.
  ASSERT_EQ(std::rename(art.c_str(), dir_.File("gone2").c_str()), 0);
  EXPECT_EQ(Variant(art, "new.tlb"), "unknown");
}

TEST_F(NameCacheTest, AForkedChildNeitherTakesNorLosesItsParentsReports) {
  const std::string d = dir_.path();
  ASSERT_EQ(Variant(d, "made.by.child"), "none");
  const pid_t child = fork();
  if (child == 0) {
    // The child asks first (so it holds a queue of its own), then changes the directory.
    const bool before = Variant(d, "made.by.child") == "none";
    std::FILE* file = std::fopen((d + "/Made.By.Child").c_str(), "w");
    if (file != nullptr) std::fclose(file);
    const bool after = Variant(d, "made.by.child") == "Made.By.Child";
    _exit(before && after ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's answers were wrong";
  EXPECT_EQ(Variant(d, "MADE.BY.CHILD"), "Made.By.Child");
}

TEST_F(NameCacheTest, PathsResolveToANewSpellingAsSoonAsItExists) {
  // The resolver asks the kept names for every name it does not find as spelled.
  const std::string dos = "C:" + dir_.path() + "\\alw10001.pcx";
  EXPECT_EQ(Resolve(dos), dir_.path() + "/alw10001.pcx");
  dir_.Write("ALW10001.pcx", "");
  EXPECT_EQ(Resolve(dos), dir_.path() + "/ALW10001.pcx");
  ASSERT_EQ(unlink(dir_.File("ALW10001.pcx").c_str()), 0);
  EXPECT_EQ(Resolve(dos), dir_.path() + "/alw10001.pcx");
}

}  // namespace
