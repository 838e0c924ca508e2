/*
 * Runs cpack into a temporary directory, then reads the resulting package back through dpkg-deb.
 * The archive listing, reduced to sorted paths, must equal the list that ExpectedInstalledFiles
 * gives; the control fields are searched as printed text. A failed cpack or a missing package ends
 * the test early, since the later steps need the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

// The package names of a Depends field ("libc6 (>= 2.36), libpng16-16 (>= 1.6.2-1)").
std::vector<std::string> DependencyNames(const std::string& depends) {
  std::vector<std::string> names;
  std::istringstream fields(depends);
  for (std::string field; std::getline(fields, field, ',');) {
    // The second field of the example, " libpng16-16 (>= 1.6.2-1)", starts at 1 and its next blank
    // is at 12, so 11 characters are kept. Without a version the end is npos, and substr stops at
    // the end of the field.
    const std::size_t start = field.find_first_not_of(' ');
    if (start != std::string::npos) names.push_back(field.substr(start, field.find_first_of(" (", start) - start));
  }
  return names;
}

// Files of a `dpkg-deb -c` listing, as installed paths ("./usr/bin/nevrath" -> "/usr/bin/nevrath").
std::vector<std::string> ListedFiles(const std::string& listing) {
  std::vector<std::string> files;
  for (const std::string& line : Lines(listing)) {
    if (line.empty() || line[0] == 'd') continue;
    // Adding 2 steps over the blank and the dot but keeps the slash, so the path starts at the
    // root.
    files.push_back(line.substr(line.rfind(" ./") + 2));
  }
  // The caller compares whole vectors, so the order must match the sorted list of expected files.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// `cpack -G DEB` in the build directory gives nevrath_VERSION-1_ARCH.deb,
// which holds exactly what the install rules install under /usr and
// depends, as dpkg-shlibdeps found, on the ncurses, libpng and libchafa
// runtimes.
TEST(DebianPackage, HoldsTheInstalledFilesAndDependsOnTheRuntimeLibraries) {
#ifdef NEVRATH_SANITIZED
  GTEST_SKIP() << "the package is built from the Release build";
#endif
  if (!OnPath("dpkg-deb") || !OnPath("dpkg-shlibdeps")) GTEST_SKIP() << "dpkg-dev is not installed";
  TempDir out;
  ProgramRunSetup setup;
  setup.time_limit_seconds = 600;
  const ProgramRunResult cpack = RunCommand(NEVRATH_BUILD_DIR, {NEVRATH_CPACK, "-G", "DEB", "-B", out.path()}, setup);
  ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
  const ProgramRunResult architecture = RunCommand("/", {"dpkg", "--print-architecture"});
  // dpkg ends its answer with a newline, which must not get into the file name: "amd64\n" gives
  // "amd64".
  const std::string package =
      out.File("nevrath_" NEVRATH_VERSION "-1_" + architecture.out.substr(0, architecture.out.find('\n')) + ".deb");
  ASSERT_TRUE(out.Exists(package.substr(out.path().size() + 1))) << cpack.out;

  const ProgramRunResult contents = RunCommand("/", {"dpkg-deb", "-c", package});
  ASSERT_EQ(contents.status, 0) << contents.err;
  EXPECT_EQ(ListedFiles(contents.out), ExpectedInstalledFiles("/usr")) << contents.out;

  const ProgramRunResult info = RunCommand("/", {"dpkg-deb", "-I", package});
  ASSERT_EQ(info.status, 0) << info.err;
  // The newline and blank in front tie the match to the start of a field, so a "Pre-Depends:" line
  // is not taken for it.
  const std::size_t depends = info.out.find("\n Depends: ");
  ASSERT_NE(depends, std::string::npos) << info.out;
  const std::size_t start = depends + std::string("\n Depends: ").size();
  const std::vector<std::string> names = DependencyNames(info.out.substr(start, info.out.find('\n', start) - start));
  for (const char* runtime : {"libncursesw6", "libpng16-16", "libchafa0"}) {
    // Names are compared whole, so a package whose name merely begins with one of these does not
    // count.
    EXPECT_NE(std::find(names.begin(), names.end(), runtime), names.end()) << runtime << "\n" << info.out;
  }
  EXPECT_NE(info.out.find("\n Package: nevrath\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\n Version: " NEVRATH_VERSION "-1\n"), std::string::npos) << info.out;
}
