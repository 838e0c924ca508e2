/*
 * Installs the build into a staging directory and lists what arrived there, beside the list a
 * given prefix should yield. Both lists are sorted installed paths, so tests can compare them
 * directly.
 */
#include "installed_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

InstalledTree::InstalledTree(const std::string& prefix) {
  ProgramRunSetup setup;
  setup.environment = {"DESTDIR=" + dir_.path()};
  setup.time_limit_seconds = 120;
  // A failed install does not throw; its status stays in install_, for callers to check before
  // they rely on Files().
  install_ = RunCommand(NEVRATH_BUILD_DIR, {NEVRATH_CMAKE, "--install", NEVRATH_BUILD_DIR, "--prefix", prefix}, setup);
}

std::vector<std::string> InstalledTree::Files() const {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    // is_directory follows links, so a link to a directory is kept only through the is_symlink
    // test.
    if (!entry.is_directory() || entry.is_symlink()) files.push_back(entry.path().string().substr(dir_.path().size()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ExpectedInstalledFiles(const std::string& prefix) {
  const std::string zsh_functions = prefix == "/usr" ? "vendor-completions" : "site-functions";
  std::vector<std::string> files = {
      prefix + "/bin/nevrath",
      prefix + "/share/bash-completion/completions/nevrath",
      prefix + "/share/doc/nevrath/README.md",
      prefix + "/share/fish/vendor_completions.d/nevrath.fish",
      prefix + "/share/man/man1/nevrath.1.gz",
      prefix + "/share/zsh/" + zsh_functions + "/_nevrath",
  };
  std::sort(files.begin(), files.end());
  return files;
}

bool OnPath(const std::string& name) {
  // The shell's status is 0 only when it finds the name.
  return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}
