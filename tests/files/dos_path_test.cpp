/*
 * Checks how DOS paths become host paths and back, along with the helpers this rests on: wildcard
 * matching, name ordering, ASCII case folding, names a DOS path cannot hold, and the mapping of
 * host errors to DOS numbers. The path tests work in a temporary directory whose names partly
 * differ only in letter case, so they need a case-sensitive file system. ResolveDosPath returns
 * success, fills in the host path and sets the shared ErrorCode; the DosPathForm tests mostly call
 * pure string functions and need no directory.
 */
#include "files/dos_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/error_code.h"
#include "support/fs_fixture.h"

namespace {

class DosPathTest : public FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    dir_.MakeDir("Art");
    dir_.MakeDir("Art/Maps");
    // Two pairs differ only in case, Castle.TLB with castle.tlb and aB with Ab, so a lookup that
    // ignores case has two candidates and the choice between them can be tested.
    dir_.Write("Castle.TLB", "1");
    dir_.Write("castle.tlb", "2");
    dir_.Write("aB", "");
    dir_.Write("Ab", "");
    dir_.MakeDir("\xc3\x9c" "ber");
  }

  // The host path a DOS path names, made absolute: a relative DOS path
  // resolves to a path relative to the current directory.
  std::string Resolve(const std::string& dos) {
    std::string host = "(unset)";
    EXPECT_TRUE(ResolveDosPath(dos, host)) << dos;
    EXPECT_EQ(ErrorCode, 0) << dos;
    if (!host.empty() && host[0] == '/') return host;
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A lone dot stands for the current directory itself; joining it on would give a path ending
    // in "/." that equals none of the expected ones.
    return host == "." ? std::string(cwd) : std::string(cwd) + "/" + host;
  }
};

// Each component is first looked for as spelled, then without regard to case. CASTLE.TLB has no
// exact match, so the first candidate in name order wins: the two are equal when folded, and by
// bytes C (0x43) comes before c (0x63), which gives Castle.TLB. For the same reason both ab and AB
// lead to Ab.
TEST_F(DosPathTest, ResolvesComponentsWithoutRegardToCase) {
  const std::string t = dir_.path();
  struct Case {
    std::string dos;
    std::string host;
  };
  const std::vector<Case> cases = {
      {"art\\maps", t + "/Art/Maps"},
      {"ART/MAPS/new.pcx", t + "/Art/Maps/new.pcx"},
      {"castle.tlb", t + "/castle.tlb"},          // exact spelling wins
      {"Castle.TLB", t + "/Castle.TLB"},
      {"CASTLE.TLB", t + "/Castle.TLB"},          // else first in name order
      {"ab", t + "/Ab"},
      {"AB", t + "/Ab"},
      {"aB", t + "/aB"},
      {"\xc3\x9c" "BER", t + "/\xc3\x9c" "ber"},  // only A-Z fold
      {"\xc3\xbc" "ber", t + "/\xc3\xbc" "ber"},
      {"Missing\\Sub\\File.Tlb", t + "/Missing/Sub/File.Tlb"},
      {"missing\\art", t + "/missing/art"},       // nothing below a missing name is looked up
      {"art\\..\\ART\\.\\maps\\", t + "/Art/Maps"},
      {"art//\\maps", t + "/Art/Maps"},
      {"", t},
      {".", t},
      {"C:art", t + "/Art"},
      {"c:ART\\Maps", t + "/Art/Maps"},
      {DosDir() + "\\ART", t + "/Art"},
      {"c:" + t + "/art", t + "/Art"},
      {t + "/art/MAPS", t + "/Art/Maps"},
      {"\\", "/"},
      {"C:\\", "/"},
      {"/", "/"},
      {"\\..\\..", "/"},
      {"C:\\..\\tmp\\..\\..", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.dos), c.host) << c.dos;
}

TEST_F(DosPathTest, RelativePathsStayRelativeUntilTheyClimbAboveTheCurrentDirectory) {
  struct Case {
    std::string dos;
    std::string host;
  };
  const std::vector<Case> cases = {
      {"castle.tlb", "castle.tlb"},
      {"ART\\maps\\x.pcx", "Art/Maps/x.pcx"},
      {"", "."},
      {"art\\..", "."},
      {"C:art", "Art"},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_TRUE(ResolveDosPath(c.dos, host)) << c.dos;
    EXPECT_EQ(host, c.host) << c.dos;
  }
  std::string host;
  EXPECT_TRUE(ResolveDosPath("..\\x", host));
  // One step above the current directory the result turns absolute, so only the leading slash is
  // checked here.
  EXPECT_EQ(host[0], '/') << host;
}

TEST_F(DosPathTest, DotDotLeavesTheCurrentDirectory) {
  const std::string t = dir_.path();
  EXPECT_EQ(Resolve(".."), t.substr(0, t.rfind('/')));
  // From Art/Maps, two steps up reach the test directory again, and one step up followed by maps
  // comes back to the starting point.
  ASSERT_EQ(chdir("Art/Maps"), 0);
  EXPECT_EQ(Resolve("..\\..\\castle.TLB"), t + "/Castle.TLB");
  EXPECT_EQ(Resolve("..\\maps"), t + "/Art/Maps");
}

TEST_F(DosPathTest, OtherDrivesAreInvalid) {
  for (const std::string dos : {"D:\\", "a:foo", "Z:\\art", "d:"}) {
    std::string host = "kept";
    // Reset in each round, so that the code left by the previous drive cannot satisfy the check.
    ErrorCode = 0;
    EXPECT_FALSE(ResolveDosPath(dos, host)) << dos;
    EXPECT_EQ(ErrorCode, kErrInvalidDrive) << dos;
  }
}

