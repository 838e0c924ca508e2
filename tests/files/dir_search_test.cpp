/*
 * Checks DOS-style file searching against a real directory that holds regular files, links,
 * directories, a pipe, a socket and oddly spelled names. A search begins with FindFirst, which
 * fills a DirSearch, and goes on with FindNext on the same object. Both return a name and report
 * through the shared ErrorCode, so the code has to be read before the next call replaces it. Zero
 * means a name was found; running out of names has a code of its own, kErrNoMoreFiles.
 */
#include "files/dir_search.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/error_code.h"
#include "support/fs_fixture.h"

namespace {

// The first code is copied out because each FindNext in the loop replaces ErrorCode. The loop
// stops at any nonzero code, so the checks after it make sure the search ended by running out of
// names and not by another error.
std::vector<std::string> SearchAll(const std::string& pattern, int attributes, std::uint8_t& first_code) {
  std::vector<std::string> found;
  DirSearch search;
  std::string name = FindFirst(search, pattern, attributes);
  first_code = ErrorCode;
  while (ErrorCode == 0) {
    found.push_back(name);
    name = FindNext(search);
  }
  EXPECT_EQ(ErrorCode, kErrNoMoreFiles);
  EXPECT_EQ(name, "");
  return found;
}

class DirSearchTest : public FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    for (const char* name : {"b.tlb", "A.TLB", "c.Tlb", "readme", "x.txt", ".hidden.tlb", "bad:name.tlb",
                             "bad\\name.tlb", "bad*.tlb", "bad?.tlb", "ctl\x01.tlb", "caf\xc3\xa9.tlb"}) {
      dir_.Write(name, "x");
    }
    dir_.MakeDir("d.tlb");
    dir_.MakeDir("Sub");
    dir_.MakeDir(".git");
    dir_.Write("Sub/inner.TLB", "x");
    ASSERT_EQ(symlink("b.tlb", dir_.File("e.tlb").c_str()), 0);       // to a regular file
    ASSERT_EQ(symlink("d.tlb", dir_.File("f.tlb").c_str()), 0);       // to a directory
    ASSERT_EQ(symlink("nowhere", dir_.File("g.tlb").c_str()), 0);     // dangling
    ASSERT_EQ(mkfifo(dir_.File("h.tlb").c_str(), 0600), 0);          // a pipe
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = dir_.File("i.tlb");
    // The strict comparison leaves a zero byte after the path: address starts out zeroed, and copy
    // adds no terminator.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    // bind makes the directory entry, which stays after the socket is closed.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(sock);
  }
};

TEST_F(DirSearchTest, OrdinaryFilesOnlyInNameOrder) {
  std::uint8_t code = 255;
  EXPECT_EQ(SearchAll("*.tlb", 0, code),
            (std::vector<std::string>{"A.TLB", "b.tlb", "c.Tlb", "caf\xc3\xa9.tlb", "e.tlb"}));
  EXPECT_EQ(code, 0);
}

TEST_F(DirSearchTest, DirectoryAttributeAddsDirectoriesButNeverDotNames) {
  std::uint8_t code = 255;
  // Sub comes after readme because the order ignores letter case; by plain bytes a capital S would
  // come first.
  EXPECT_EQ(SearchAll("*.*", kAttrDirectory, code),
            (std::vector<std::string>{"A.TLB", "b.tlb", "c.Tlb", "caf\xc3\xa9.tlb", "d.tlb", "e.tlb", "f.tlb",
                                      "readme", "Sub", "x.txt"}));
  EXPECT_EQ(code, 0);
}

TEST_F(DirSearchTest, PatternsWithADirectoryPart) {
  struct Case {
    std::string pattern;
    int attributes;
    std::vector<std::string> names;
    std::uint8_t first_code;
  };
  const std::vector<Case> cases = {
      {"SUB\\*.tlb", 0, {"inner.TLB"}, 0},
      {"sub/INNER.tlb", 0, {"inner.TLB"}, 0},
      {DosDir() + "\\sub\\*.*", 0, {"inner.TLB"}, 0},
      {dir_.path() + "/Sub/*", 0, {"inner.TLB"}, 0},
      {"Sub\\..\\readme", 0, {"readme"}, 0},
      {"C:README", 0, {"readme"}, 0},
      {"c:*.txt", 0, {"x.txt"}, 0},
      {"SUB", kAttrDirectory, {"Sub"}, 0},
      {"SUB", 0, {}, kErrNoMoreFiles},
  };
  for (const Case& c : cases) {
    std::uint8_t code = 255;
    EXPECT_EQ(SearchAll(c.pattern, c.attributes, code), c.names) << c.pattern;
    EXPECT_EQ(code, c.first_code) << c.pattern;
  }
}

TEST_F(DirSearchTest, FailuresSayWhy) {
  struct Case {
    std::string pattern;
    std::uint8_t code;
  };
  const std::vector<Case> cases = {
      {"*.pcx", kErrNoMoreFiles},        // the directory exists, nothing matches
      {".hidden.tlb", kErrNoMoreFiles},  // hidden names are never found
      {"g.tlb", kErrNoMoreFiles},        // a dangling link is no file
      {"h.tlb", kErrNoMoreFiles},
      {"Sub\\", kErrNoMoreFiles},
      {"missing\\*.tlb", kErrPathNotFound},
      {"missing\\deeper\\*.*", kErrPathNotFound},
      {"readme\\*.*", kErrPathNotFound},  // a file is no directory
      {"D:\\*.*", kErrInvalidDrive},
      {"q:*.tlb", kErrInvalidDrive},
  };
  for (const Case& c : cases) {
    DirSearch search;
    // The leftover name shows whether a failing FindFirst clears the object, since FindNext is
    // called on it right afterwards.
    search.names = {"stale"};
    EXPECT_EQ(FindFirst(search, c.pattern, kAttrDirectory), "") << c.pattern;
    EXPECT_EQ(ErrorCode, c.code) << c.pattern;
    EXPECT_EQ(FindNext(search), "") << c.pattern;
    EXPECT_EQ(ErrorCode, kErrNoMoreFiles) << c.pattern;
  }
}

TEST_F(DirSearchTest, ASearchStartsAfreshEachTime) {
  DirSearch search;
  EXPECT_EQ(FindFirst(search, "*.tlb", 0), "A.TLB");
  EXPECT_EQ(FindNext(search), "b.tlb");
  // Matches such as c.Tlb are still unread here, and the new search must drop them: after x.txt
  // nothing may follow.
  EXPECT_EQ(FindFirst(search, "*.txt", 0), "x.txt");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(FindNext(search), "");
  EXPECT_EQ(ErrorCode, kErrNoMoreFiles);
}

}  // namespace
