/*
 * Carries out file and directory operations named by DOS paths. A path is resolved to a host path,
 * the system call is made, and its errno becomes a DOS-numbered ErrorCode; deleting and renaming
 * go to the memory files instead while those are in use. The two kind tests differ: they answer by
 * result alone and leave ErrorCode untouched.
 */
#include "platform/fs_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_path.h"
#include "platform/error_code.h"
#include "platform/memory_files.h"

namespace {

// The kind of file a DOS path names, following symbolic links; ErrorCode is
// left as the caller had it.
bool StatDosPath(const std::string& dos_path, struct stat& info) {
  const std::uint8_t kept = ErrorCode;
  std::string host;
  // When this is false info may be unfilled, so callers test the result before reading it.
  const bool found = ResolveDosPath(dos_path, host) && stat(host.c_str(), &info) == 0;
  ErrorCode = kept;
  return found;
}

}  // namespace

void FsDelete(const std::string& dos_path) {
  ErrorCode = 0;
  if (MemoryFilesInUse()) {
    ErrorCode = MemoryFileDelete(dos_path);
    return;
  }
  std::string host;
  // ErrorCode stays as ResolveDosPath left it.
  if (!ResolveDosPath(dos_path, host)) return;
  if (unlink(host.c_str()) != 0) ErrorCode = DosErrorFromHost(errno, host);
}

void FsRename(const std::string& from_dos_path, const std::string& to_dos_path) {
  ErrorCode = 0;
  if (MemoryFilesInUse()) {
    ErrorCode = MemoryFileRename(from_dos_path, to_dos_path);
    return;
  }
  std::string from;
  std::string to;
  if (!ResolveDosPath(from_dos_path, from) || !ResolveDosPath(to_dos_path, to)) return;
  if (rename(from.c_str(), to.c_str()) == 0) return;
  // Kept aside because the lstat below may overwrite errno.
  const int host_errno = errno;
  struct stat info;
  // ENOENT names either a missing source or a missing target directory.
  if (host_errno == ENOENT && lstat(from.c_str(), &info) == 0) {
    // The source exists (lstat counts a dangling link too), so the target's directory is what is
    // missing.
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
    // Drive numbers start at 1 for A: 4 + 64 is 68, giving "D:\".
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
