/*
 * Answers a DOS wildcard search from a snapshot. FindFirst reads the whole directory, keeps the
 * sorted matches in the caller's DirSearch and hands out the first through FindNext; later calls
 * only step through that list, so files made or removed meanwhile go unnoticed.
 */
#include "files/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "files/dos_path.h"
#include "files/error_code.h"

namespace {

// What kind of entry a name is, following symbolic links as opening it would.
enum class EntryKind { Regular, Directory, Other };

// The type readdir reports is enough for most kinds; only links and unknown types cost an fstatat,
// which follows the link. A link whose target is gone counts as Other and is not listed.
EntryKind KindOf(int dir_fd, const dirent* entry) {
  if (entry->d_type == DT_REG) return EntryKind::Regular;
  if (entry->d_type == DT_DIR) return EntryKind::Directory;
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return EntryKind::Other;
  struct stat info;
  if (fstatat(dir_fd, entry->d_name, &info, 0) != 0) return EntryKind::Other;
  if (S_ISREG(info.st_mode)) return EntryKind::Regular;
  if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

}  // namespace

std::string FindFirst(DirSearch& search, const std::string& dos_pattern, int attributes) {
  ErrorCode = 0;
  search.names.clear();
  search.next = 0;

  // The directory part keeps its last separator (or the bare "C:").
  std::size_t split = dos_pattern.find_last_of("\\/");
  // "dir\*.tlb" splits at 4 into "dir\" and "*.tlb", "C:*.tlb" at 2; a bare "*.tlb" leaves an
  // empty directory part, which resolves to the current directory.
  if (split != std::string::npos) {
    ++split;
  } else if (dos_pattern.size() >= 2 && dos_pattern[1] == ':') {
    split = 2;
  } else {
    split = 0;
  }
  const std::string name_pattern = dos_pattern.substr(split);

  std::string host_dir;
  if (!ResolveDosPath(dos_pattern.substr(0, split), host_dir)) return "";
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) {
    // DosErrorFromHost would call a missing last component a missing file (2) when its parent
    // exists; here that component is a directory, so the code must be 3.
    ErrorCode = (errno == ENOENT) ? std::uint8_t{kErrPathNotFound} : DosErrorFromHost(errno, host_dir);
    return "";
  }
  const bool with_directories = (attributes & kAttrDirectory) != 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Hidden names (and "." and "..") and names no DOS path could carry.
    if (name.empty() || name[0] == '.' || NameUnfitForDos(name)) continue;
    if (!WildcardMatch(name_pattern, name)) continue;
    const EntryKind kind = KindOf(dirfd(dir), entry);
    if (kind == EntryKind::Regular || (kind == EntryKind::Directory && with_directories)) {
      search.names.push_back(name);
    }
  }
  closedir(dir);

  // readdir promises no order.
  std::sort(search.names.begin(), search.names.end(), NameLess);
  return FindNext(search);
}

std::string FindNext(DirSearch& search) {
  ErrorCode = 0;
  if (search.next >= search.names.size()) {
    ErrorCode = kErrNoMoreFiles;
    return "";
  }
  return search.names[search.next++];
}
