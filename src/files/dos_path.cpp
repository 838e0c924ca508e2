#include "files/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "files/dos_names.h"
#include "files/error_code.h"
#include "files/name_cache.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string JoinHost(const std::string& parent, const std::string& name) {
  return parent == "/" ? "/" + name : parent + "/" + name;
}

std::string HostFromComponents(const std::vector<std::string>& components, bool relative) {
  if (components.empty()) return relative ? "." : "/";
  std::string path;
  for (const std::string& component : components) {
    if (!(relative && path.empty())) path += '/';
    path += component;
  }
  return path;
}

std::vector<std::string> SplitHost(const std::string& host) {
  std::vector<std::string> components;
  std::size_t i = 0;
  while (i < host.size()) {
    while (i < host.size() && host[i] == '/') ++i;
    std::size_t end = host.find('/', i);
    if (end == std::string::npos) end = host.size();
    if (end > i) components.push_back(host.substr(i, end - i));
    i = end;
  }
  return components;
}

// The spelling on disk of one component inside parent: the exact spelling
// when it exists, else the first name in name order that differs only in
// letter case. Returns false when there is no such entry.
bool FindOnDisk(const std::string& parent, const std::string& wanted, std::string& found,
                bool looked_up_as_spelled = false) {
  struct stat info;
  if (!looked_up_as_spelled && lstat(JoinHost(parent, wanted).c_str(), &info) == 0) {
    found = wanted;
    return true;
  }
  switch (FindCaseVariant(parent, wanted, found)) {
    case CaseMatch::Found: return true;
    case CaseMatch::None: return false;
    case CaseMatch::Unknown: break;
  }
  DIR* dir = opendir(parent.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || !EqualFolded(name, wanted)) continue;
    if (!any || NameLess(name, found)) found = name;
    any = true;
  }
  closedir(dir);
  return any;
}

}  // namespace

bool HostWorkingDirectory(std::string& host_path) {
  std::string buffer(4096, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      host_path.assign(buffer.c_str());
      return true;
    }
    if (errno != ERANGE) break;
    buffer.resize(buffer.size() * 2);
  }
  // The directory was removed or cannot be reached any more.
  ErrorCode = (errno == ENOENT) ? std::uint8_t{kErrPathNotFound} : DosErrorFromHost(errno, "");
  host_path.clear();
  return false;
}

namespace {

// The components of a DOS path from start on, as given ("." and empty
// ones left out).
std::vector<std::string> DosComponents(const std::string& dos_path, std::size_t start) {
  std::vector<std::string> components;
  std::size_t i = start;
  while (i < dos_path.size()) {
    while (i < dos_path.size() && IsSeparator(dos_path[i])) ++i;
    std::size_t end = i;
    while (end < dos_path.size() && !IsSeparator(dos_path[end])) ++end;
    std::string component = dos_path.substr(i, end - i);
    i = end;
    if (!component.empty() && component != ".") components.push_back(std::move(component));
  }
  return components;
}

// A path whose directories are all spelled as on disk (what the program
// mostly gives: paths it formed from the host's own names) is found by one
// look-up of the whole, or of its directory and then its last name, not by
// one look-up a component. A ".." is left to the walk, which takes it by
// name where the kernel would follow links.
bool ResolveAsSpelled(const std::vector<std::string>& given, bool relative, std::string& host_path) {
  if (given.empty()) return false;
  for (const std::string& component : given) {
    if (component == "..") return false;
  }
  struct stat info;
  const std::string whole = HostFromComponents(given, relative);
  // The directory is the whole less its last name ("." or "/" for a name alone).
  const std::string& last = given.back();
  const std::string parent = given.size() > 1 ? whole.substr(0, whole.size() - last.size() - 1)
                             : relative      ? std::string(".")
                                             : std::string("/");
  // A name that the kept names of its directory know to be absent in every
  // spelling (each new picture of a batch) is not looked up: on a file
  // system that keeps no note of missing names, every look-up takes the
  // directory's lock, which the workers of a batch would queue for.
  std::string variant;
  if (FindKnownCaseVariant(parent, last, variant) == CaseMatch::None) {
    host_path = whole;
    return true;
  }
  if (lstat(whole.c_str(), &info) == 0) {
    host_path = whole;
    return true;
  }
  if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  std::string on_disk;
  const std::string& name = FindOnDisk(parent, last, on_disk, true) ? on_disk : last;
  host_path = given.size() == 1 && relative ? name : JoinHost(parent, name);
  return true;
}

}  // namespace

bool ResolveDosPath(const std::string& dos_path, std::string& host_path) {
  ErrorCode = 0;
  std::size_t start = 0;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (dos_path[0] != 'C' && dos_path[0] != 'c') {
      ErrorCode = kErrInvalidDrive;
      return false;
    }
    start = 2;
  }

  // A relative path stays relative to the current directory, which the
  // kernel resolves itself: no look-up of the directory's own path, and the
  // shorter walk makes every file call cheaper. Only a ".." that climbs above
  // the current directory needs its full path.
  std::vector<std::string> components;
  bool relative = start >= dos_path.size() || !IsSeparator(dos_path[start]);
  const std::vector<std::string> given = DosComponents(dos_path, start);
  if (ResolveAsSpelled(given, relative, host_path)) return true;

  // Once a component is missing nothing below it can exist, so the rest of
  // the path keeps the spelling it was given.
  bool lookup = true;
  for (const std::string& component : given) {
    if (component == "..") {
      if (components.empty() && relative) {
        std::string cwd;
        if (!HostWorkingDirectory(cwd)) return false;
        components = SplitHost(cwd);
        relative = false;
      }
      if (!components.empty()) components.pop_back();
      continue;
    }
    std::string on_disk;
    if (lookup && FindOnDisk(HostFromComponents(components, relative), component, on_disk)) {
      components.push_back(on_disk);
    } else {
      lookup = false;
      components.push_back(component);
    }
  }
  host_path = HostFromComponents(components, relative);
  return true;
}

std::string HostToDosPath(const std::string& host_path) {
  std::string dos = "C:\\";
  bool first = true;
  std::size_t i = 0;
  while (i < host_path.size()) {
    while (i < host_path.size() && host_path[i] == '/') ++i;
    std::size_t end = host_path.find('/', i);
    if (end == std::string::npos) end = host_path.size();
    if (end > i) {
      if (!first) dos += '\\';
      dos += UpperAscii(host_path.substr(i, end - i));
      first = false;
    }
    i = end;
  }
  return dos;
}

std::uint8_t DosErrorFromHost(int host_errno, const std::string& host_path) {
  switch (host_errno) {
    case ENOENT: {
      // Missing file (2) or missing directory on the way (3).
      if (host_path.empty()) return kErrPathNotFound;
      const std::size_t slash = host_path.rfind('/');
      // A name without a directory part lies in the current directory.
      const std::string parent =
          slash == std::string::npos ? "." : (slash == 0 ? "/" : host_path.substr(0, slash));
      struct stat info;
      if (stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kErrFileNotFound;
      return kErrPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return kErrPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrAccessDenied;
    // A full disk, as a short write says it: whatever call met it (a
    // directory or a file made on it, a write past a file-size limit).
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrShortWrite;
    default:
      return kErrGeneralFailure;
  }
}

std::string JoinDosPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) return directory + name;
  return directory + "\\" + name;
}

void KeepCaseVariantsOf(const std::string& dos_directory) {
  std::string host;
  if (ResolveDosPath(dos_directory, host)) KeepNamesOf(host);
}
