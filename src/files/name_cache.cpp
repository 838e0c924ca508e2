#include "files/name_cache.h"

#include <dirent.h>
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
#include "files/memory_work_files.h"

namespace {

// Every directory of a full path is looked up whenever the path is resolved
// (an archive read by full path, a worker entering its directory): a path
// deeper than the directories kept would read each of them every time.
constexpr std::size_t kDirectoriesKept = 16;
// The spellings found by reading a directory, kept for the next look-up of
// the same name in another case (the directories of a full path, typed in
// capitals); each report of a change to a name forgets its spelling.
constexpr std::size_t kSpellingsKept = 32;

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
// Tables from this size on (1 MiB) ask the work files held in memory for room.
constexpr std::size_t kSlotsMakingRoom = std::size_t{1} << 17;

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
    const std::size_t grown = slots_.empty() ? 1024 : slots_.size() * 2;
    // The names of a large directory take room that held work files give.
    // (The old table lives on while the names move to the new one.)
    if (grown >= kSlotsMakingRoom) MemoryWorkFilesMakeRoom((grown + slots_.size()) * sizeof(std::uint64_t));
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(grown, kFreeSlot);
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
  // The directory's times when its names were last known to be these: any
  // name made, deleted or renamed there since changes them.
  std::int64_t modified = 0;  // in nanoseconds
  std::int64_t changed = 0;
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
  bool snapshot = false;  // KeepCaseVariantsAsSnapshot: the times are not asked
  unsigned long clock = 0;
  std::vector<KnownDirectory> known;
};

CacheState cache;

void Add(KnownDirectory& directory, const std::string& name) { directory.names.Add(FoldedHash(name)); }

std::int64_t Modified(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

std::int64_t Changed(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

bool Unchanged(const KnownDirectory& directory, const struct stat& info) {
  return directory.modified == Modified(info) && directory.changed == Changed(info);
}

void Stamp(KnownDirectory& directory, const struct stat& info) {
  directory.modified = Modified(info);
  directory.changed = Changed(info);
}

// Reads every name of the directory into fresh, whose times are those of
// info, taken before the reading: a change made while it reads leaves the
// times different, and the next look-up reads again.
bool ReadNames(const std::string& parent, const struct stat& info, KnownDirectory& fresh) {
  DIR* dir = opendir(parent.c_str());
  if (dir == nullptr) return false;
  fresh.names = FoldedNames();
  fresh.spellings.clear();
  // Every name is kept, however many: a directory read again at every
  // look-up would make each picture's cost grow with the directory.
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    Add(fresh, name);
  }
  closedir(dir);
  fresh.device = info.st_dev;
  fresh.inode = info.st_ino;
  Stamp(fresh, info);
  return true;
}

KnownDirectory* Learn(const std::string& parent, const struct stat& info) {
  KnownDirectory fresh;
  fresh.path = parent;
  if (!ReadNames(parent, info, fresh)) return nullptr;
  std::size_t slots = fresh.names.Slots();
  for (const KnownDirectory& known : cache.known) slots += known.names.Slots();
  while (!cache.known.empty() && (cache.known.size() >= kDirectoriesKept || slots > kSlotsKept)) {
    std::size_t oldest = 0;
    for (std::size_t n = 1; n < cache.known.size(); ++n) {
      if (cache.known[n].last_use < cache.known[oldest].last_use) oldest = n;
    }
    slots -= cache.known[oldest].names.Slots();
    cache.known.erase(cache.known.begin() + static_cast<std::ptrdiff_t>(oldest));
  }
  if (slots > kSlotsKept) return nullptr;
  cache.known.push_back(std::move(fresh));
  return &cache.known.back();
}

KnownDirectory* KnownByPath(const std::string& parent) {
  for (KnownDirectory& candidate : cache.known) {
    if (candidate.path == parent || candidate.other_path == parent) return &candidate;
  }
  return nullptr;
}

// The kept names of parent, brought up to date (read now when they were not
// kept, or when the directory's times say it has changed since); nullptr
// when the cache cannot answer for it, or, without learn, would have to read
// the directory to answer.
KnownDirectory* CurrentNames(const std::string& parent, bool learn) {
  // A snapshot answers by the path it knows, without asking the system.
  if (cache.snapshot) {
    if (KnownDirectory* known = KnownByPath(parent)) {
      known->last_use = ++cache.clock;
      return known;
    }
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
      // Another directory stands at that path now.
      cache.known.erase(cache.known.begin() + static_cast<std::ptrdiff_t>(n));
    }
    break;
  }
  // The same directory known by another path (its full path, and now ".").
  for (std::size_t n = 0; directory == nullptr && n < cache.known.size(); ++n) {
    KnownDirectory& candidate = cache.known[n];
    if (candidate.device != info.st_dev || candidate.inode != info.st_ino) continue;
    candidate.other_path = parent;
    directory = &candidate;
  }
  if (directory != nullptr && !cache.snapshot && !Unchanged(*directory, info)) {
    if (!learn || !ReadNames(parent, info, *directory)) return nullptr;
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
  const std::size_t slash = host_path.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : host_path.substr(0, slash));
  const std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  KnownDirectory* directory = KnownByPath(parent);
  if (directory == nullptr && cache.snapshot) return;
  struct stat info {};
  const bool stated = !cache.snapshot && stat(parent.c_str(), &info) == 0;
  // The same directory kept under another path (".", and now its full path).
  for (std::size_t n = 0; directory == nullptr && stated && n < cache.known.size(); ++n) {
    if (cache.known[n].device == info.st_dev && cache.known[n].inode == info.st_ino) directory = &cache.known[n];
  }
  if (directory == nullptr) return;
  ForgetSpelling(*directory, name);
  Add(*directory, name);
  // The directory's times now include this change: the names are current.
  if (stated && info.st_dev == directory->device && info.st_ino == directory->inode) Stamp(*directory, info);
}

void KeepCaseVariantsAsSnapshot() { cache.snapshot = true; }

void KeepNamesOf(const std::string& parent) {
  if (KnownByPath(parent) != nullptr) return;
  CurrentNames(parent, true);
}

void ForgetCaseVariants() {
  cache.known.clear();
  cache.snapshot = false;
}
