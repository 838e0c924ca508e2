#include "files/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/dos_path.h"
#include "files/error_code.h"

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& dos_path) {
  Close();
  ErrorCode = 0;
  if (!ResolveDosPath(dos_path, host_)) return false;
  const int fd = open(host_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ErrorCode = DosErrorFromHost(errno, host_);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ErrorCode = kErrAccessDenied;
    close(fd);
    return false;
  }
  descriptor_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

void ReadOnlyFile::Close() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  size_ = 0;
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t position, void* out, std::size_t count) const {
  ErrorCode = 0;
  if (descriptor_ < 0) {
    ErrorCode = kErrSlotNotOpen;
    return 0;
  }
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(descriptor_, static_cast<char*>(out) + done, count - done,
                              static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ErrorCode = DosErrorFromHost(errno, host_);
      break;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}
