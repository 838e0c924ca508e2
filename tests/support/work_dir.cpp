#include "support/work_dir.h"

#include <sys/stat.h>

#include "files/work_directory.h"

namespace {

std::string WorkFileHostPath(const std::string& name) { return WorkDirectoryPath() + "/" + name; }

}  // namespace

std::string ReadWorkFile(const std::string& name) { return ReadWholeFile(WorkFileHostPath(name)); }

// Written from outside the program, as another program would: the run's
// kept descriptors are let go first, as before another program runs.
void WriteWorkFile(const std::string& name, const std::string& bytes) {
  WorkDirectoryReady();
  WorkFilesCloseKept();
  WriteWholeFile(WorkFileHostPath(name), bytes);
}

bool WorkFileExists(const std::string& name) {
  if (WorkDirectoryPath().empty()) return false;
  struct stat info {};
  return lstat(WorkFileHostPath(name).c_str(), &info) == 0;
}

std::vector<std::string> LeftBehindIn(const TempDir& dir, const std::string& relative) {
  std::vector<std::string> left;
  for (const std::string& name : dir.List(relative)) {
    const bool work_file = name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    if (work_file || name.rfind(".nevrath-", 0) == 0) left.push_back(name);
  }
  return left;
}
