#include "files/work_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/name_cache.h"
#include "files/fs_ops.h"
#include "files/file_store.h"
#include "files/host_writes.h"
#include "files/memory_work_files.h"
#include "files/process_id.h"
#include "files/run_directories.h"

namespace {

struct WorkDirectoryState {
  pid_t owner = 0;
  // Whether a work file may stand on the disk: none does in a directory
  // whose files were all held in memory.
  bool disk_files = false;
  int fd = -1;
  int lock_fd = -1;
  dev_t parent_device = 0;
  ino_t parent_inode = 0;
  std::string path;
};

WorkDirectoryState state;

// The kept descriptors of closed work files (at most one per name); a few
// cover every file an image uses.
struct KeptEntry {
  std::string name;
  KeptWorkFile file;
  unsigned long long used = 0;
};
constexpr int kKeptCount = 6;
KeptEntry kept[kKeptCount];
unsigned long long kept_clock = 0;
// When names last changed: a file open across a change of its name (or of
// every name: a directory made or removed) is not kept, since the name may
// now stand for another file or none.
unsigned long long names_epoch = 0;
unsigned long long all_changed_at = 0;
std::vector<std::pair<std::string, unsigned long long>> name_changed_at;

void ChangedAll() {
  all_changed_at = ++names_epoch;
  name_changed_at.clear();
}

void Changed(const std::string& name) {
  ++names_epoch;
  for (auto& change : name_changed_at) {
    if (change.first != name) continue;
    change.second = names_epoch;
    return;
  }
  name_changed_at.emplace_back(name, names_epoch);
}

bool UnchangedSince(const std::string& name, unsigned long long epoch) {
  if (all_changed_at > epoch) return false;
  for (const auto& change : name_changed_at) {
    if (change.first == name) return change.second <= epoch;
  }
  return true;
}

void CloseKept(KeptEntry& entry) {
  if (entry.file.fd >= 0) close(entry.file.fd);
  entry = KeptEntry{};
}

KeptEntry* KeptNamed(const std::string& name) {
  for (KeptEntry& entry : kept) {
    if (entry.file.fd >= 0 && entry.name == name) return &entry;
  }
  return nullptr;
}

void CloseKeptNamed(const std::string& name) {
  if (KeptEntry* entry = KeptNamed(name)) CloseKept(*entry);
}

// Deleted work files are not deleted but kept under hidden names, and a
// work file made anew takes one of them: a batch then neither frees nor
// allocates an inode for its work files (on ext4 every allocation searched
// past the run's recently freed inodes, which grew with the batch, and the
// allocator is shared by the workers of a parallel batch). The pictures,
// which leave the directory, are what a spare replaces.
constexpr int kSpareCount = 4;
KeptEntry spares[kSpareCount];
// Cleared where renaming without replacing is not to be had.
bool spares_possible = true;

std::string SpareName(int index) { return ".spare" + std::to_string(index); }

// Moves the kept file of entry to a spare name; false when no spare place is
// free or the rename fails (the entry is then as it was).
bool MakeSpare(int dir_fd, KeptEntry& entry) {
  if (!spares_possible || !entry.file.writable) return false;
  for (int i = 0; i < kSpareCount; ++i) {
    if (spares[i].file.fd >= 0) continue;
    const std::string spare = SpareName(i);
    if (renameat(dir_fd, entry.name.c_str(), dir_fd, spare.c_str()) != 0) return false;
    spares[i] = entry;
    spares[i].name = spare;
    entry = KeptEntry{};
    return true;
  }
  return false;
}
// The directory last swept for dead runs. A run (and the workers it forks,
// which keep this) sweeps each directory once: a batch that makes its work
// directory again and again beside many names would otherwise read them all
// each time.
dev_t swept_device = 0;
ino_t swept_inode = 0;
bool swept_any = false;

// A process made by fork inherits the parent's directory: it is the
// parent's to remove, so the child forgets it and makes its own.
void ForgetInherited() {
  if (state.fd < 0 || state.owner == ProcessId()) return;
  MemoryWorkFilesDropAll();
  WorkFilesCloseKept();
  close(state.fd);
  if (state.lock_fd >= 0) close(state.lock_fd);
  state = WorkDirectoryState{};
}

bool Make(const std::string& parent_host) {
  const int parent_fd = open(parent_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    return false;
  }
  struct stat parent_info;
  std::string absolute;
  if (fstat(parent_fd, &parent_info) != 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    close(parent_fd);
    return false;
  }
  if (parent_host == ".") {
    if (!HostWorkingDirectory(absolute)) {
      close(parent_fd);
      return false;
    }
  } else {
    absolute = parent_host;
  }
  RunDirectory made;
  if (!MakeRunDirectory(parent_fd, absolute, kWorkDirectoryPrefix, made)) {
    ErrorCode = DosErrorFromHost(errno, "");
    close(parent_fd);
    return false;
  }
  // The names kept of the directory take it in, so its next look-up reads
  // nothing again.
  NoteNameMade(made.path);
  state.owner = ProcessId();
  ChangedAll();
  state.fd = made.fd;
  state.lock_fd = made.lock_fd;
  state.parent_device = parent_info.st_dev;
  state.parent_inode = parent_info.st_ino;
  state.path = made.path;
  if (!swept_any || swept_device != parent_info.st_dev || swept_inode != parent_info.st_ino) {
    SweepDeadRunDirectories(parent_fd, kWorkDirectoryPrefix, state.path.substr(state.path.rfind('/') + 1));
    swept_any = true;
    swept_device = parent_info.st_dev;
    swept_inode = parent_info.st_ino;
  }
  close(parent_fd);
  return true;
}

}  // namespace

