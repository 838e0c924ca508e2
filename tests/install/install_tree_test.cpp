#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "installed_tree.h"
#include "support/program_run.h"

// An install lists exactly the program, its manual page, the three shells'
// completions and the README: under /usr as the Debian package has them,
// under /usr/local as `cmake --install build --prefix /usr/local` puts them.
TEST(InstallTree, InstallsExactlyTheExpectedFilesUnderEitherPrefix) {
  for (const std::string prefix : {"/usr", "/usr/local"}) {
    SCOPED_TRACE(prefix);
    const InstalledTree tree(prefix);
    ASSERT_EQ(tree.install().status, 0) << tree.install().out << tree.install().err;
    EXPECT_EQ(tree.Files(), ExpectedInstalledFiles(prefix));
    for (const std::string& file : tree.Files()) {
      struct stat info {};
      ASSERT_EQ(stat(tree.Staged(file).c_str(), &info), 0) << file;
      EXPECT_EQ(info.st_mode & 07777, file.find("/bin/") != std::string::npos ? 0755u : 0644u) << file;
    }
    const ProgramRunResult version = RunCommand("/", {tree.Staged(prefix + "/bin/nevrath"), "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "nevrath " NEVRATH_VERSION);
  }
}

// Each completion lies in a directory its shell reads without being told:
// zsh's own fpath holds the one chosen for the prefix.
TEST(InstallTree, ZshReadsTheDirectoryChosenForThePrefix) {
  if (!OnPath("zsh")) GTEST_SKIP() << "zsh is not installed";
  const ProgramRunResult fpath = RunCommand("/", {"zsh", "-fc", "print -l $fpath"});
  ASSERT_EQ(fpath.status, 0) << fpath.err;
  for (const std::string prefix : {"/usr", "/usr/local"}) {
    for (const std::string& file : ExpectedInstalledFiles(prefix)) {
      if (file.find("/zsh/") == std::string::npos) continue;
      const std::string directory = file.substr(0, file.rfind('/'));
      EXPECT_NE(("\n" + fpath.out).find("\n" + directory + "\n"), std::string::npos) << directory << "\n" << fpath.out;
    }
  }
}
