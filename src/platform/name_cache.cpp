#include "platform/name_cache.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "platform/dos_path.h"

namespace {

constexpr std::size_t kDirectoriesKept = 4;
constexpr std::uint32_t kReportedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct NameOrder {
  bool operator()(const std::string& a, const std::string& b) const { return NameLess(a, b); }
};

struct KnownDirectory {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  unsigned long last_use = 0;
  std::size_t count = 0;
  // Folded name (A-Z as a-z) -> the spellings on disk, in name order.
  std::map<std::string, std::set<std::string, NameOrder>> names;
};

struct CacheState {
  int reports = -1;  // the inotify descriptor
  pid_t owner = 0;
  bool unavailable = false;
  unsigned long clock = 0;
  std::vector<KnownDirectory> known;
};

CacheState cache;

void Add(KnownDirectory& directory, const std::string& name) {
  if (directory.names[LowerAscii(name)].insert(name).second) ++directory.count;
}

void Remove(KnownDirectory& directory, const std::string& name) {
  const auto entry = directory.names.find(LowerAscii(name));
  if (entry == directory.names.end()) return;
  if (entry->second.erase(name) > 0) --directory.count;
  if (entry->second.empty()) directory.names.erase(entry);
}

// Closing the descriptor ends every watch with it.
void DropAll() {
  if (cache.reports >= 0) close(cache.reports);
  cache.reports = -1;
  cache.known.clear();
}

void Forget(std::size_t index) {
  inotify_rm_watch(cache.reports, cache.known[index].watch);
  cache.known.erase(cache.known.begin() + static_cast<std::ptrdiff_t>(index));
}

// A process made by fork shares its parent's report queue; it must not take
// the parent's reports, so it starts a queue of its own.
bool Ready() {
  if (cache.unavailable) return false;
  if (cache.reports >= 0 && cache.owner != getpid()) DropAll();
  if (cache.reports < 0) {
    cache.reports = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (cache.reports < 0) {
      cache.unavailable = true;
      return false;
    }
    cache.owner = getpid();
  }
  return true;
}

// Applies one report. False when the reports can no longer be trusted.
bool Apply(const inotify_event& event) {
  if ((event.mask & IN_Q_OVERFLOW) != 0) return false;
  for (std::size_t n = 0; n < cache.known.size(); ++n) {
    KnownDirectory& directory = cache.known[n];
    if (directory.watch != event.wd) continue;
    if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) {
      Forget(n);
      return true;
    }
    const std::string name = event.len > 0 ? std::string(event.name) : std::string();
    if (name.empty()) return true;
    if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) Remove(directory, name);
    if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) Add(directory, name);
    return true;
  }
  return true;
}

// Takes in every report waiting: each change made before this call (by any
// process) is reported by the time the call that made it returned.
void TakeReports() {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = read(cache.reports, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (!Apply(*event)) {
        DropAll();
        return;
      }
    }
  }
}

// Watches the directory first and reads it after, so that no change falls
// between the two: one made meanwhile is both read and reported, and
// applying it again changes nothing.
KnownDirectory* Learn(const std::string& parent, const struct stat& info) {
  const int watch = inotify_add_watch(cache.reports, parent.c_str(), kReportedChanges);
  if (watch < 0) return nullptr;
  for (std::size_t n = 0; n < cache.known.size(); ++n) {
    if (cache.known[n].watch == watch) {
      // The same directory under another path: one entry per watch.
      cache.known.erase(cache.known.begin() + static_cast<std::ptrdiff_t>(n));
      break;
    }
  }
  struct stat again {};
  DIR* dir = nullptr;
  if (stat(parent.c_str(), &again) != 0 || again.st_dev != info.st_dev || again.st_ino != info.st_ino ||
      (dir = opendir(parent.c_str())) == nullptr) {
    inotify_rm_watch(cache.reports, watch);
    return nullptr;
  }
  KnownDirectory fresh;
  fresh.path = parent;
  fresh.device = info.st_dev;
  fresh.inode = info.st_ino;
  fresh.watch = watch;
  // Every name is kept, however many: a directory read again at every
  // look-up would make each picture's cost grow with the directory.
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    Add(fresh, name);
  }
  closedir(dir);
  if (cache.known.size() >= kDirectoriesKept) {
    std::size_t oldest = 0;
    for (std::size_t n = 1; n < cache.known.size(); ++n) {
      if (cache.known[n].last_use < cache.known[oldest].last_use) oldest = n;
    }
    Forget(oldest);
  }
  cache.known.push_back(std::move(fresh));
  return &cache.known.back();
}

}  // namespace

CaseMatch FindCaseVariant(const std::string& parent, const std::string& wanted, std::string& found) {
  if (!Ready()) return CaseMatch::Unknown;
  TakeReports();
  if (!Ready()) return CaseMatch::Unknown;
  struct stat info {};
  if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return CaseMatch::Unknown;

  KnownDirectory* directory = nullptr;
  for (std::size_t n = 0; n < cache.known.size(); ++n) {
    KnownDirectory& candidate = cache.known[n];
    if (candidate.path != parent) continue;
    if (candidate.device == info.st_dev && candidate.inode == info.st_ino) {
      directory = &candidate;
    } else {
      Forget(n);  // another directory stands at that path now
    }
    break;
  }
  if (directory == nullptr) directory = Learn(parent, info);
  if (directory == nullptr) return CaseMatch::Unknown;
  directory->last_use = ++cache.clock;

  const auto entry = directory->names.find(LowerAscii(wanted));
  if (entry == directory->names.end()) return CaseMatch::None;
  found = *entry->second.begin();
  return CaseMatch::Found;
}

void ForgetCaseVariants() {
  DropAll();
  cache.unavailable = false;
}