void WorkDirectoryReady() {
  ErrorCode = 0;
  ForgetInherited();
  if (state.fd < 0) Make(".");
}

void WorkDirectoryReadyIn(const std::string& parent_host) {
  ErrorCode = 0;
  ForgetInherited();
  if (state.fd < 0) Make(parent_host);
}

void WorkDirectoryFollowCurrent() {
  ForgetInherited();
  if (state.fd < 0) return;
  struct stat here;
  if (stat(".", &here) != 0) return;
  if (here.st_dev == state.parent_device && here.st_ino == state.parent_inode) return;
  WorkDirectoryRemove();
}

void WorkDirectoryRemove() {
  ForgetInherited();
  MemoryWorkFilesDropAll();
  WorkFilesCloseKept();
  ChangedAll();
  if (state.fd < 0) return;
  const std::size_t slash = state.path.rfind('/');
  const std::string parent = slash == 0 ? "/" : state.path.substr(0, slash);
  const int parent_fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd >= 0) {
    struct stat info;
    // Only the directory that still stands where it was made.
    if (fstat(parent_fd, &info) == 0 && info.st_dev == state.parent_device && info.st_ino == state.parent_inode) {
      EmptyAndRemoveRunDirectory(parent_fd, state.path.c_str() + slash + 1, state.fd);
    }
    close(parent_fd);
  }
  close(state.fd);
  if (state.lock_fd >= 0) close(state.lock_fd);
  state = WorkDirectoryState{};
}

void WorkDirectoriesOfDeadRunsRemove(const std::string& dos_directory) {
  const std::uint8_t kept_code = ErrorCode;
  std::string host;
  if (ResolveDosPath(dos_directory, host)) {
    const int parent_fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd >= 0) {
      SweepDeadRunDirectories(parent_fd, kWorkDirectoryPrefix, state.path.substr(state.path.rfind('/') + 1));
      close(parent_fd);
    }
  }
  ErrorCode = kept_code;
}

std::string WorkDirectoryPath() {
  ForgetInherited();
  return state.path;
}

int WorkDirectoryDescriptor() {
  WorkDirectoryReady();
  return state.fd;
}

int WorkDirectoryDescriptorIfMade() {
  ForgetInherited();
  return state.fd;
}

// The directory when the run has one; a run without one has no work file.
static int ExistingDescriptor() {
  ErrorCode = 0;
  ForgetInherited();
  if (state.fd < 0) ErrorCode = kErrFileNotFound;
  return state.fd;
}

void WorkFileDelete(const std::string& name) {
  // A store holds the work files by their names.
  if (const FileStore* store = InstalledFileStore()) {
    ErrorCode = store->Delete(name);
    return;
  }
  const int fd = ExistingDescriptor();
  if (fd < 0) return;
  Changed(name);
  if (MemoryWorkFileDelete(name)) return;
  if (KeptEntry* entry = KeptNamed(name)) {
    if (MakeSpare(fd, *entry)) return;
    CloseKept(*entry);
  }
  if (unlinkat(fd, name.c_str(), 0) != 0) ErrorCode = WorkFileErrorFromHost(errno);
}

std::uint8_t WorkFileErrorFromHost(int host_errno) {
  return host_errno == ENOENT ? std::uint8_t{kErrFileNotFound} : DosErrorFromHost(host_errno, "");
}

