#include "files/name_cache.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files/dos_names.h"
#include "files/process_id.h"

namespace {

// Every directory of a full path is looked up whenever the path is resolved
// (an archive read by full path, a worker entering its directory): a path
// deeper than the directories kept would read each of them every time.
constexpr std::size_t kDirectoriesKept = 16;
// The spellings found by reading a directory, kept for the next look-up of
// the same name in another case (the directories of a full path, typed in
// capitals); each report of a change to a name forgets its spelling.
constexpr std::size_t kSpellingsKept = 32;
constexpr std::uint32_t kReportedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Every name of a directory is known by a hash of its folded form (A-Z as
// a-z), 8 bytes a name however long, in a table of open addressing: a
// directory of 200,000 names costs a few MiB. A hash that is there only says
// that a case variant may exist; the directory is then read for its
// spelling, and a hash that names nothing (a collision, a name since
// deleted) is dropped.
constexpr std::uint64_t kFreeSlot = 0;
constexpr std::uint64_t kDroppedSlot = 1;
// The tables of all kept directories together, in slots: 8 MiB.
constexpr std::size_t kSlotsKept = std::size_t{1} << 20;

std::uint64_t FoldedHash(const std::string& name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    hash *= 1099511628211ull;
  }
  return hash <= kDroppedSlot ? hash + 2 : hash;
}

class FoldedNames {
 public:
  bool Has(std::uint64_t hash) const {
    if (slots_.empty()) return false;
    for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == hash) return true;
      if (slots_[at] == kFreeSlot) return false;
    }
  }
  void Add(std::uint64_t hash) {
    if (Has(hash)) return;
    if ((used_ + 1) * 5 > slots_.size() * 4) Grow();
    std::size_t at = hash & (slots_.size() - 1);
    while (slots_[at] != kFreeSlot && slots_[at] != kDroppedSlot) at = (at + 1) & (slots_.size() - 1);
    if (slots_[at] == kFreeSlot) ++used_;
    slots_[at] = hash;
  }
  void Drop(std::uint64_t hash) {
    if (slots_.empty()) return;
    for (std::size_t at = hash & (slots_.size() - 1); slots_[at] != kFreeSlot; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == hash) {
        slots_[at] = kDroppedSlot;
        return;
      }
    }
  }
  std::size_t Slots() const { return slots_.size(); }

 private:
  void Grow() {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, kFreeSlot);
    used_ = 0;
    for (const std::uint64_t hash : old) {
      if (hash != kFreeSlot && hash != kDroppedSlot) Add(hash);
    }
  }
  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;  // dropped slots included
};

struct KnownDirectory {
  std::string path;
  std::string other_path;  // the same directory as last looked up by another path
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  unsigned long last_use = 0;
  FoldedNames names;
  std::vector<std::pair<std::string, std::string>> spellings;  // folded name, spelling on disk
};

void ForgetSpelling(KnownDirectory& directory, const std::string& name) {
  const std::string folded = LowerAscii(name);
  for (std::size_t n = 0; n < directory.spellings.size(); ++n) {
    if (directory.spellings[n].first != folded) continue;
    directory.spellings.erase(directory.spellings.begin() + static_cast<std::ptrdiff_t>(n));
    return;
  }
}

struct CacheState {
  int reports = -1;  // the inotify descriptor
  pid_t owner = 0;
  bool unavailable = false;
  bool snapshot = false;  // no reports: KeepCaseVariantsAsSnapshot
  unsigned long clock = 0;
  std::vector<KnownDirectory> known;
};

CacheState cache;

void Add(KnownDirectory& directory, const std::string& name) { directory.names.Add(FoldedHash(name)); }

// Closing the descriptor ends every watch with it.
void DropAll() {
  if (cache.reports >= 0) close(cache.reports);
  cache.reports = -1;
  cache.known.clear();
}

void Forget(std::size_t index) {
  if (cache.reports >= 0 && cache.known[index].watch >= 0) inotify_rm_watch(cache.reports, cache.known[index].watch);
  cache.known.erase(cache.known.begin() + static_cast<std::ptrdiff_t>(index));
}

// A process made by fork shares its parent's report queue; it must not take
// the parent's reports, so it starts a queue of its own and watches the
// directories it was given anew, keeping their names: a worker of a batch
// would otherwise read its whole directory again. (The parent took in its
// reports just before the fork; a name made in the moment before the new
// watch is missed, and the names the workers of one batch make never differ
// from one another's only in case.)
void StartOwnQueue() {
  const int inherited = cache.reports;
  cache.reports = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  close(inherited);  // this process's copy only: the parent's watches stay
  cache.owner = ProcessId();
  if (cache.reports < 0) {
    cache.known.clear();
    return;
  }
  for (std::size_t n = cache.known.size(); n-- > 0;) {
    const int watch = inotify_add_watch(cache.reports, cache.known[n].path.c_str(), kReportedChanges);
    struct stat info {};
    if (watch < 0 || stat(cache.known[n].path.c_str(), &info) != 0 || info.st_dev != cache.known[n].device ||
        info.st_ino != cache.known[n].inode) {
      if (watch >= 0) inotify_rm_watch(cache.reports, watch);
      cache.known.erase(cache.known.begin() + static_cast<std::ptrdiff_t>(n));
      continue;
    }
    cache.known[n].watch = watch;
  }
}

bool Ready() {
  if (cache.snapshot) {
    // A fork of a snapshot's process starts from the same snapshot.
    cache.owner = ProcessId();
    return true;
  }
  if (cache.unavailable) return false;
  if (cache.reports >= 0 && cache.owner != ProcessId()) StartOwnQueue();
  if (cache.reports < 0) {
    cache.reports = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (cache.reports < 0) {
      cache.unavailable = true;
      return false;
    }
    cache.owner = ProcessId();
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
    ForgetSpelling(directory, name);
    // A name that goes keeps its hash until a look-up finds it gone: another
    // spelling of it may still be there.
    if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) Add(directory, name);
    return true;
  }
  return true;
}

