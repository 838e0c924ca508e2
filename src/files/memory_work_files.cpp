#include "files/memory_work_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/process_id.h"
#include "files/work_directory.h"

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;
// The pool is reserved once at this size (address space only: a page costs
// memory once it is written), and the budget is counted within it.
constexpr std::size_t kPoolBytes = 64u << 20;
constexpr std::size_t kPoolPieces = kPoolBytes / kPieceBytes;
constexpr int kHandleCount = 16;
constexpr std::size_t kPiecesFilledAtOnce = 4;
// The pool grows while the whole process stays under this much resident
// memory, whatever else it holds; it is looked at every kPiecesPerLook new
// pieces.
constexpr std::uint64_t kProcessMemoryTarget = 13u << 20;
std::uint64_t process_memory_target = kProcessMemoryTarget;
constexpr std::size_t kPiecesPerLook = 16;
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, and the pages fault in as written
#endif
// What a held file reports as its device: no file system's.
constexpr dev_t kHeldDevice = static_cast<dev_t>(~0ull);

struct HeldFile {
  std::string name;  // empty once deleted while open
  std::vector<std::int32_t> pieces;  // pool piece of each 64 KiB, -1: none yet (zeros)
  std::uint64_t size = 0;
  int fd = -1;  // moved to the disk
  int opens = 0;
  ino_t serial = 0;
};

struct MemoryState {
  pid_t owner = 0;
  bool configured = false;
  std::size_t budget_pieces = kDefaultWorkMemoryBytes / kPieceBytes;
  std::uint8_t* pool = nullptr;
  std::size_t touched = 0;  // pieces ever handed out: the pages written
  std::vector<std::int32_t> free_pieces;
  std::size_t held = 0;
  std::size_t peak = 0;
  std::vector<std::unique_ptr<HeldFile>> files;
  HeldFile* handles[kHandleCount] = {};
  ino_t next_serial = 1;
};

MemoryState state;

std::uint8_t* PieceAt(std::int32_t piece) { return state.pool + static_cast<std::size_t>(piece) * kPieceBytes; }

void Configure() {
  if (state.configured) return;
  state.configured = true;
  if (const char* given = std::getenv("NEVRATH_WORK_MEMORY")) {
    char* end = nullptr;
    const unsigned long long kib = std::strtoull(given, &end, 10);
    if (end != given && *end == '\0') SetWorkMemoryBudget(static_cast<std::size_t>(kib) * 1024);
  }
}

void GivePiecesBack(HeldFile& file, std::size_t from_piece) {
  for (std::size_t n = from_piece; n < file.pieces.size(); ++n) {
    if (file.pieces[n] < 0) continue;
    state.free_pieces.push_back(file.pieces[n]);
    --state.held;
  }
  if (from_piece < file.pieces.size()) file.pieces.resize(from_piece);
}

void Destroy(HeldFile* file) {
  GivePiecesBack(*file, 0);
  if (file->fd >= 0) close(file->fd);
  for (std::size_t n = 0; n < state.files.size(); ++n) {
    if (state.files[n].get() != file) continue;
    state.files.erase(state.files.begin() + static_cast<std::ptrdiff_t>(n));
    return;
  }
}

// A fork holds a copy of its parent's files: they are the parent's. The
// copied pages are let go, so the child does not count them.
void ForgetInherited() {
  if (state.owner == ProcessId()) return;
  if (state.owner != 0) {
    for (const auto& file : state.files) {
      if (file->fd >= 0) close(file->fd);
    }
    state.files.clear();
    for (HeldFile*& handle : state.handles) handle = nullptr;
    if (state.pool != nullptr) madvise(state.pool, kPoolBytes, MADV_DONTNEED);
    state.touched = 0;
    state.free_pieces.clear();
    state.held = 0;
    state.peak = 0;
  }
  state.owner = ProcessId();
}

// Whether the pool may take more pages: the process as a whole (its code,
// its buffers, the names it keeps of large directories) stays under
// kProcessMemoryTarget with them, looked at once a few pieces.
// The process's resident memory in bytes, 0 when it cannot be told.
std::uint64_t ResidentBytes() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  unsigned long long pages = 0, resident = 0;
  if (std::sscanf(text, "%llu %llu", &pages, &resident) != 2) return 0;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool RoomToGrow() { return ResidentBytes() + kPiecesPerLook * kPieceBytes <= process_memory_target; }

HeldFile* Named(const std::string& name) {
  ForgetInherited();
  for (const auto& file : state.files) {
    if (!file->name.empty() && file->name == name) return file.get();
  }
  return nullptr;
}

