/*
 * Carries out file and directory operations by turning a DOS path into a host path, making the
 * host call and translating errno into a DOS code. Operations that report clear ErrorCode first,
 * so 0 afterwards means success; the yes-or-no path queries put the caller's value back instead.
 * Delete and rename go to an installed store, if there is one, before any path is resolved. To
 * replace a file whole, FsMayReplace and FsCreateHiddenBeside take host paths that are already
 * resolved.
 */
#include "files/fs_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_store.h"
#include "files/process_id.h"

namespace {

// The kind of file a DOS path names, following symbolic links; ErrorCode is
// left as the caller had it.
bool StatDosPath(const std::string& dos_path, struct stat& info) {
  // Resolving the path can change ErrorCode, so the caller's value is saved here and restored
  // whether or not the file is found.
  const std::uint8_t kept = ErrorCode;
  std::string host;
  const bool found = ResolveDosPath(dos_path, host) && stat(host.c_str(), &info) == 0;
  ErrorCode = kept;
  return found;
}

}  // namespace

void FsDelete(const std::string& dos_path) {
  ErrorCode = 0;
  if (const FileStore* store = InstalledFileStore()) {
    ErrorCode = store->Delete(dos_path);
    return;
  }
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return;
  if (unlink(host.c_str()) != 0) ErrorCode = DosErrorFromHost(errno, host);
}

void FsRename(const std::string& from_dos_path, const std::string& to_dos_path) {
  ErrorCode = 0;
  if (const FileStore* store = InstalledFileStore()) {
    ErrorCode = store->Rename(from_dos_path, to_dos_path);
    return;
  }
  std::string from;
  std::string to;
  if (!ResolveDosPath(from_dos_path, from) || !ResolveDosPath(to_dos_path, to)) return;
  if (rename(from.c_str(), to.c_str()) == 0) return;
  // Saved at once, because the lstat below may overwrite errno.
  const int host_errno = errno;
  struct stat info;
  // ENOENT names either a missing source or a missing target directory.
  if (host_errno == ENOENT && lstat(from.c_str(), &info) == 0) {
    // The source itself is there (lstat counts even a dangling link), so the missing part is the
    // target's directory.
    ErrorCode = kErrPathNotFound;
  } else {
    ErrorCode = DosErrorFromHost(host_errno, from);
  }
}

void FsChangeDirectory(const std::string& dos_path) {
  ErrorCode = 0;
  // An empty name is no directory (DOS refuses it too).
  if (dos_path.empty()) {
    ErrorCode = kErrPathNotFound;
    return;
  }
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return;
  if (chdir(host.c_str()) != 0) {
    ErrorCode = (errno == ENOENT) ? std::uint8_t{kErrPathNotFound} : DosErrorFromHost(errno, host);
  }
}

std::string FsCurrentDirectory(int drive) {
  ErrorCode = 0;
  if (drive != 0 && drive != 3) {
    ErrorCode = kErrInvalidDrive;
    // Adding 64 turns a drive number into its letter: 1 gives 65, "A", so the result is "A:\".
    return std::string(1, static_cast<char>(drive + 64)) + ":\\";
  }
  std::string host;
  if (!HostWorkingDirectory(host)) return "C:\\";
  return HostToDosPath(host);
}

bool FsIsDirectory(const std::string& dos_path) {
  struct stat info;
  return StatDosPath(dos_path, info) && S_ISDIR(info.st_mode);
}

bool FsIsRegularFile(const std::string& dos_path) {
  struct stat info;
  return StatDosPath(dos_path, info) && S_ISREG(info.st_mode);
}

bool FsMayReplace(const std::string& host_path) {
  ErrorCode = 0;
  struct stat info;
  // lstat looks at the name itself, so a symbolic link counts as not regular and may be replaced
  // whatever it points to.
  if (lstat(host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
  // A file with no write permission at all is read-only for everyone, as a
  // read-only file is even to an administrator.
  if ((info.st_mode & 0222) == 0) {
    ErrorCode = kErrAccessDenied;
    return false;
  }
  // Opening for writing, without cutting, asks exactly what writing it would.
  const int fd = open(host_path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  // Only a refusal of permission or a read-only file system forbids the replacement; after other
  // failures, such as the file vanishing since the lstat, the answer stays true.
  if (errno != EACCES && errno != EPERM && errno != EROFS) return true;
  ErrorCode = kErrAccessDenied;
  return false;
}

bool FsExists(const std::string& dos_path) {
  struct stat info;
  return StatDosPath(dos_path, info);
}

void FsMakeDirectories(const std::string& dos_path) {
  ErrorCode = 0;
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return;
  // Each prefix that ends before a "/" is a directory on the way.
  for (std::size_t at = 1; at <= host.size(); ++at) {
    // For "/a/b" the parts made are "/a" at 2 and "/a/b" at 4; starting at 1 keeps the leading "/"
    // from giving an empty part.
    if (at < host.size() && host[at] != '/') continue;
    const std::string part = host.substr(0, at);
    if (mkdir(part.c_str(), 0777) == 0) continue;
    const int host_errno = errno;
    struct stat info;
    // mkdir reports EEXIST for whatever has the name, so stat, which follows links, tells a usable
    // directory from a file in the way.
    if (host_errno == EEXIST && stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    ErrorCode = host_errno == EEXIST ? std::uint8_t{kErrPathNotFound}
                                     : DosErrorFromHost(host_errno, part);
    return;
  }
}

bool FsIsWritableDirectory(const std::string& dos_path) {
  const std::uint8_t kept = ErrorCode;
  std::string host;
  // Creating a file in a directory takes both write and search permission on it, hence the two
  // access bits.
  const bool writable = FsIsDirectory(dos_path) && ResolveDosPath(dos_path, host) &&
                        access(host.c_str(), W_OK | X_OK) == 0;
  ErrorCode = kept;
  return writable;
}

int FsCreateHiddenBeside(const std::string& host_path, int access, std::string& temporary) {
  ErrorCode = 0;
  const std::size_t slash = host_path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : host_path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  for (int attempt = 0;; ++attempt) {
    // The temporary name stays in the target's directory because rename cannot cross file systems.
    // For "/d/A.CFG" and process 42 the first try is "/d/.A.CFG.42.0".
    temporary = directory + "." + name + "." + std::to_string(ProcessId()) + "." + std::to_string(attempt);
    const int fd = open(temporary.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return fd;
    // A name already taken moves on to the next number, up to 100; another error, or a clash at
    // 100, ends the search with ErrorCode set.
    if (errno == EEXIST && attempt < 100) continue;
    ErrorCode = DosErrorFromHost(errno, temporary);
    return -1;
  }
}
