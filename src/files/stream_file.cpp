#include "files/stream_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

struct StreamFile {
  int fd = -1;
  std::string temporary;  // host paths
  std::string target;
  std::vector<unsigned char> buffer;
  std::uint8_t failure = 0;
};
StreamFile stream;

std::uint8_t WriteFailure(int host_errno) {
  if (host_errno == 0 || host_errno == ENOSPC || host_errno == EDQUOT || host_errno == EFBIG) return kErrShortWrite;
  return DosErrorFromHost(host_errno, "");
}

bool WriteOut() {
  std::size_t done = 0;
  while (done < stream.buffer.size()) {
    const ssize_t wrote = write(stream.fd, stream.buffer.data() + done, stream.buffer.size() - done);
    if (wrote <= 0) {
      if (wrote < 0 && errno == EINTR) continue;
      stream.failure = WriteFailure(wrote < 0 ? errno : 0);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  stream.buffer.clear();
  return true;
}

}  // namespace

void StreamFileCreate(const std::string& dos_path) {
  ErrorCode = 0;
  StreamFileDrop();
  std::string target;
  if (!ResolveDosPath(dos_path, target)) return;
  std::string temporary;
  const int fd = FsCreateHiddenBeside(target, O_WRONLY, temporary);
  if (fd < 0) return;
  stream.fd = fd;
  stream.temporary = temporary;
  stream.target = target;
  stream.buffer.reserve(kBufferBytes);
  stream.failure = 0;
}

void StreamFileWrite(const void* bytes, std::size_t count) {
  ErrorCode = stream.fd < 0 ? static_cast<std::uint8_t>(kErrSlotNotOpen) : stream.failure;
  if (ErrorCode != 0) return;
  const unsigned char* from = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    const std::size_t room = kBufferBytes - stream.buffer.size();
    const std::size_t part = count < room ? count : room;
    stream.buffer.insert(stream.buffer.end(), from, from + part);
    from += part;
    count -= part;
    if (stream.buffer.size() == kBufferBytes && !WriteOut()) {
      ErrorCode = stream.failure;
      return;
    }
  }
}

void StreamFileFinish() {
  ErrorCode = stream.fd < 0 ? static_cast<std::uint8_t>(kErrSlotNotOpen) : stream.failure;
  if (ErrorCode != 0) return;
  if (!WriteOut()) {
    ErrorCode = stream.failure;
    return;
  }
  if (close(stream.fd) != 0) ErrorCode = WriteFailure(errno);
  stream.fd = -1;
  if (ErrorCode == 0 && FsMayReplace(stream.target) && rename(stream.temporary.c_str(), stream.target.c_str()) != 0) {
    ErrorCode = DosErrorFromHost(errno, stream.target);
  }
  if (ErrorCode != 0) {
    unlink(stream.temporary.c_str());
  }
  stream = StreamFile{};
}

void StreamFileDrop() {
  if (stream.fd < 0) return;
  close(stream.fd);
  unlink(stream.temporary.c_str());
  stream = StreamFile{};
}
