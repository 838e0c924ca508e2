#include "files/run_directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kLockName = "lock";
// The lock is made under this name and locked before it is renamed to
// kLockName, so a directory whose "lock" exists is locked while its run lives.
constexpr const char* kNewLockName = "lock.new";

bool HasPrefix(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

// The names in a directory that begin with prefix ("": all) and may be
// directories, without holding the others (a picture directory may hold
// hundreds of thousands).
std::vector<std::string> NamesIn(int dir_fd, const char* prefix) {
  std::vector<std::string> names;
  // A descriptor of its own: a duplicate would share (and leave at the end)
  // the position of every listing made before.
  const int listing = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (prefix[0] == 0 || (HasPrefix(entry->d_name, prefix) && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN))) {
      names.push_back(entry->d_name);
    }
  }
  closedir(dir);
  return names;
}

// A directory of this user's, not a link, opened; -1 otherwise.
int OpenOwnDirectory(int parent_fd, const std::string& name) {
  struct stat info;
  if (fstatat(parent_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return -1;
  return openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

bool MakeRunDirectory(int parent_fd, const std::string& parent, const char* prefix, RunDirectory& made) {
  // mkdtemp makes the directory with mode 0700 under a name no one else has.
  std::string pattern = parent + (parent == "/" ? "" : "/") + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return false;
  const std::string path(name.data());
  const char* base = name.data() + parent.size() + (parent == "/" ? 0 : 1);
  const int fd = openat(parent_fd, base, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int lock_fd = fd < 0 ? -1 : openat(fd, kNewLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_fd < 0 || flock(lock_fd, LOCK_EX | LOCK_NB) != 0 || renameat(fd, kNewLockName, fd, kLockName) != 0) {
    const int failure = errno;
    if (lock_fd >= 0) close(lock_fd);
    if (fd >= 0) {
      unlinkat(fd, kNewLockName, 0);
      close(fd);
    }
    unlinkat(parent_fd, base, AT_REMOVEDIR);
    errno = failure;
    return false;
  }
  made.fd = fd;
  made.lock_fd = lock_fd;
  made.path = path;
  return true;
}

void EmptyAndRemoveRunDirectory(int parent_fd, const char* name, int dir_fd) {
  // The lock goes last: until then no other run takes the directory.
  for (const std::string& entry : NamesIn(dir_fd, "")) {
    if (entry == kLockName) continue;
    if (unlinkat(dir_fd, entry.c_str(), 0) == 0 || errno != EISDIR) continue;
    // The work directory of a conversion made inside (the packer's): its
    // run is the one that made this directory.
    if (!HasPrefix(entry.c_str(), kWorkDirectoryPrefix)) continue;
    const int inner = OpenOwnDirectory(dir_fd, entry);
    if (inner < 0) continue;
    for (const std::string& file : NamesIn(inner, "")) unlinkat(inner, file.c_str(), 0);
    close(inner);
    unlinkat(dir_fd, entry.c_str(), AT_REMOVEDIR);
  }
  unlinkat(dir_fd, kLockName, 0);
  unlinkat(parent_fd, name, AT_REMOVEDIR);
}

void SweepDeadRunDirectories(int parent_fd, const char* prefix, const std::string& keep) {
  for (const std::string& name : NamesIn(parent_fd, prefix)) {
    if (name == keep) continue;
    const int dir_fd = OpenOwnDirectory(parent_fd, name);
    if (dir_fd < 0) continue;
    const int lock_fd = openat(dir_fd, kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (lock_fd >= 0 && flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
      EmptyAndRemoveRunDirectory(parent_fd, name.c_str(), dir_fd);
      // A picture it was putting in place over an old one when it died.
      unlinkat(parent_fd, (name + ".new").c_str(), 0);
    }
    if (lock_fd >= 0) close(lock_fd);
    close(dir_fd);
  }
}

void CloseRunDirectory(RunDirectory& directory) {
  if (directory.fd >= 0) close(directory.fd);
  if (directory.lock_fd >= 0) close(directory.lock_fd);
  directory = RunDirectory{};
}
