/*
 * Writes new files in order, sets bytes aside in files without a name, and offers helpers on whole
 * files. A NewFile goes from Create through Write and CopyFrom to Finish; while fd_ is open,
 * Abandon can still delete the file named by host_. ScratchFile takes its descriptor from
 * UnnamedFileIn and keeps its end in size_, where Append writes. DOS paths are resolved to host
 * paths before the host calls, whose errors become DOS codes in ErrorCode.
 */
#include "files/file_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/host_writes.h"

namespace {

constexpr std::size_t kCopyPiece = 256 * 1024;

// Reads errno, so call it before another host call can change that.
bool Fail(const std::string& host) {
  ErrorCode = DosErrorFromHost(errno, host);
  return false;
}

}  // namespace

bool NewFile::Create(const std::string& dos_path) {
  ErrorCode = 0;
  Abandon();
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return false;
  // O_EXCL refuses a name that exists, so the name Abandon later deletes is one this object
  // created.
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return Fail(host);
  fd_ = fd;
  host_ = host;
  return true;
}

bool NewFile::Write(const void* bytes, std::size_t count) {
  ErrorCode = 0;
  return WriteWholeToHost(fd_, bytes, count);
}

bool NewFile::CopyFrom(ReadOnlyFile& source, std::uint64_t at, std::uint64_t count) {
  ErrorCode = 0;
  // The buffer is never larger than the copy: 600000 bytes go as 262144, 262144 and 75712. A count
  // of 0 copies nothing and succeeds.
  std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyPiece)), '\0');
  while (count > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, piece.size()));
    if (source.Read(at, piece.data(), take) != take) return false;
    if (!WriteWholeToHost(fd_, piece.data(), take)) return false;
    at += take;
    count -= take;
  }
  return true;
}

bool NewFile::Finish(bool durable) {
  ErrorCode = 0;
  if ((durable && fsync(fd_) != 0) || close(fd_) != 0) {
    Fail(host_);
    fd_ = -1;
    unlink(host_.c_str());
    host_.clear();
    return false;
  }
  fd_ = -1;
  host_.clear();
  return true;
}

void NewFile::Abandon() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(host_.c_str());
  fd_ = -1;
  host_.clear();
}

NewFile::~NewFile() { Abandon(); }

int UnnamedFileIn(const std::string& host_directory) {
  ErrorCode = 0;
  int fd = open(host_directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a name of the run's own, taken
    // away at once.
    static unsigned serial = 0;
    const std::string name =
        host_directory + "/.nevrath-unnamed-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The open descriptor keeps the data alive until it is closed.
    if (fd >= 0) unlink(name.c_str());
  }
  if (fd < 0) Fail(host_directory);
  return fd;
}

bool ScratchFile::Open(const std::string& dos_directory) {
  ErrorCode = 0;
  Close();
  std::string host;
  if (!ResolveDosPath(dos_directory, host)) return false;
  fd_ = UnnamedFileIn(host);
  return fd_ >= 0;
}

std::uint64_t ScratchFile::Append(const void* bytes, std::size_t count) {
  ErrorCode = 0;
  ForgetWindow();
  const std::uint64_t at = size_;
  const char* from = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < count) {
    // The offset is explicit, so the descriptor's own file position plays no part.
    const ssize_t put = pwrite(fd_, from + done, count - done, static_cast<off_t>(at + done));
    if (put < 0 && errno == EINTR) continue;
    // A write that moves nothing would repeat forever, so it ends the loop and is reported with
    // host error 0.
    if (put <= 0) {
      ErrorCode = WriteErrorFromHost(put < 0 ? errno : 0);
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  // After a failure size_ counts just the bytes that arrived, and the next Append follows them.
  size_ = at + done;
  return at;
}

void ScratchFile::Clear() {
  ForgetWindow();
  if (fd_ >= 0 && size_ > 0 && ftruncate(fd_, 0) != 0) Fail("");
  size_ = 0;
}

std::size_t ReadWorkFileStart(int slot, const std::string& name, void* into, std::size_t count) {
  // Through a slot, as every work file is read: its kept descriptor and
  // buffer serve, and so does any store the work files live in.
  const int kSlot = slot;
  SlotOpenWorkFile(kSlot, name, SlotMode::Read);
  if (ErrorCode != 0) return 0;
  char* out = static_cast<char*>(into);
  std::size_t done = 0;
  while (done < count && ErrorCode == 0) {
    const std::int32_t want = static_cast<std::int32_t>(std::min<std::size_t>(count - done, INT32_MAX));
    done += static_cast<std::size_t>(SlotRead(kSlot, out + done, want));
  }
  // A file shorter than count is no failure, so code 99 counts as success here. Other codes are
  // saved because SlotClose resets ErrorCode; after a good read, the close's own code stands.
  const std::uint8_t read = ErrorCode == kErrEndOfFile ? 0 : ErrorCode;
  SlotClose(kSlot);
  if (read != 0) ErrorCode = read;
  return done;
}

bool SameHostFile(const std::string& dos_path_a, const std::string& dos_path_b) {
  const std::uint8_t kept = ErrorCode;
  std::string a;
  std::string b;
  struct stat info_a;
  struct stat info_b;
  // Device and inode together identify a file, so two hard links to it compare equal. A path that
  // can't be resolved or found gives false.
  const bool same = ResolveDosPath(dos_path_a, a) && ResolveDosPath(dos_path_b, b) &&
                    stat(a.c_str(), &info_a) == 0 && stat(b.c_str(), &info_b) == 0 &&
                    info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
  ErrorCode = kept;
  return same;
}

void FlushFileSystemOf(const std::string& dos_path) {
  ErrorCode = 0;
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return;
  // Any descriptor on the file system serves syncfs, so read-only is enough. O_NONBLOCK keeps a
  // named pipe from stalling the open.
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    Fail(host);
    return;
  }
  if (syncfs(fd) != 0) Fail(host);
  close(fd);
}
