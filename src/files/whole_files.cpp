/*
 * Moves whole files between the disk and strings in memory, and makes, empties and removes private
 * directories. Failures are reported through the shared ErrorCode, which the public routines clear
 * on entry, except for SameHostFile, which puts the old code back. Both readers end in the same
 * helper, which reads by explicit offset; a work file is looked for among the kept descriptors
 * before it is opened by name. A string can hold part of a file after a failed read, so callers
 * must check ErrorCode and not the length.
 */
#include "files/whole_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/work_directory.h"

namespace {

// Reads errno, so it must run straight after the failed call, before a close or unlink can change
// it.
bool Fail(const std::string& host) {
  ErrorCode = DosErrorFromHost(errno, host);
  return false;
}

}  // namespace

namespace {

// Opens the file at dos_path (its host path in host) for reading; -1 with
// ErrorCode set when it cannot be.
int OpenForReading(const std::string& dos_path, std::string& host) {
  if (!ResolveDosPath(dos_path, host)) return -1;
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(host);
  return fd;
}

// Reads size bytes from the start of the file into bytes (ErrorCode 99
// when fewer come).
void ReadFromStart(int fd, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The offset is passed with each call, so a kept descriptor's own file position is neither
    // relied on nor moved.
    const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  // A file that shrank after its size was taken ends here: with size 100 and 60 bytes left, bytes
  // is cut to those 60.
  if (done < bytes.size()) {
    ErrorCode = kErrEndOfFile;
    bytes.resize(done);
  }
}

// Reads the open descriptor whole into bytes and closes it.
void ReadWholeDescriptor(int fd, std::string& bytes) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ErrorCode = kErrAccessDenied;
    close(fd);
    return;
  }
  ReadFromStart(fd, static_cast<std::size_t>(info.st_size), bytes);
  close(fd);
}

}  // namespace

void ReadWholeHostFile(const std::string& dos_path, std::string& bytes) {
  ErrorCode = 0;
  bytes.clear();
  std::string host;
  const int fd = OpenForReading(dos_path, host);
  if (fd < 0) return;
  ReadWholeDescriptor(fd, bytes);
}

void ReadWholeWorkFile(const std::string& name, std::string& bytes) {
  ErrorCode = 0;
  bytes.clear();
  KeptWorkFile kept;
  if (WorkFileKeptDescriptor(name, kept)) {
    // Its last slot's buffer may still hold it whole.
    const unsigned char* held = KeptBufferBytes(kept.buffer);
    // The buffer serves only when it covers the file from its first byte: for size 300, start 0
    // with length 512 gives the first 300 bytes, while start 256 falls through to the read.
    if (held != nullptr && kept.buffer.start == 0 && kept.buffer.length >= kept.size) {
      bytes.assign(reinterpret_cast<const char*>(held), static_cast<std::size_t>(kept.size));
      return;
    }
    // This descriptor still belongs to the keeper, so it is not closed here.
    ReadFromStart(kept.fd, static_cast<std::size_t>(kept.size), bytes);
    return;
  }
  const int dir_fd = WorkDirectoryDescriptor();
  if (dir_fd < 0) return;
  const int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ErrorCode = WorkFileErrorFromHost(errno);
    return;
  }
  ReadWholeDescriptor(fd, bytes);
}

void WriteNewHostFile(const std::string& dos_path, const std::string& bytes, bool durable) {
  ErrorCode = 0;
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return;
  // When the name is taken, O_EXCL makes the open fail, and the return below leaves that file
  // alone; the unlinks further down only meet a file made here.
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail(host);
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  if (done < bytes.size()) {
    ErrorCode = kErrShortWrite;
    close(fd);
    // A partial file would also block a later create of the same name.
    unlink(host.c_str());
    return;
  }
  if ((durable && fsync(fd) != 0) || close(fd) != 0) {
    Fail(host);
    unlink(host.c_str());
  }
}


bool SameHostFile(const std::string& dos_path_a, const std::string& dos_path_b) {
  const std::uint8_t kept = ErrorCode;
  std::string a;
  std::string b;
  struct stat info_a;
  struct stat info_b;
  // Device and inode together identify a file, so two hard links, or a link and its target,
  // compare equal; a path that cannot be resolved or found gives false.
  const bool same = ResolveDosPath(dos_path_a, a) && ResolveDosPath(dos_path_b, b) &&
                    stat(a.c_str(), &info_a) == 0 && stat(b.c_str(), &info_b) == 0 &&
                    info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
  ErrorCode = kept;
  return same;
}

std::string MakePrivateDirectory(const char* purpose) {
  ErrorCode = 0;
  const char* base = std::getenv("TMPDIR");
  // A relative or unset TMPDIR falls back to /tmp. mkdtemp then fills in the X's in place, so
  // pattern itself becomes the result.
  std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") +
                        "/nevrath-" + purpose + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    Fail(pattern);
    return std::string();
  }
  return pattern;
}

void EmptyPrivateDirectory(const std::string& dos_path) {
  ErrorCode = 0;
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return;
  DIR* directory = opendir(host.c_str());
  if (directory == nullptr) {
    Fail(host);
    return;
  }
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A failed unlink sets no code, and a subdirectory stays; RemovePrivateDirectory learns of
    // leftovers when its rmdir fails.
    unlink((host + "/" + name).c_str());
  }
  closedir(directory);
}

void RemovePrivateDirectory(const std::string& dos_path) {
  EmptyPrivateDirectory(dos_path);
  if (ErrorCode != 0) return;
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return;
  if (rmdir(host.c_str()) != 0) Fail(host);
}

void FlushFileSystemOf(const std::string& dos_path) {
  ErrorCode = 0;
  std::string host;
  const int fd = OpenForReading(dos_path, host);
  if (fd < 0) return;
  // syncfs takes any descriptor on the file system, so one opened for reading is enough.
  if (syncfs(fd) != 0) Fail(host);
  close(fd);
}
