#pragma once
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"

// The build installed into a fresh directory, as
// `DESTDIR=DIR cmake --install BUILD --prefix PREFIX` installs it.
class InstalledTree {
 public:
  explicit InstalledTree(const std::string& prefix);

  // What cmake --install said, and whether it succeeded.
  const ProgramRunResult& install() const { return install_; }
  // The staging directory (DESTDIR).
  const std::string& root() const { return dir_.path(); }
  // Where an installed path ("/usr/bin/nevrath") lies in the staging directory.
  std::string Staged(const std::string& installed) const { return dir_.path() + installed; }
  // Every file and link of the staging directory as installed paths, sorted.
  std::vector<std::string> Files() const;

 private:
  TempDir dir_;
  ProgramRunResult install_;
};

// The files the install rules install under prefix, sorted.
std::vector<std::string> ExpectedInstalledFiles(const std::string& prefix);

// Whether a program is on PATH.
bool OnPath(const std::string& name);
