/*
 * Reads a regular file by position with pread, so no file offset is kept between calls. Small
 * reads are copied out of a 64 KiB window that is refilled from the requested position whenever it
 * does not cover the whole request; larger ones go straight to the caller's buffer and leave the
 * window alone. Open closes the previous file first, which also empties the window, so bytes of
 * one file are not served for another.
 */
#include "files/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/dos_path.h"
#include "files/error_code.h"

namespace {

// Reads of at most this many bytes go through the window of kWindowBytes.
constexpr std::size_t kSmallRead = 4096;
constexpr std::size_t kWindowBytes = 64 * 1024;

bool Fail(const std::string& host) {
  ErrorCode = DosErrorFromHost(errno, host);
  return false;
}

}  // namespace

bool ReadOnlyFile::Open(const std::string& dos_path) {
  ErrorCode = 0;
  Close();
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return false;
  // O_NONBLOCK: a named pipe at the name opens at once, to be refused below.
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fail(host);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    Fail(host);
    close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    not_regular_ = true;
    ErrorCode = kErrAccessDenied;
    close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

std::size_t ReadOnlyFile::Read(std::uint64_t at, void* into, std::size_t count) {
  ErrorCode = 0;
  if (count == 0) return 0;
  if (count > kSmallRead) return ReadFromFile(at, into, count);
  // With a window over bytes 0 to 65535, a read of 10 at 65530 would end at 65540, so the window
  // is refilled from 65530 on.
  if (at < window_start_ || at + count > window_start_ + window_.size()) {
    // Read ahead from here; the window may come short at the end of the file.
    window_.resize(kWindowBytes);
    window_.resize(ReadFromFile(at, window_.data(), window_.size()));
    window_start_ = at;
    // A window cut short by the end of the file may still hold all that was asked for; the end is
    // reported below only if this read itself comes short.
    ErrorCode = ErrorCode == kErrEndOfFile ? 0 : ErrorCode;
    if (ErrorCode != 0) {
      window_.clear();
      return 0;
    }
  }
  const std::size_t offset = static_cast<std::size_t>(at - window_start_);
  const std::size_t got = std::min(count, window_.size() - offset);
  std::memcpy(into, window_.data() + offset, got);
  if (got < count) ErrorCode = kErrEndOfFile;
  return got;
}

std::size_t ReadOnlyFile::ReadFromFile(std::uint64_t at, void* into, std::size_t count) {
  char* out = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd_, out + done, count - done, static_cast<off_t>(at + done));
    // A signal that interrupts the call is no failure, and a short read just goes round again for
    // the rest.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Fail("");
      return done;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done < count) ErrorCode = kErrEndOfFile;
  return done;
}

void ReadOnlyFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  size_ = 0;
  not_regular_ = false;
  // Swapping with an empty string gives the window's memory back, where clear would keep its
  // capacity.
  std::string().swap(window_);
  window_start_ = 0;
}