// The twelve names with their slashes come to 134 characters (ten of 11 and two of 12), so the
// whole DOS path has 2 + 134 + 8 = 144. Lower-casing it forces a lookup without regard to case at
// every directory level.
TEST_F(DosPathTest, LongPathsAreNotCut) {
  std::string relative;
  for (int i = 0; i < 12; ++i) relative += "Directory" + std::to_string(i) + "/";
  dir_.MakeDir("L");
  std::string made = "L";
  for (int i = 0; i < 12; ++i) {
    made += "/Directory" + std::to_string(i);
    dir_.MakeDir(made);
  }
  std::string dos = "l\\" + LowerAscii(relative) + "file.pcx";
  ASSERT_GT(dos.size(), 120u);
  EXPECT_EQ(Resolve(dos), dir_.path() + "/L/" + relative + "file.pcx");
}

TEST(DosPathForm, HostPathsShowInUpperCaseDosForm) {
  struct Case {
    std::string host;
    std::string dos;
  };
  const std::vector<Case> cases = {
      {"/", "C:\\"},
      {"/home/ann/art", "C:\\HOME\\ANN\\ART"},
      {"/home//Ann/art/", "C:\\HOME\\ANN\\ART"},
      {"/caf\xc3\xa9/x.tlb", "C:\\CAF\xc3\xa9\\X.TLB"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostToDosPath(c.host), c.dos) << c.host;
}

// A final ".*" may match nothing at all, so nevrath.* takes NEVRATH and *.* takes names without a
// dot, even the empty one. In *.tlb the dot must be there, so tlb alone fails.
TEST(DosPathForm, WildcardsMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const std::vector<Case> cases = {
      {"*.tlb", "ALW1.TLB", true},
      {"*.tlb", "alw1.tlb", true},
      {"*.tlb", "alw1.tlbx", false},
      {"*.tlb", "tlb", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.*", "", true},
      {"nevrath.*", "NEVRATH", true},
      {"nevrath.*", "nevrath.exe", true},
      {"nevrath.*", "nevrathx", false},
      {"*", "anything.at.all", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"???.tlb", "alw.tlb", true},
      {"???.tlb", "alw1.tlb", false},
      {"a*b*c", "aXXbYYbZc", true},
      {"a*b*c", "aXXbYYbZ", false},
      {"title.tlb", "TITLE.TLB", true},
      {"title.tlb", "title.tlb.bak", false},
      {"uashell.dat", "UaShell.Dat", true},
      {"*.DIF", "castle.dif", true},
      {"\xc3\xa9*", "\xc3\x89x", false},  // non-ASCII letters do not fold
      {"", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(DosPathForm, NameOrderFoldsLettersThenBreaksTiesByBytes) {
  std::vector<std::string> names = {"b", "B", "a.tlb", "A", "a", "_x", "Zeta", "ab", "aB", "\xc3\xa9", "1"};
  std::sort(names.begin(), names.end(), NameLess);
  // The place of _x shows that letters fold to lower case: the underscore (0x5F) lies below a
  // (0x61) but above Z (0x5A). The name starting with byte 0xC3 comes last, so bytes compare as
  // unsigned values.
  const std::vector<std::string> expected = {"1", "_x", "A", "a", "a.tlb", "aB", "ab", "B", "b", "Zeta", "\xc3\xa9"};
  EXPECT_EQ(names, expected);
  // std::sort needs a strict ordering, in which no name is less than itself.
  EXPECT_FALSE(NameLess("same", "same"));
}

TEST(DosPathForm, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperAscii("art\xc3\xa9z09_"), "ART\xc3\xa9Z09_");
  EXPECT_EQ(LowerAscii("ART\xc3\x89Z09_"), "art\xc3\x89z09_");
}

TEST(DosPathForm, NamesADosPathCannotCarry) {
  for (const std::string& name : std::vector<std::string>{"a\\b", "c:d", "x*", "what?", "tab\tname", "nl\n", "\x1f"}) {
    EXPECT_TRUE(NameUnfitForDos(name)) << name;
  }
  for (const std::string name : {"plain.tlb", "with space", "caf\xc3\xa9", "a-b_c.d~", "#1"}) {
    EXPECT_FALSE(NameUnfitForDos(name)) << name;
  }
}

TEST(DosPathForm, HostErrorsMapOntoDosNumbers) {
  TempDir dir;
  dir.Write("file", "x");
  struct Case {
    int host_errno;
    std::string path;
    std::uint8_t code;
  };
  // ENOENT alone does not tell a missing file from a missing directory, so the path decides: the
  // parent of "missing" exists, giving 2, while "missing/deeper" and "file/below" have no
  // directory as parent, giving 3. The codes are written as plain numbers, which pins the values
  // themselves.
  const std::vector<Case> cases = {
      {ENOENT, dir.File("missing"), 2},
      {ENOENT, dir.File("missing/deeper"), 3},
      {ENOENT, dir.File("file/below"), 3},
      {ENOTDIR, dir.File("x"), 3},
      {ENAMETOOLONG, dir.File("x"), 3},
      {EMFILE, "", 4},
      {ENFILE, "", 4},
      {EACCES, "", 5},
      {EPERM, "", 5},
      {EROFS, "", 5},
      {EISDIR, "", 5},
      {EIO, "", 31},
      {ELOOP, "", 31},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromHost(c.host_errno, c.path), c.code) << c.host_errno;
}

}  // namespace