// A piece from the pool, -1 when the budget is spent.
std::int32_t TakePiece() {
  if (state.held >= state.budget_pieces) return -1;
  std::int32_t piece = -1;
  if (!state.free_pieces.empty()) {
    piece = state.free_pieces.back();
    state.free_pieces.pop_back();
  } else {
    if (state.touched >= kPoolPieces) return -1;
    if (state.touched % kPiecesPerLook == 0 && !RoomToGrow()) return -1;
    if (state.pool == nullptr) {
      void* pool = mmap(nullptr, kPoolBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
      if (pool == MAP_FAILED) return -1;
      state.pool = static_cast<std::uint8_t*>(pool);
    }
    // The pages of a few pieces at once, in one call rather than a fault
    // each (huge pages are not asked for: where the system has none at
    // hand it stops to make them, far longer than the faults take).
    if (state.touched % kPiecesFilledAtOnce == 0) {
      madvise(PieceAt(static_cast<std::int32_t>(state.touched)), kPiecesFilledAtOnce * kPieceBytes,
              MADV_POPULATE_WRITE);
    }
    piece = static_cast<std::int32_t>(state.touched++);
  }
  ++state.held;
  if (state.held > state.peak) state.peak = state.held;
  return piece;
}

bool WriteAllAt(int fd, const std::uint8_t* bytes, std::size_t count, off_t at) {
  while (count > 0) {
    const ssize_t put = pwrite(fd, bytes, count, at);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += put;
    at += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

// Moves the file to the disk: a file of its name in the work directory (an
// unnamed one for a file deleted while open) with its bytes; its pieces go
// back to the pool. False with errno set when that cannot be done. A file
// deleted while open goes only to a work directory the run has: after the
// run's ending has removed it (a slot still open is written out as the
// process ends), none is made again for bytes no one can read.
bool MoveToDisk(HeldFile& file) {
  const int dir_fd = file.name.empty() ? WorkDirectoryDescriptorIfMade() : WorkDirectoryDescriptor();
  if (dir_fd < 0) {
    errno = EIO;
    return false;
  }
  WorkDirectoryNoteDiskFile();
  int fd = -1;
  if (file.name.empty()) {
    fd = openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  } else {
    // A file of the name from before (another program's) is replaced.
    unlinkat(dir_fd, file.name.c_str(), 0);
    fd = openat(dir_fd, file.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) return false;
  static const std::uint8_t zeros[kPieceBytes] = {};
  for (std::size_t n = 0; n < file.pieces.size(); ++n) {
    const std::uint64_t at = n * kPieceBytes;
    if (at >= file.size) break;
    const std::size_t count = static_cast<std::size_t>(file.size - at < kPieceBytes ? file.size - at : kPieceBytes);
    const std::uint8_t* bytes = file.pieces[n] >= 0 ? PieceAt(file.pieces[n]) : zeros;
    if (!WriteAllAt(fd, bytes, count, static_cast<off_t>(at))) {
      const int failure = errno;
      close(fd);
      if (!file.name.empty()) unlinkat(dir_fd, file.name.c_str(), 0);
      errno = failure;
      return false;
    }
  }
  if (ftruncate(fd, static_cast<off_t>(file.size)) != 0) {
    const int failure = errno;
    close(fd);
    if (!file.name.empty()) unlinkat(dir_fd, file.name.c_str(), 0);
    errno = failure;
    return false;
  }
  GivePiecesBack(file, 0);
  file.fd = fd;
  return true;
}

HeldFile* FileOf(int handle) {
  if (handle < 0 || handle >= kHandleCount || state.handles[handle] == nullptr) {
    errno = EBADF;
    return nullptr;
  }
  return state.handles[handle];
}

ssize_t HeldReadAt(int handle, void* buffer, std::size_t count, off_t offset) {
  HeldFile* file = FileOf(handle);
  if (file == nullptr) return -1;
  if (file->fd >= 0) return pread(file->fd, buffer, count, offset);
  const std::uint64_t at = static_cast<std::uint64_t>(offset);
  if (offset < 0 || at >= file->size) return 0;
  if (count > file->size - at) count = static_cast<std::size_t>(file->size - at);
  std::uint8_t* to = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t where = at + done;
    const std::size_t index = static_cast<std::size_t>(where / kPieceBytes);
    const std::size_t within = static_cast<std::size_t>(where % kPieceBytes);
    const std::size_t part = count - done < kPieceBytes - within ? count - done : kPieceBytes - within;
    if (index < file->pieces.size() && file->pieces[index] >= 0) {
      std::memcpy(to + done, PieceAt(file->pieces[index]) + within, part);
    } else {
      std::memset(to + done, 0, part);
    }
    done += part;
  }
  return static_cast<ssize_t>(count);
}

ssize_t HeldWriteAt(int handle, const void* buffer, std::size_t count, off_t offset) {
  HeldFile* file = FileOf(handle);
  if (file == nullptr) return -1;
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  if (file->fd < 0 && count > 0) {
    const std::uint64_t at = static_cast<std::uint64_t>(offset);
    const std::size_t last = static_cast<std::size_t>((at + count - 1) / kPieceBytes);
    if (file->pieces.size() <= last) file->pieces.resize(last + 1, -1);
    // Every piece the bytes need, before any is written: when the budget
    // cannot give them all, the whole file goes to the disk first.
    for (std::size_t n = static_cast<std::size_t>(at / kPieceBytes); n <= last; ++n) {
      if (file->pieces[n] >= 0) continue;
      const std::int32_t piece = TakePiece();
      if (piece < 0) break;
      file->pieces[n] = piece;
      // Bytes of a piece that no write has reached read as zeros.
      const std::uint64_t start = n * kPieceBytes;
      if (at > start || at + count < start + kPieceBytes) std::memset(PieceAt(piece), 0, kPieceBytes);
    }
    bool all = true;
    for (std::size_t n = static_cast<std::size_t>(at / kPieceBytes); n <= last; ++n) all = all && file->pieces[n] >= 0;
    if (!all && !MoveToDisk(*file)) return -1;
  }
  if (file->fd >= 0) return pwrite(file->fd, buffer, count, offset);
  const std::uint64_t at = static_cast<std::uint64_t>(offset);
  const std::uint8_t* from = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t where = at + done;
    const std::size_t within = static_cast<std::size_t>(where % kPieceBytes);
    const std::size_t part = count - done < kPieceBytes - within ? count - done : kPieceBytes - within;
    std::memcpy(PieceAt(file->pieces[static_cast<std::size_t>(where / kPieceBytes)]) + within, from + done, part);
    done += part;
  }
  if (at + count > file->size) file->size = at + count;
  return static_cast<ssize_t>(count);
}

int HeldTruncate(int handle, off_t length) {
  HeldFile* file = FileOf(handle);
  if (file == nullptr) return -1;
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  if (file->fd >= 0) return ftruncate(file->fd, length);
  const std::uint64_t size = static_cast<std::uint64_t>(length);
  if (size < file->size) {
    const std::size_t kept = static_cast<std::size_t>((size + kPieceBytes - 1) / kPieceBytes);
    GivePiecesBack(*file, kept);
    // What lies past the new end reads as zeros if the file grows again.
    const std::size_t within = static_cast<std::size_t>(size % kPieceBytes);
    if (within != 0 && kept > 0 && kept <= file->pieces.size() && file->pieces[kept - 1] >= 0) {
      std::memset(PieceAt(file->pieces[kept - 1]) + within, 0, kPieceBytes - within);
    }
  }
  file->size = size;
  return 0;
}

int HeldStatus(int handle, struct stat* info) {
  HeldFile* file = FileOf(handle);
  if (file == nullptr) return -1;
  std::uint64_t size = file->size;
  if (file->fd >= 0) {
    struct stat on_disk {};
    if (fstat(file->fd, &on_disk) != 0) return -1;
    size = static_cast<std::uint64_t>(on_disk.st_size);
  }
  // The same identity in memory and on the disk, so slots that share the
  // file know it as one.
  *info = {};
  info->st_mode = S_IFREG | 0600;
  info->st_size = static_cast<off_t>(size);
  info->st_dev = kHeldDevice;
  info->st_ino = file->serial;
  info->st_nlink = file->name.empty() ? 0 : 1;
  return 0;
}

int HeldClose(int handle) {
  HeldFile* file = FileOf(handle);
  if (file == nullptr) return -1;
  state.handles[handle] = nullptr;
  --file->opens;
  if (file->name.empty() && file->opens == 0) Destroy(file);
  return 0;
}

// Forgets the name; an open file lives on unnamed until its last close.
void Unname(HeldFile* file) {
  if (file->fd >= 0 && !file->name.empty()) {
    const int dir_fd = WorkDirectoryDescriptor();
    if (dir_fd >= 0) unlinkat(dir_fd, file->name.c_str(), 0);
  }
  file->name.clear();
  if (file->opens == 0) Destroy(file);
}

}  // namespace

const SlotStorage kMemoryWorkFileStorage = {HeldReadAt, HeldWriteAt, HeldTruncate, HeldStatus, HeldClose};

bool MemoryWorkFilesOn() {
  Configure();
  return state.budget_pieces > 0;
}

void SetWorkMemoryBudget(std::size_t bytes) {
  state.configured = true;
  const std::size_t pieces = bytes / kPieceBytes;
  state.budget_pieces = pieces < kPoolPieces ? pieces : kPoolPieces;
}

std::uint64_t SetWorkMemoryProcessTarget(std::uint64_t bytes) {
  const std::uint64_t before = process_memory_target;
  process_memory_target = bytes;
  return before;
}

std::size_t WorkMemoryBudget() {
  Configure();
  return state.budget_pieces * kPieceBytes;
}

std::size_t WorkMemoryHeld() {
  ForgetInherited();
  return state.held * kPieceBytes;
}

std::size_t WorkMemoryPeak() {
  ForgetInherited();
  return state.peak * kPieceBytes;
}

bool MemoryWorkFileHeld(const std::string& name) { return Named(name) != nullptr; }

int MemoryWorkFileOpen(const std::string& name, bool create) {
  HeldFile* file = Named(name);
  if (file == nullptr && !create) {
    errno = ENOENT;
    return -1;
  }
  int handle = 0;
  while (handle < kHandleCount && state.handles[handle] != nullptr) ++handle;
  if (handle == kHandleCount) {
    errno = EMFILE;
    return -1;
  }
  if (file == nullptr) {
    state.files.push_back(std::make_unique<HeldFile>());
    file = state.files.back().get();
    file->name = name;
    file->serial = state.next_serial++;
  } else if (create) {
    // Made anew: back into memory, empty.
    if (file->fd >= 0) {
      const int dir_fd = WorkDirectoryDescriptor();
      if (dir_fd >= 0) unlinkat(dir_fd, name.c_str(), 0);
      close(file->fd);
      file->fd = -1;
    }
    GivePiecesBack(*file, 0);
    file->size = 0;
  }
  ++file->opens;
  state.handles[handle] = file;
  return handle;
}

bool MemoryWorkFileDelete(const std::string& name) {
  HeldFile* file = Named(name);
  if (file == nullptr) return false;
  Unname(file);
  return true;
}

int MemoryWorkFileRename(const std::string& from, const std::string& to) {
  HeldFile* file = Named(from);
  if (file == nullptr) return 0;
  if (from == to) return file->fd >= 0 ? 2 : 1;
  if (HeldFile* replaced = Named(to)) Unname(replaced);
  if (file->fd >= 0) {
    const int dir_fd = WorkDirectoryDescriptor();
    if (dir_fd < 0 || renameat(dir_fd, from.c_str(), dir_fd, to.c_str()) != 0) return -1;
  }
  file->name = to;
  return file->fd >= 0 ? 2 : 1;
}

bool MemoryWorkFilePieces(const std::string& name, std::vector<iovec>& pieces, std::size_t& size) {
  pieces.clear();
  HeldFile* file = Named(name);
  if (file == nullptr) return false;
  if (file->fd >= 0) return false;
  static const std::uint8_t zeros[kPieceBytes] = {};
  size = static_cast<std::size_t>(file->size);
  for (std::size_t at = 0; at < size; at += kPieceBytes) {
    const std::size_t index = at / kPieceBytes;
    const std::size_t count = size - at < kPieceBytes ? size - at : kPieceBytes;
    const bool held = index < file->pieces.size() && file->pieces[index] >= 0;
    pieces.push_back(iovec{const_cast<std::uint8_t*>(held ? PieceAt(file->pieces[index]) : zeros), count});
  }
  return true;
}

int MemoryWorkFileLeave(const std::string& name) {
  HeldFile* file = Named(name);
  if (file == nullptr) return 0;
  if (file->fd < 0 && !MoveToDisk(*file)) return -1;
  close(file->fd);
  file->fd = -1;
  file->name.clear();
  if (file->opens == 0) Destroy(file);
  return 0;
}

void MemoryWorkFilesMakeRoom(std::size_t bytes) {
  ForgetInherited();
  if (state.pool == nullptr || ResidentBytes() + bytes <= process_memory_target) return;
  // The pages of the pieces no file holds go first; the next file to take
  // them has them filled again.
  for (const std::int32_t piece : state.free_pieces) madvise(PieceAt(piece), kPieceBytes, MADV_DONTNEED);
  // Then the largest files move to the disk, until there is room.
  for (;;) {
    if (ResidentBytes() + bytes <= process_memory_target) return;
    HeldFile* largest = nullptr;
    for (const auto& file : state.files) {
      if (file->fd < 0 && !file->pieces.empty() && (largest == nullptr || file->size > largest->size)) {
        largest = file.get();
      }
    }
    if (largest == nullptr) return;
    std::vector<std::int32_t> given;
    for (const std::int32_t piece : largest->pieces) {
      if (piece >= 0) given.push_back(piece);
    }
    if (!MoveToDisk(*largest)) return;  // the file stays as it was, in memory
    for (const std::int32_t piece : given) madvise(PieceAt(piece), kPieceBytes, MADV_DONTNEED);
  }
}

void MemoryWorkFilesDropAll() {
  ForgetInherited();
  for (const auto& file : state.files) {
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
    file->name.clear();
  }
  // Files still open stay until their last close; the rest go now.
  for (std::size_t n = state.files.size(); n-- > 0;) {
    if (state.files[n]->opens == 0) Destroy(state.files[n].get());
  }
}
