/*
 * Keeps one temporary directory per process in two file-level variables: the open directory with
 * its lock, and the id of the process that made it. Making it first sweeps the directories of dead
 * runs with the same prefix, then creates and locks a new one; later calls return the same path.
 * Emptying works through the kept descriptor, while removal reopens the parent, since the last
 * unlink needs it.
 */
#include "files/private_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/process_id.h"
#include "files/run_directories.h"

namespace {

RunDirectory private_directory;
// The process that made private_directory; a child made by fork inherits both variables but not
// the ownership.
pid_t owner = 0;

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

std::string PrivateDirectoryParent() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && base[0] == '/' ? std::string(base) : std::string("/tmp");
}

std::string MakePrivateDirectory(const char* purpose) {
  ErrorCode = 0;
  // A copy made by fork is the parent's.
  if (private_directory.fd >= 0 && owner != ProcessId()) private_directory = RunDirectory{};
  // One directory serves the whole process: a second call returns it even when its purpose
  // differs.
  if (private_directory.fd >= 0) return private_directory.path;
  std::string parent = PrivateDirectoryParent();
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const int parent_fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    return std::string();
  }
  // The directories of killed runs go first: each held an archive's copy
  // or the pages of a preview.
  const std::string prefix = std::string("nevrath-") + purpose + "-";
  SweepDeadRunDirectories(parent_fd, prefix.c_str(), "");
  RunDirectory made;
  if (!MakeRunDirectory(parent_fd, parent, prefix.c_str(), made)) {
    // Taken before close, which may change errno.
    ErrorCode = DosErrorFromHost(errno, "");
    close(parent_fd);
    return std::string();
  }
  close(parent_fd);
  private_directory = made;
  owner = ProcessId();
  return private_directory.path;
}

void EmptyPrivateDirectory() {
  ErrorCode = 0;
  if (private_directory.fd < 0) return;
  // A descriptor of its own, at the start of the listing.
  const int listing = openat(private_directory.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
  if (dir == nullptr) {
    ErrorCode = DosErrorFromHost(errno, "");
    if (listing >= 0) close(listing);
    return;
  }
  // The names are gathered first and deleted after the listing is closed, because readdir gives no
  // firm promise about entries removed while it runs.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_type == DT_DIR) continue;  // the conversions' work directory stays
    if (std::strcmp(entry->d_name, "lock") == 0) continue;
    names.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) unlinkat(private_directory.fd, name.c_str(), 0);
}

void RemovePrivateDirectory() {
  ErrorCode = 0;
  if (private_directory.fd < 0 || owner != ProcessId()) {
    private_directory = RunDirectory{};
    return;
  }
  const std::string parent = private_directory.path.substr(0, private_directory.path.rfind('/'));
  // For a path such as "/name" the text before the last slash is empty, and the parent is then the
  // root.
  const int parent_fd = open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd >= 0) {
    EmptyAndRemoveRunDirectory(parent_fd, BaseName(private_directory.path).c_str(), private_directory.fd);
    close(parent_fd);
  }
  CloseRunDirectory(private_directory);
}