void WorkFileRename(const std::string& from, const std::string& to) {
  if (const FileStore* store = InstalledFileStore()) {
    ErrorCode = store->Rename(from, to);
    return;
  }
  const int fd = ExistingDescriptor();
  if (fd < 0) return;
  const int held = MemoryWorkFileRename(from, to);
  if (held < 0) {
    ErrorCode = WorkFileErrorFromHost(errno);
    return;
  }
  if (held == 0 && renameat(fd, from.c_str(), fd, to.c_str()) != 0) {
    ErrorCode = WorkFileErrorFromHost(errno);
    return;
  }
  Changed(from);
  Changed(to);
  if (from == to) return;
  // A file of the new name is replaced: one held in memory (a file on the
  // disk moved there), or one on the disk (a file held in memory moved).
  if (held == 0) {
    MemoryWorkFileDelete(to);
  } else if (held == 1) {
    WorkFileRemoveFromDisk(to);
  }
  // The file replaced at `to` is gone; the one kept for `from` goes by `to`.
  CloseKeptNamed(to);
  if (KeptEntry* entry = KeptNamed(from)) entry->name = to;
}

namespace {

// Takes the work file's name away once the picture has its own. A name
// that stayed would make the next work file of that name the picture
// itself, so failing here ends the run.
void ForgetWorkName(int dir_fd, const std::string& name) {
  if (unlinkat(dir_fd, name.c_str(), 0) != 0) ErrorCode = DosErrorFromHost(errno, "");
}

// Where a picture's file is linked from: a work file's name in the work
// directory, or (path of /proc/self/fd, AT_SYMLINK_FOLLOW) an unnamed file.
struct LinkSource {
  int dir_fd = AT_FDCWD;
  std::string name;
  int flags = 0;
  bool work_name = false;  // the work file's name goes once the link is made
};

// Puts the file at target without renaming it across directories: a
// rename from one directory to another takes a lock of the whole file
// system, which the workers of a parallel batch, each publishing from its
// own work directory, all wait for. A link made in the target's directory
// takes only that directory's; a name that is taken there already (the
// link says so: the name is not looked up first) is replaced by a link
// under a hidden name there, renamed over it within the directory, so the
// file at target is always the old one or the whole new one. False, with
// nothing changed, when no link can be made (a file system without them):
// the caller then renames.
bool PublishByLink(const LinkSource& from, const std::string& target) {
  if (linkat(from.dir_fd, from.name.c_str(), AT_FDCWD, target.c_str(), from.flags) == 0) {
    NoteNameMade(target);
    if (from.work_name) ForgetWorkName(from.dir_fd, from.name);
    return true;
  }
  if (errno != EEXIST) return false;
  // An existing file the user may not write is left as it is.
  if (!FsMayReplace(target)) return true;
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string hidden = directory + state.path.substr(state.path.rfind('/') + 1) + ".new";
  // A name that stands there already is never followed or replaced.
  if (linkat(from.dir_fd, from.name.c_str(), AT_FDCWD, hidden.c_str(), from.flags) != 0) return false;
  if (renameat(AT_FDCWD, hidden.c_str(), AT_FDCWD, target.c_str()) != 0) {
    ErrorCode = DosErrorFromHost(errno, target);
    unlink(hidden.c_str());
    return true;
  }
  NoteNameMade(target);
  if (from.work_name) ForgetWorkName(from.dir_fd, from.name);
  return true;
}

// A picture held in memory goes to the disk once, whole: an unnamed file in
// the target's directory, written in one call and then linked at target.
// False, with nothing changed, where unnamed files or links cannot be had
// (the caller then moves it to the work directory and publishes that).
bool PublishFromMemory(const std::vector<iovec>& pieces, const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
    ErrorCode = DosErrorFromHost(errno, target);
    return true;
  }
  std::vector<iovec> rest = pieces;
  std::size_t first = 0;  // the first piece not yet written whole
  std::size_t done = 0;
  while (first < rest.size()) {
    const int count = static_cast<int>(rest.size() - first < IOV_MAX ? rest.size() - first : IOV_MAX);
    const ssize_t put = pwritev(fd, rest.data() + first, count, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const int failure = put < 0 ? errno : 0;
      close(fd);
      ErrorCode = WriteErrorFromHost(failure);
      return true;
    }
    done += static_cast<std::size_t>(put);
    for (std::size_t left = static_cast<std::size_t>(put); left > 0;) {
      if (left >= rest[first].iov_len) {
        left -= rest[first++].iov_len;
      } else {
        rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + left;
        rest[first].iov_len -= left;
        left = 0;
      }
    }
  }
  LinkSource from;
  from.name = "/proc/self/fd/" + std::to_string(fd);
  from.flags = AT_SYMLINK_FOLLOW;
  const bool linked = PublishByLink(from, target);
  close(fd);
  return linked;
}

}  // namespace

