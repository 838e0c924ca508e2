/*
 * Writes a file in order through a 64 KiB buffer into a temporary file, which takes the target's
 * name only in Finish. Dropping or destroying an unfinished stream deletes the temporary and
 * leaves the target as it was. The first failed write is kept in failure_, and later Write and
 * Finish calls report it without writing more.
 */
#include "files/stream_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"
#include "files/host_writes.h"

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

StreamFile::~StreamFile() { Drop(); }

bool StreamFile::WriteOut() {
  if (!WriteWholeToHost(fd_, buffer_.data(), buffer_.size())) {
    failure_ = ErrorCode;
    return false;
  }
  buffer_.clear();
  return true;
}

void StreamFile::Create(const std::string& dos_path) {
  ErrorCode = 0;
  Drop();
  std::string target;
  if (!ResolveDosPath(dos_path, target)) return;
  std::string temporary;
  const int fd = FsCreateHiddenBeside(target, O_WRONLY, temporary);
  if (fd < 0) return;
  fd_ = fd;
  temporary_ = temporary;
  target_ = target;
  buffer_.reserve(kBufferBytes);
  failure_ = 0;
}

void StreamFile::Write(const void* bytes, std::size_t count) {
  ErrorCode = fd_ < 0 ? static_cast<std::uint8_t>(kErrSlotNotOpen) : failure_;
  if (ErrorCode != 0) return;
  const unsigned char* from = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    // Never 0 here, as a full buffer is written out at once. With 65000 bytes held, a write of
    // 1000 puts in 536, empties the buffer and keeps the other 464.
    const std::size_t room = kBufferBytes - buffer_.size();
    const std::size_t part = count < room ? count : room;
    buffer_.insert(buffer_.end(), from, from + part);
    from += part;
    count -= part;
    if (buffer_.size() == kBufferBytes && !WriteOut()) {
      ErrorCode = failure_;
      return;
    }
  }
}

void StreamFile::Finish() {
  ErrorCode = fd_ < 0 ? static_cast<std::uint8_t>(kErrSlotNotOpen) : failure_;
  if (ErrorCode != 0) return;
  // On failure the descriptor stays open, so Drop still finds the temporary file to delete.
  if (!WriteOut()) {
    ErrorCode = failure_;
    return;
  }
  if (close(fd_) != 0) ErrorCode = WriteErrorFromHost(errno);
  // Cleared even if close failed, so that Drop does not close the same number again.
  fd_ = -1;
  if (ErrorCode == 0 && FsMayReplace(target_) && rename(temporary_.c_str(), target_.c_str()) != 0) {
    ErrorCode = DosErrorFromHost(errno, target_);
  }
  if (ErrorCode != 0) unlink(temporary_.c_str());
  temporary_.clear();
  target_.clear();
  buffer_.clear();
}

void StreamFile::Drop() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(temporary_.c_str());
  fd_ = -1;
  temporary_.clear();
  target_.clear();
  buffer_.clear();
}