// Takes in every report waiting: each change made before this call (by any
// process) is reported by the time the call that made it returned.
void TakeReports() {
  constexpr std::size_t kLongestReport = sizeof(inotify_event) + NAME_MAX + 1 + alignof(inotify_event);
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
    // A read gives every waiting report that fits: one that left room for
    // the longest report took the whole queue, and asking again would only
    // be told so.
    if (static_cast<std::size_t>(got) + kLongestReport <= sizeof buffer) return;
  }
}

// Watches the directory first and reads it after, so that no change falls
// between the two: one made meanwhile is both read and reported, and
// applying it again changes nothing.
KnownDirectory* Learn(const std::string& parent, const struct stat& info) {
  const int watch = cache.snapshot ? -1 : inotify_add_watch(cache.reports, parent.c_str(), kReportedChanges);
  if (watch < 0 && !cache.snapshot) return nullptr;
  for (std::size_t n = 0; n < cache.known.size() && watch >= 0; ++n) {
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
    if (watch >= 0) inotify_rm_watch(cache.reports, watch);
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
  std::size_t slots = fresh.names.Slots();
  for (const KnownDirectory& known : cache.known) slots += known.names.Slots();
  while (!cache.known.empty() && (cache.known.size() >= kDirectoriesKept || slots > kSlotsKept)) {
    std::size_t oldest = 0;
    for (std::size_t n = 1; n < cache.known.size(); ++n) {
      if (cache.known[n].last_use < cache.known[oldest].last_use) oldest = n;
    }
    slots -= cache.known[oldest].names.Slots();
    Forget(oldest);
  }
  if (slots > kSlotsKept) {
    if (watch >= 0) inotify_rm_watch(cache.reports, watch);
    return nullptr;
  }
  cache.known.push_back(std::move(fresh));
  return &cache.known.back();
}

}  // namespace

namespace {

// The kept names of parent, brought up to date (read now when they were not
// kept); nullptr when the cache cannot answer for it.
KnownDirectory* CurrentNames(const std::string& parent, bool learn) {
  if (!Ready()) return nullptr;
  if (!cache.snapshot) TakeReports();
  if (!Ready()) return nullptr;
  // A snapshot answers by the path it knows, without asking the system.
  for (KnownDirectory& candidate : cache.known) {
    if (!cache.snapshot) break;
    if (candidate.path != parent && candidate.other_path != parent) continue;
    candidate.last_use = ++cache.clock;
    return &candidate;
  }
  struct stat info {};
  if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;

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
  // The same directory known by another path (its full path, and now "."):
  // its names are those, and the watch of it reports for both.
  for (std::size_t n = 0; directory == nullptr && n < cache.known.size(); ++n) {
    KnownDirectory& candidate = cache.known[n];
    if (candidate.device != info.st_dev || candidate.inode != info.st_ino) continue;
    candidate.other_path = parent;
    directory = &candidate;
  }
  if (directory == nullptr && learn) directory = Learn(parent, info);
  if (directory == nullptr) return nullptr;
  directory->last_use = ++cache.clock;
  return directory;
}

}  // namespace

namespace {

CaseMatch FindIn(const std::string& parent, const std::string& wanted, std::string& found, bool learn) {
  KnownDirectory* directory = CurrentNames(parent, learn);
  if (directory == nullptr) return CaseMatch::Unknown;
  const std::uint64_t hash = FoldedHash(wanted);
  if (!directory->names.Has(hash)) return CaseMatch::None;
  // Only what the names say at once: the directory is not read.
  if (!learn) return CaseMatch::Unknown;
  const std::string folded = LowerAscii(wanted);
  for (const auto& known : directory->spellings) {
    if (known.first != folded) continue;
    found = known.second;
    return CaseMatch::Found;
  }
  // A variant may be there: the directory itself says which.
  DIR* dir = opendir(parent.c_str());
  if (dir == nullptr) return CaseMatch::Unknown;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (LowerAscii(name) != folded) continue;
    if (!any || NameLess(name, found)) found = name;
    any = true;
  }
  closedir(dir);
  if (!any) {
    directory->names.Drop(hash);
    return CaseMatch::None;
  }
  if (directory->spellings.size() >= kSpellingsKept) directory->spellings.clear();
  directory->spellings.emplace_back(folded, found);
  return CaseMatch::Found;
}

}  // namespace

CaseMatch FindCaseVariant(const std::string& parent, const std::string& wanted, std::string& found) {
  return FindIn(parent, wanted, found, true);
}

CaseMatch FindKnownCaseVariant(const std::string& parent, const std::string& wanted, std::string& found) {
  return FindIn(parent, wanted, found, false);
}

void NoteNameMade(const std::string& host_path) {
  if (cache.owner != ProcessId()) return;
  const std::size_t slash = host_path.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : host_path.substr(0, slash));
  const std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  for (KnownDirectory& directory : cache.known) {
    if (directory.path != parent && directory.other_path != parent) continue;
    ForgetSpelling(directory, name);
    Add(directory, name);
    return;
  }
}

void KeepCaseVariantsAsSnapshot() {
  // This process's copy of the queue only: its parent's watches stay.
  if (cache.reports >= 0) close(cache.reports);
  cache.reports = -1;
  for (KnownDirectory& directory : cache.known) directory.watch = -1;
  cache.snapshot = true;
  cache.owner = ProcessId();
}

void ForgetCaseVariants() {
  DropAll();
  cache.unavailable = false;
  cache.snapshot = false;
}