void WorkFilePublish(const std::string& name, const std::string& dos_path) {
  if (const FileStore* store = InstalledFileStore()) {
    ErrorCode = store->Rename(name, dos_path);
    return;
  }
  const int fd = ExistingDescriptor();
  if (fd < 0) return;
  // Published, the file is the user's: no descriptor of it stays.
  CloseKeptNamed(name);
  Changed(name);
  std::string target;
  if (!ResolveDosPath(dos_path, target)) return;
  std::vector<iovec> pieces;
  std::size_t size = 0;
  if (MemoryWorkFilePieces(name, pieces, size)) {
    const bool done = PublishFromMemory(pieces, target);
    if (done) {
      MemoryWorkFileDelete(name);
      return;
    }
    // No unnamed file here: it goes through the work directory.
    if (MemoryWorkFileLeave(name) != 0) {
      ErrorCode = kErrShortWrite;
      return;
    }
  } else if (MemoryWorkFileLeave(name) != 0) {  // on the disk already: a work file like any other
    ErrorCode = kErrShortWrite;
    return;
  }
  LinkSource from;
  from.dir_fd = fd;
  from.name = name;
  from.work_name = true;
  if (PublishByLink(from, target)) return;
  if (!FsMayReplace(target)) return;
  if (renameat(fd, name.c_str(), AT_FDCWD, target.c_str()) != 0) ErrorCode = DosErrorFromHost(errno, target);
}

void WorkDirectoryNoteDiskFile() {
  ForgetInherited();
  state.disk_files = true;
}

void WorkFileRemoveFromDisk(const std::string& name) {
  const std::uint8_t kept_code = ErrorCode;
  if (state.fd >= 0 && state.owner == ProcessId() && state.disk_files) {
    CloseKeptNamed(name);
    unlinkat(state.fd, name.c_str(), 0);
  }
  ErrorCode = kept_code;
}

bool WorkFileTakeKept(const std::string& name, bool writing, KeptWorkFile& file) {
  ForgetInherited();
  KeptEntry* entry = KeptNamed(name);
  if (entry == nullptr) return false;
  if (writing && !entry->file.writable) {
    CloseKept(*entry);
    return false;
  }
  file = entry->file;
  *entry = KeptEntry{};
  return true;
}

void WorkFileKeep(const std::string& name, const KeptWorkFile& file) {
  ForgetInherited();
  if (state.fd < 0 || !UnchangedSince(name, file.names_epoch)) {
    // Its name may have changed while it was open: nothing to keep.
    close(file.fd);
    return;
  }
  CloseKeptNamed(name);
  KeptEntry* slot = &kept[0];
  for (KeptEntry& entry : kept) {
    if (entry.file.fd < 0) {
      slot = &entry;
      break;
    }
    if (entry.used < slot->used) slot = &entry;
  }
  CloseKept(*slot);
  slot->name = name;
  slot->file = file;
  slot->used = ++kept_clock;
}

void WorkFilesCloseKept() {
  // Before another program runs: it may leave files here.
  state.disk_files = true;
  for (KeptEntry& entry : kept) CloseKept(entry);
  // A spare's file stays in the directory until its name is taken again.
  for (KeptEntry& entry : spares) CloseKept(entry);
}

bool WorkFileTakeSpare(const std::string& name, KeptWorkFile& file) {
  ForgetInherited();
  if (state.fd < 0 || !spares_possible) return false;
  for (KeptEntry& spare : spares) {
    if (spare.file.fd < 0) continue;
    // Never over a file of that name: the create then opens that one.
    if (renameat2(state.fd, spare.name.c_str(), state.fd, name.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EINVAL || errno == ENOSYS) spares_possible = false;
      if (errno != ENOENT) return false;
      CloseKept(spare);  // gone from under its name
      continue;
    }
    Changed(name);
    file = spare.file;
    spare = KeptEntry{};
    return true;
  }
  return false;
}

unsigned long long WorkDirectoryNamesEpoch() { return names_epoch; }

void WorkFileCloseKeptFile(dev_t device, ino_t inode) {
  for (KeptEntry& entry : kept) {
    if (entry.file.fd >= 0 && entry.file.device == device && entry.file.inode == inode) CloseKept(entry);
  }
}

bool WorkFileKeptDescriptor(const std::string& name, KeptWorkFile& file) {
  ForgetInherited();
  const KeptEntry* entry = KeptNamed(name);
  if (entry == nullptr) return false;
  file = entry->file;
  return true;
}
