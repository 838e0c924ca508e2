/*
 * Lets tests reach a work file wherever it is held: reads and existence checks ask the memory
 * store first and then the path in the work directory, while writes go straight to the disk. The
 * two scope classes change global memory limits and put the saved values back when they end, so
 * nested ones must end in reverse order.
 */
#include "support/work_dir.h"

#include <sys/stat.h>
#include <sys/uio.h>

#include <vector>

#include "files/memory_work_files.h"
#include "files/work_directory.h"

namespace {

std::string WorkFileHostPath(const std::string& name) { return WorkDirectoryPath() + "/" + name; }

}  // namespace

// Held in memory, or on the disk (never held, or moved there).
std::string ReadWorkFile(const std::string& name) {
  std::vector<iovec> pieces;
  std::size_t size = 0;
  if (!MemoryWorkFilePieces(name, pieces, size)) return ReadWholeFile(WorkFileHostPath(name));
  std::string bytes;
  for (const iovec& piece : pieces) bytes.append(static_cast<const char*>(piece.iov_base), piece.iov_len);
  return bytes;
}

// Written from outside the program, as another program would: the run's
// kept descriptors are let go first, as before another program runs.
void WriteWorkFile(const std::string& name, const std::string& bytes) {
  WorkDirectoryReady();
  WorkFilesCloseKept();
  WriteWholeFile(WorkFileHostPath(name), bytes);
}

bool WorkFileExists(const std::string& name) {
  if (MemoryWorkFileHeld(name)) return true;
  // With no work directory the host path would be "/" plus the name, a file in the root directory.
  if (WorkDirectoryPath().empty()) return false;
  struct stat info {};
  return lstat(WorkFileHostPath(name).c_str(), &info) == 0;
}

WorkFilesOnTheDisk::WorkFilesOnTheDisk() : budget_(WorkMemoryBudget()) { SetWorkMemoryBudget(0); }

WorkFilesOnTheDisk::~WorkFilesOnTheDisk() { SetWorkMemoryBudget(budget_); }

// The target of 1 << 40 bytes is one TiB; what its setter returns is kept for the destructor to
// hand back.
WorkFilesInMemory::WorkFilesInMemory(std::size_t budget)
    : budget_(WorkMemoryBudget()), target_(SetWorkMemoryProcessTarget(std::uint64_t{1} << 40)) {
  SetWorkMemoryBudget(budget);
}

WorkFilesInMemory::~WorkFilesInMemory() {
  SetWorkMemoryBudget(budget_);
  SetWorkMemoryProcessTarget(target_);
}

std::vector<std::string> LeftBehindIn(const TempDir& dir, const std::string& relative) {
  std::vector<std::string> left;
  for (const std::string& name : dir.List(relative)) {
    // The size test must come first: for a shorter name size() - 4 wraps round and compare throws.
    const bool work_file = name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    if (work_file || name.rfind(".nevrath-", 0) == 0) left.push_back(name);
  }
  return left;
}
