#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/memory_work_files.h"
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

// While it lives, new work files are held in memory up to the budget (the
// default one unless given), however much memory the test's process holds
// besides (a run's pool grows only while the process is small).
class WorkFilesInMemory {
 public:
  explicit WorkFilesInMemory(std::size_t budget = kDefaultWorkMemoryBytes);
  ~WorkFilesInMemory();
  WorkFilesInMemory(const WorkFilesInMemory&) = delete;
  WorkFilesInMemory& operator=(const WorkFilesInMemory&) = delete;

 private:
  std::size_t budget_;
  std::uint64_t target_;
};

// What a run left behind in a directory of dir: its ".tmp" files and its
// work directories (hidden ".nevrath-" directories).
std::vector<std::string> LeftBehindIn(const TempDir& dir, const std::string& relative = "");
