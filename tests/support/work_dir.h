#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// The work files of the process under test, held in memory or inside its
// work directory (made in the current directory by WriteWorkFile when there
// is none yet). WriteWorkFile writes on the disk, as another program would.
std::string ReadWorkFile(const std::string& name);
void WriteWorkFile(const std::string& name, const std::string& bytes);
bool WorkFileExists(const std::string& name);

// While it lives, new work files are made on the disk, not held in memory:
// for tests that look at the work files' own files (their descriptors, the
// bytes in the directory, what the disk refuses).
class WorkFilesOnTheDisk {
 public:
  WorkFilesOnTheDisk();
  ~WorkFilesOnTheDisk();
  WorkFilesOnTheDisk(const WorkFilesOnTheDisk&) = delete;
  WorkFilesOnTheDisk& operator=(const WorkFilesOnTheDisk&) = delete;

 private:
  std::size_t budget_;
};

// What a run left behind in a directory of dir: its ".tmp" files and its
// work directories (hidden ".nevrath-" directories).
std::vector<std::string> LeftBehindIn(const TempDir& dir, const std::string& relative = "");
