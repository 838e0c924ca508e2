#include "files/file_slots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"
#include "files/file_store.h"
#include "files/host_writes.h"
#include "files/memory_work_files.h"
#include "files/process_id.h"
#include "files/slot_storage.h"
#include "files/work_directory.h"

namespace {

// Each slot caches one window of its file. The window holds the file's bytes
// [window_start, window_start + window_length), with the changed ones between
// dirty_begin and dirty_end not yet written. The algorithms read and write
// 8-byte groups and single bytes, mostly forwards with small jumps, so one
// window of this size turns millions of calls into a few system calls.
constexpr std::uint32_t kWindowSize = 64 * 1024;

struct Slot {
  int fd = -1;
  // The host's file calls, or those of an installed store (file_store.h).
  const SlotStorage* storage = &kHostFileStorage;
  SlotMode mode = SlotMode::Closed;
  // kWindowSize for a regular file that no other slot holds; 0 sends every
  // call straight to the file (devices, and a file open in two slots, whose
  // views must never disagree).
  std::uint32_t capacity = 0;
  std::uint64_t position = 0;
  std::uint64_t size = 0;  // the file's size with the pending bytes counted
  std::uint64_t window_start = 0;
  std::uint32_t window_length = 0;
  std::uint32_t dirty_begin = 0;
  std::uint32_t dirty_end = 0;
  dev_t device = 0;
  ino_t inode = 0;
  unsigned char* window = nullptr;
  int window_index = -1;  // which of the buffers
  // How much the next fill of the window reads: small after an open, since
  // an archive is opened again for every image and read only a little at
  // each place; doubled on every fill up to the window's size.
  std::uint32_t next_fill = 0;
  // The file on disk still holds, from stale_from to stale_end, bytes of
  // what it held before it was created anew (see CutForCreate): the slot
  // reads nothing there, and the cut is completed before a write leaves a
  // gap before them or anyone else could see the file.
  bool stale = false;
  std::uint64_t stale_from = 0;
  std::uint64_t stale_end = 0;
  // A replacement: the slot writes a new file under a temporary name, which
  // takes the place of replace_target once it is whole (or is deleted when
  // the slot closes without that).
  std::string replace_temp;
  std::string replace_target;
  // A work file: its descriptor is kept by its name when the slot closes
  // (work_directory.h), so that its next open asks the file system nothing.
  bool work_file = false;
  bool writable = false;
  unsigned long long names_epoch = 0;
  std::string work_name;
  // A kept file (SlotOpenKept) whose descriptor the slot borrows: closing
  // the slot leaves it open and tells the kept file what the buffer holds.
  KeptFile* kept = nullptr;
};

constexpr std::uint32_t kFirstFill = 4096;

// Whether the last read that came short (ErrorCode 99) was of a work file.
bool end_of_file_in_work_file = false;

// Fixed storage: the slots never allocate, whatever the file size. There
// are more buffers than slots: a closed work file or the kept archive keeps
// its buffer (KeptBuffer) until an open of another file needs it, the least
// recently closed first.
constexpr int kWindowCount = kSlotCount + 6;
struct WindowUse {
  bool open = false;         // an open slot's
  std::uint64_t holder = 0;  // marks the file whose bytes it holds (0: none)
  std::uint64_t closed = 0;  // when its slot closed
};
unsigned char g_windows[kWindowCount][kWindowSize];
WindowUse g_window_uses[kWindowCount];
std::uint64_t g_window_clock = 0;
Slot g_slots[kSlotCount];

// A buffer for a slot opening a file: the one the file kept, when it still
// holds the file's bytes (restored into the slot), else the one whose bytes
// matter least.
void TakeWindow(struct Slot& s, const KeptBuffer* kept) {
  if (kept != nullptr && kept->index >= 0 && kept->index < kWindowCount) {
    WindowUse& use = g_window_uses[kept->index];
    if (!use.open && use.holder == kept->holder && kept->holder != 0) {
      use.open = true;
      s.window_index = kept->index;
      s.window = g_windows[kept->index];
      s.window_start = kept->start;
      s.window_length = kept->length;
      s.next_fill = kept->next_fill;
      return;
    }
  }
  // A buffer that holds nothing, else the one closed longest ago.
  int best = -1;
  for (int i = 0; i < kWindowCount; ++i) {
    const WindowUse& use = g_window_uses[i];
    if (use.open) continue;
    if (use.holder == 0) {
      best = i;
      break;
    }
    if (best < 0 || use.closed < g_window_uses[best].closed) best = i;
  }
  // There are more buffers than slots: one is always free.
  g_window_uses[best] = WindowUse{true, ++g_window_clock, 0};
  s.window_index = best;
  s.window = g_windows[best];
}

// The slot closes: its buffer keeps the file's bytes for `kept` when given
// (everything was written out), else holds nothing.
void GiveBackWindow(Slot& s, KeptBuffer* kept) {
  if (s.window_index < 0) return;
  WindowUse& use = g_window_uses[s.window_index];
  if (kept != nullptr && s.capacity != 0 && s.dirty_begin == s.dirty_end && !s.stale) {
    use.open = false;
    use.closed = ++g_window_clock;
    kept->index = s.window_index;
    kept->holder = use.holder;
    kept->start = s.window_start;
    kept->length = s.window_length;
    kept->next_fill = s.next_fill;
  } else {
    use = WindowUse{};
    if (kept != nullptr) *kept = KeptBuffer{};
  }
  s.window_index = -1;
  s.window = nullptr;
}

Slot* SlotAt(int slot) {
  if (slot < 1 || slot > kSlotCount) {
    ErrorCode = kErrGeneralFailure;
    return nullptr;
  }
  return &g_slots[slot - 1];
}

bool CanRead(SlotMode m) { return m == SlotMode::Read || m == SlotMode::ReadWrite || m == SlotMode::ReadSeek; }
bool CanWrite(SlotMode m) { return m == SlotMode::Write || m == SlotMode::ReadWrite; }
bool CanPosition(SlotMode m) { return m == SlotMode::ReadWrite || m == SlotMode::ReadSeek; }

// The slot, when it is open in a mode that allows the operation; otherwise
// nullptr with ErrorCode set (31 for a bad number, else the refusal's code).
Slot* SlotAllowing(int slot, bool (*allowed)(SlotMode), std::uint8_t refusal) {
  ErrorCode = 0;
  Slot* s = SlotAt(slot);
  if (s != nullptr && !allowed(s->mode)) {
    ErrorCode = refusal;
    return nullptr;
  }
  return s;
}

// Repeats a positioned transfer until count bytes, a transfer that moves
// nothing (the end of the file, or a full disk) or an error (host_errno).
template <typename Buffer, typename Transfer>
std::uint64_t TransferAt(Buffer* buffer, std::uint64_t count, std::uint64_t offset, int& host_errno,
                         Transfer transfer) {
  host_errno = 0;
  std::uint64_t done = 0;
  while (done < count) {
    const ssize_t moved = transfer(buffer + done, count - done, static_cast<off_t>(offset + done));
    if (moved < 0) {
      if (errno == EINTR) continue;
      host_errno = errno;
      break;
    }
    if (moved == 0) break;
    done += static_cast<std::uint64_t>(moved);
  }
  return done;
}

std::uint64_t ReadAt(const Slot& s, void* buffer, std::uint64_t count, std::uint64_t offset, int& host_errno) {
  return TransferAt(static_cast<char*>(buffer), count, offset, host_errno,
                    [&s](char* at, std::uint64_t n, off_t where) { return s.storage->ReadAt(s.fd, at, n, where); });
}

// A write that makes no progress is a full disk (host_errno 0).
std::uint64_t WriteAt(const Slot& s, const void* buffer, std::uint64_t count, std::uint64_t offset,
                      int& host_errno) {
  return TransferAt(static_cast<const char*>(buffer), count, offset, host_errno,
                    [&s](const char* at, std::uint64_t n, off_t where) {
                      return s.storage->WriteAt(s.fd, at, n, where);
                    });
}

bool HostSize(const Slot& s, std::uint64_t& size) {
  struct stat info;
  if (s.storage->Status(s.fd, &info) != 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    return false;
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

// Completes a create's cut: the file on disk ends where the bytes written
// since the create end, before anything else can see it.
bool SettleCut(Slot& s) {
  if (!s.stale) return true;
  s.stale = false;
  if (s.storage->Truncate(s.fd, static_cast<off_t>(s.stale_from)) == 0) return true;
  ErrorCode = DosErrorFromHost(errno, "");
  return false;
}

// Writes bytes to the file at `at`. While the file still holds a created
// file's stale bytes, bytes that start past the ones written since the
// create leave a gap that must read as zeros, so the cut is completed
// first; bytes that follow on replace stale ones. False, with ErrorCode
// set, when the cut fails.
bool WriteToFile(Slot& s, const void* data, std::uint64_t count, std::uint64_t at, std::uint64_t& done,
                 int& host_errno) {
  done = 0;
  host_errno = 0;
  if (s.stale && at > s.stale_from && !SettleCut(s)) return false;
  done = WriteAt(s, data, count, at, host_errno);
  if (s.stale && at + done > s.stale_from) {
    s.stale_from = at + done;
    if (s.stale_from >= s.stale_end) s.stale = false;
  }
  return true;
}

// How many of count bytes at offset a read may take from the disk: none of
// a created file's stale bytes.
std::uint64_t ReadableAt(const Slot& s, std::uint64_t offset, std::uint64_t count) {
  if (!s.stale) return count;
  if (offset >= s.stale_from) return 0;
  return s.stale_from - offset < count ? s.stale_from - offset : count;
}

void EmptyWindowAt(Slot& s, std::uint64_t offset) {
  s.window_start = offset;
  s.window_length = 0;
  s.dirty_begin = s.dirty_end = 0;
}

// Writes the pending bytes. A failure is reported as the write's own would
// have been, and the window is dropped.
bool Flush(Slot& s) {
  if (s.dirty_begin == s.dirty_end) return true;
  const std::uint32_t count = s.dirty_end - s.dirty_begin;
  std::uint64_t done = 0;
  int host_errno = 0;
  if (!WriteToFile(s, s.window + s.dirty_begin, count, s.window_start + s.dirty_begin, done, host_errno)) {
    return false;
  }
  s.dirty_begin = s.dirty_end = 0;
  if (done == count) return true;
  EmptyWindowAt(s, s.position);
  SettleCut(s);
  std::uint64_t size = 0;
  if (HostSize(s, size)) s.size = size;
  ErrorCode = WriteErrorFromHost(host_errno);
  return false;
}

// Fills the window from the file so that it starts at or a little before
// offset. Reading on from (about) the window's end, each fill reads twice as much as
// the one before (up to the window's size); a jump elsewhere (an archive's
// table, an image, its palette at the end) reads a little again, from the
// block it lands in, so that the bytes around it come along and a jump
// costs no large read. A file no larger than the window is read whole.
bool LoadWindow(Slot& s, std::uint64_t offset, std::uint32_t needed) {
  const std::uint64_t end = s.window_start + s.window_length;
  // Reading on: from inside the window past its end, or a little beyond it.
  const bool continuing = s.window_length > 0 && offset >= s.window_start && offset < end + kFirstFill;
  std::uint64_t start = offset;
  if (!continuing && s.size <= s.capacity) {
    // The whole file fits: it is read whole, once.
    start = 0;
    s.next_fill = s.capacity;
  } else if (!continuing) {
    s.next_fill = kFirstFill;
    const std::uint64_t lead = offset % kFirstFill;
    if (lead + needed <= s.capacity) start = offset - lead;
  }
  EmptyWindowAt(s, start);
  const std::uint64_t wanted = needed + (offset - start);
  std::uint32_t fill = s.next_fill > wanted ? s.next_fill : static_cast<std::uint32_t>(wanted);
  if (fill < kFirstFill) fill = kFirstFill;
  if (fill > s.capacity) fill = s.capacity;
  s.next_fill = fill >= s.capacity / 2 ? s.capacity : fill * 2;
  // No read past the known end: a short read there would only be asked
  // again to learn that nothing follows.
  if (start < s.size && s.size - start < fill) fill = static_cast<std::uint32_t>(s.size - start);
  // Nothing past the bytes written since a create is the file's.
  fill = static_cast<std::uint32_t>(ReadableAt(s, start, fill));
  int host_errno = 0;
  const std::uint64_t got = ReadAt(s, s.window, fill, start, host_errno);
  if (host_errno != 0) {
    ErrorCode = DosErrorFromHost(host_errno, "");
    return false;
  }
  s.window_length = static_cast<std::uint32_t>(got);
  if (got > 0 && start + got > s.size) s.size = start + got;  // grown by another writer
  return true;
}

// Stores bytes into the window when they fit: over bytes it holds, right
// after them, or past the end of the file (the gap then reads as zeros, as a
// write past the end leaves it).
inline bool WriteIntoWindow(Slot& s, const void* data, std::uint32_t count) {
  if (s.position < s.window_start) return false;
  const std::uint64_t offset = s.position - s.window_start;
  if (offset + count > s.capacity) return false;
  const std::uint32_t begin = static_cast<std::uint32_t>(offset);
  if (begin > s.window_length) {
    if (s.window_start + s.window_length != s.size) return false;
    std::memset(s.window + s.window_length, 0, begin - s.window_length);
  }
  std::memcpy(s.window + begin, data, count);
  const std::uint32_t end = begin + count;
  if (end > s.window_length) s.window_length = end;
  if (s.window_start + s.window_length > s.size) s.size = s.window_start + s.window_length;
  if (s.dirty_begin == s.dirty_end) {
    s.dirty_begin = begin;
    s.dirty_end = end;
  } else {
    if (begin < s.dirty_begin) s.dirty_begin = begin;
    if (end > s.dirty_end) s.dirty_end = end;
  }
  s.position += count;
  return true;
}

std::int32_t ReadSlow(Slot& s, void* buffer, std::int32_t count) {
  if (!Flush(s)) return 0;
  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  std::uint32_t got = 0;
  if (wanted >= s.capacity) {
    // Large reads (and every read of an unbuffered slot) go straight to the
    // file; the window stays valid since the file now holds every byte.
    int host_errno = 0;
    got = static_cast<std::uint32_t>(ReadAt(s, buffer, ReadableAt(s, s.position, wanted), s.position, host_errno));
    s.position += got;
    if (host_errno != 0) {
      ErrorCode = DosErrorFromHost(host_errno, "");
      return static_cast<std::int32_t>(got);
    }
  } else {
    if (!LoadWindow(s, s.position, wanted)) return 0;
    const std::uint64_t skip = s.position - s.window_start;
    const std::uint32_t available = s.window_length > skip ? static_cast<std::uint32_t>(s.window_length - skip) : 0;
    got = wanted < available ? wanted : available;
    std::memcpy(buffer, s.window + skip, got);
    s.position += got;
  }
  if (got < wanted) {
    ErrorCode = kErrEndOfFile;
    end_of_file_in_work_file = s.work_file;
  }
  return static_cast<std::int32_t>(got);
}

void WriteSlow(Slot& s, const void* data, std::int32_t count) {
  if (!Flush(s)) return;
  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  if (wanted >= s.capacity) {
    std::uint64_t done = 0;
    int host_errno = 0;
    if (!WriteToFile(s, data, wanted, s.position, done, host_errno)) return;
    s.position += done;
    if (s.position > s.size) s.size = s.position;
    EmptyWindowAt(s, s.position);
    if (done < wanted) ErrorCode = WriteErrorFromHost(host_errno);
    return;
  }
  // Move the window here. A write-only slot never moves backwards (it cannot
  // be positioned), so it needs none of the file's bytes in the window.
  if (s.mode == SlotMode::ReadWrite && s.position < s.size) {
    if (!LoadWindow(s, s.position, wanted)) return;
  } else {
    EmptyWindowAt(s, s.position);
  }
  WriteIntoWindow(s, data, wanted);
}

bool CurrentSize(Slot& s, std::uint64_t& size) {
  if (s.capacity == 0) return HostSize(s, size);
  size = s.size;
  return true;
}

void Release(Slot& s) {
  s.fd = -1;
  s.storage = &kHostFileStorage;
  s.mode = SlotMode::Closed;
  s.capacity = 0;
  s.position = 0;
  s.size = 0;
  s.stale = false;
  s.stale_from = s.stale_end = 0;
  s.replace_temp.clear();
  s.replace_target.clear();
  s.work_file = false;
  s.writable = false;
  s.names_epoch = 0;
  s.work_name.clear();
  s.kept = nullptr;
  GiveBackWindow(s, nullptr);
  EmptyWindowAt(s, 0);
}

// Writes out what the slot holds and completes a pending cut, so that the
// file on disk is exactly what the slot shows.
bool WriteOut(Slot& s) { return Flush(s) && SettleCut(s); }

// Before a file is opened or created in one slot, another slot holding the
// same file writes out what it holds and from then on goes straight to the
// file, so both always see the same bytes.
bool ShareWith(int self_index, dev_t device, ino_t inode, bool& shared) {
  shared = false;
  for (int i = 0; i < kSlotCount; ++i) {
    Slot& other = g_slots[i];
    if (i == self_index || other.mode == SlotMode::Closed) continue;
    if (other.device != device || other.inode != inode) continue;
    shared = true;
    if (!WriteOut(other)) return false;
    other.capacity = 0;
    EmptyWindowAt(other, other.position);
  }
  return true;
}

enum class Cut { None, Whole, Deferred };

bool Adopt(int slot, int fd, SlotMode mode, Cut cut, const SlotStorage* storage = &kHostFileStorage);

// What a kept descriptor's first open learnt of its regular file, as the
// stat its adoption reads.
struct stat KnownRegularFile(std::uint64_t size, std::uint64_t device, std::uint64_t inode) {
  struct stat info {};
  info.st_mode = S_IFREG | 0600;
  info.st_size = static_cast<off_t>(size);
  info.st_dev = static_cast<dev_t>(device);
  info.st_ino = static_cast<ino_t>(inode);
  return info;
}
bool AdoptKnown(int slot, int fd, SlotMode mode, Cut cut, const SlotStorage* storage, const struct stat& info,
                bool close_on_failure, const KeptBuffer* buffer = nullptr);

// A work file created anew is not cut at once: its old bytes stay on disk
// as stale ones, the new bytes are written over them, and the cut to the
// new length comes when anyone else could see the file (another slot,
// another program, the close). Work files are created anew for every image,
// mostly at the size they had: that way they are neither cut nor grown on
// disk. (On ext4 a file cut to length 0 is also written out to the disk when
// it is closed, and the next cut then frees disk blocks, a synchronous
// discard on some mounts: that made the disk the limit of a batch.)
bool CutForCreate(Slot& s, const struct stat& info, Cut cut) {
  if (cut == Cut::None || info.st_size == 0) return true;
  s.size = 0;
  if (cut == Cut::Deferred && S_ISREG(info.st_mode) && s.capacity != 0) {
    s.stale = true;
    s.stale_from = 0;
    s.stale_end = static_cast<std::uint64_t>(info.st_size);
    return true;
  }
  if (s.storage->Truncate(s.fd, 0) != 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    return false;
  }
  return true;
}

// Opens host (relative to dir_fd) in the slot. Returns the open slot, or
// nullptr with ErrorCode set.
Slot* OpenHostAt(int slot, int dir_fd, const std::string& host, SlotMode mode, int flags, Cut cut) {
  Slot* s = SlotAt(slot);
  if (s == nullptr) return nullptr;
  if (s->mode != SlotMode::Closed) {
    ErrorCode = kErrSlotInUse;
    return nullptr;
  }
  if (const FileStore* store = InstalledFileStore()) {
    int handle = -1;
    ErrorCode = store->Open(host, flags, handle);
    if (ErrorCode != 0) return nullptr;
    return Adopt(slot, handle, mode, cut, store->Handles) ? s : nullptr;
  }
  // O_NONBLOCK keeps a named pipe from stalling the open; it is refused below.
  const int fd = openat(dir_fd, host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    ErrorCode = dir_fd == AT_FDCWD ? DosErrorFromHost(errno, host) : WorkFileErrorFromHost(errno);
    return nullptr;
  }
  return Adopt(slot, fd, mode, cut) ? s : nullptr;
}

// Takes an open descriptor (or a store's handle) into the slot; closes it
// on failure.
bool Adopt(int slot, int fd, SlotMode mode, Cut cut, const SlotStorage* storage) {
  struct stat info;
  if (storage->Status(fd, &info) != 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    storage->Close(fd);
    return false;
  }
  if (storage == &kHostFileStorage) WorkFileCloseKeptFile(info.st_dev, info.st_ino);
  return AdoptKnown(slot, fd, mode, cut, storage, info, true);
}

// Adopt for a descriptor whose file is already known (info); one the slot
// only borrows stays open on failure. buffer: what the slot's last close of
// the file left in its buffer, when the file is opened as it is.
bool AdoptKnown(int slot, int fd, SlotMode mode, Cut cut, const SlotStorage* storage, const struct stat& info,
                bool close_on_failure, const KeptBuffer* buffer) {
  Slot* s = SlotAt(slot);
  const int index = slot - 1;
  bool shared = false;
  if (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
    ErrorCode = kErrAccessDenied;
    if (close_on_failure) storage->Close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    const int status_flags = fcntl(fd, F_GETFL);
    if (status_flags >= 0) fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  }
  if (!ShareWith(index, info.st_dev, info.st_ino, shared)) {
    if (close_on_failure) storage->Close(fd);
    return false;
  }

  Release(*s);
  s->fd = fd;
  s->storage = storage;
  s->mode = mode;
  s->device = info.st_dev;
  s->inode = info.st_ino;
  s->size = static_cast<std::uint64_t>(info.st_size);
  s->capacity = (S_ISREG(info.st_mode) && !shared) ? kWindowSize : 0;
  s->next_fill = kFirstFill;
  TakeWindow(*s, cut == Cut::None && s->capacity != 0 ? buffer : nullptr);
  if (!CutForCreate(*s, info, cut)) {
    if (close_on_failure) storage->Close(fd);
    Release(*s);
    return false;
  }
  return true;
}

// Opens a work file by name, with the descriptor kept from its last close
// when there is one. flags are the open's; a kept file exists, so O_CREAT
// needs nothing more.
void OpenWorkFile(int slot, const std::string& name, SlotMode mode, int flags, Cut cut) {
  if (InstalledFileStore() != nullptr) {
    OpenHostAt(slot, AT_FDCWD, name, mode, flags, cut);
    return;
  }
  const int dir_fd = WorkDirectoryDescriptor();
  if (dir_fd < 0) return;
  Slot* s = SlotAt(slot);
  if (s == nullptr) return;
  if (s->mode != SlotMode::Closed) {
    ErrorCode = kErrSlotInUse;
    return;
  }
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  const bool creating = (flags & O_CREAT) != 0;
  if (MemoryWorkFileHeld(name) || (creating && MemoryWorkFilesOn())) {
    // Made in memory: a file of that name on the disk (another program's,
    // or one from before) is gone, as a create would have cut it.
    if (creating && !MemoryWorkFileHeld(name)) WorkFileRemoveFromDisk(name);
    const int handle = MemoryWorkFileOpen(name, creating);
    if (handle < 0) {
      ErrorCode = WorkFileErrorFromHost(errno);
      return;
    }
    if (!Adopt(slot, handle, mode, Cut::None, &kMemoryWorkFileStorage)) return;
    s->work_file = true;
    s->writable = writing;
    s->work_name = name;
    return;
  }
  KeptWorkFile kept;
  if (WorkFileTakeKept(name, writing, kept) || (cut == Cut::Deferred && WorkFileTakeSpare(name, kept))) {
    const struct stat info = KnownRegularFile(kept.size, kept.device, kept.inode);
    if (!AdoptKnown(slot, kept.fd, mode, cut, &kHostFileStorage, info, true, &kept.buffer)) return;
    s->writable = kept.writable;
  } else {
    WorkDirectoryNoteDiskFile();
    if (OpenHostAt(slot, dir_fd, name, mode, flags, cut) == nullptr) return;
    s->writable = writing;
  }
  s->work_file = true;
  s->names_epoch = WorkDirectoryNamesEpoch();
  s->work_name = name;
}

void OpenHost(int slot, const std::string& dos_path, SlotMode mode, int flags, Cut cut) {
  if (InstalledFileStore() != nullptr) {
    OpenHostAt(slot, AT_FDCWD, dos_path, mode, flags, cut);
    return;
  }
  std::string host;
  if (!ResolveDosPath(dos_path, host)) return;
  OpenHostAt(slot, AT_FDCWD, host, mode, flags, cut);
}

int FlagsOf(SlotMode mode) {
  switch (mode) {
    case SlotMode::Read:
    case SlotMode::ReadSeek:
      return O_RDONLY;
    case SlotMode::Write:
      return O_WRONLY;
    case SlotMode::ReadWrite:
      return O_RDWR;
    default:
      ErrorCode = kErrGeneralFailure;
      return -1;
  }
}



// A work file whose every byte is on the disk and whose size the slot knows
// exactly (it was the file's only holder) keeps its descriptor.
bool KeepsDescriptor(const Slot& s, bool written) {
  return written && s.work_file && s.capacity != 0 && s.storage == &kHostFileStorage && s.replace_temp.empty();
}

// Writes out, completes a pending cut and closes; the first failure counts.
void CloseHost(Slot& s) {
  const bool written = WriteOut(s);
  // A borrowed kept file stays open, its buffer kept with it.
  if (s.kept != nullptr) {
    GiveBackWindow(s, written ? &s.kept->buffer : nullptr);
    Release(s);
    return;
  }
  if (KeepsDescriptor(s, written)) {
    KeptWorkFile kept;
    GiveBackWindow(s, &kept.buffer);
    kept.fd = s.fd;
    kept.writable = s.writable;
    kept.size = s.size;
    kept.device = s.device;
    kept.inode = s.inode;
    kept.names_epoch = s.names_epoch;
    const std::string name = s.work_name;
    Release(s);
    WorkFileKeep(name, kept);
    return;
  }
  const int result = s.storage->Close(s.fd);
  const int host_errno = errno;
  // A replacement closed before it was finished never takes the place.
  if (!s.replace_temp.empty()) unlink(s.replace_temp.c_str());
  Release(s);
  if (written && result != 0 && host_errno != EINTR) ErrorCode = WriteErrorFromHost(host_errno);
}

}  // namespace

// The cut follows the open, so that another slot holding the file can first
// write out what it holds (its writes had reached the file already). A link
// at the name is never written through.
void SlotCreate(int slot, const std::string& dos_path) {
  ErrorCode = 0;
  OpenHost(slot, dos_path, SlotMode::ReadWrite, O_RDWR | O_CREAT | O_NOFOLLOW, Cut::Whole);
}

void SlotCreateWorkFile(int slot, const std::string& name) {
  ErrorCode = 0;
  OpenWorkFile(slot, name, SlotMode::ReadWrite, O_RDWR | O_CREAT | O_NOFOLLOW, Cut::Deferred);
}

void SlotOpenWorkFile(int slot, const std::string& name, SlotMode mode) {
  ErrorCode = 0;
  const int flags = FlagsOf(mode);
  if (flags < 0) return;
  OpenWorkFile(slot, name, mode, flags | O_NOFOLLOW, Cut::None);
}

void SlotOpen(int slot, const std::string& dos_path, SlotMode mode) {
  ErrorCode = 0;
  const int flags = FlagsOf(mode);
  if (flags < 0) return;
  OpenHost(slot, dos_path, mode, flags, Cut::None);
}

void SlotOpenKept(int slot, KeptFile& kept, const std::string& dos_path, SlotMode mode) {
  ErrorCode = 0;
  // A stored file cannot change under the run: it is simply opened again.
  if (InstalledFileStore() != nullptr) {
    SlotOpen(slot, dos_path, mode);
    return;
  }
  if (kept.fd >= 0 && (kept.dos_path != dos_path || kept.owner != ProcessId())) KeptFileRelease(kept);
  if (kept.fd >= 0) {
    Slot* s = SlotAt(slot);
    if (s == nullptr) return;
    if (s->mode != SlotMode::Closed) {
      ErrorCode = kErrSlotInUse;
      return;
    }
    const struct stat info = KnownRegularFile(kept.size, kept.device, kept.inode);
    if (!AdoptKnown(slot, kept.fd, mode, Cut::None, &kHostFileStorage, info, false, &kept.buffer)) return;
    s->kept = &kept;
    return;
  }
  SlotOpen(slot, dos_path, mode);
  if (ErrorCode != 0) return;
  Slot& opened = g_slots[slot - 1];
  // Only a regular file is kept: anything else is opened anew each time.
  if (opened.capacity == 0) return;
  // The slot's descriptor becomes the kept file's; the slot borrows it.
  kept.fd = opened.fd;
  opened.kept = &kept;
  kept.dos_path = dos_path;
  kept.owner = ProcessId();
  kept.size = opened.size;
  kept.device = opened.device;
  kept.inode = opened.inode;
}

const unsigned char* KeptBufferBytes(const KeptBuffer& buffer) {
  if (buffer.index < 0 || buffer.index >= kWindowCount || buffer.holder == 0) return nullptr;
  const WindowUse& use = g_window_uses[buffer.index];
  if (use.open || use.holder != buffer.holder) return nullptr;
  return g_windows[buffer.index];
}

void KeptFileRelease(KeptFile& kept) {
  // A slot still reading the kept file takes its descriptor over.
  for (Slot& s : g_slots) {
    if (s.kept == &kept) {
      s.kept = nullptr;
      kept.fd = -1;
    }
  }
  // A process made by fork holds a copy of the parent's descriptor.
  if (kept.fd >= 0) close(kept.fd);
  kept = KeptFile{};
}

void SlotCreateReplacement(int slot, const std::string& dos_path) {
  ErrorCode = 0;
  std::string target;
  if (!ResolveDosPath(dos_path, target)) return;
  if (SlotAt(slot) == nullptr) return;
  if (SlotModeOf(slot) != SlotMode::Closed) {
    ErrorCode = kErrSlotInUse;
    return;
  }
  std::string temp;
  const int fd = FsCreateHiddenBeside(target, O_RDWR, temp);
  if (fd < 0) return;
  if (!Adopt(slot, fd, SlotMode::ReadWrite, Cut::None)) {
    unlink(temp.c_str());
    return;
  }
  g_slots[slot - 1].replace_temp = temp;
  g_slots[slot - 1].replace_target = target;
}

void SlotFinishReplacement(int slot) {
  ErrorCode = 0;
  Slot* s = SlotAt(slot);
  if (s == nullptr) return;
  if (s->mode == SlotMode::Closed || s->replace_temp.empty()) {
    ErrorCode = kErrSlotNotOpen;
    return;
  }
  const std::string temp = s->replace_temp;
  const std::string target = s->replace_target;
  // Whole on the disk before it takes the old file's place.
  if (!WriteOut(*s)) {
    CloseHost(*s);
    return;
  }
  if (fsync(s->fd) != 0) {
    ErrorCode = WriteErrorFromHost(errno);
    CloseHost(*s);
    return;
  }
  s->replace_temp.clear();
  CloseHost(*s);
  if (ErrorCode == 0 && FsMayReplace(target) && rename(temp.c_str(), target.c_str()) != 0) {
    ErrorCode = DosErrorFromHost(errno, target);
  }
  if (ErrorCode != 0) unlink(temp.c_str());
}

void SlotClose(int slot) {
  ErrorCode = 0;
  Slot* s = SlotAt(slot);
  if (s == nullptr) return;
  if (s->mode == SlotMode::Closed) {
    ErrorCode = kErrSlotNotOpen;
    return;
  }
  CloseHost(*s);
}

bool SlotEndOfFileWasWorkFile() { return end_of_file_in_work_file; }

void SlotEndOfFile(int slot) {
  ErrorCode = kErrEndOfFile;
  const Slot* s = SlotAt(slot);
  end_of_file_in_work_file = s != nullptr && s->mode != SlotMode::Closed && s->work_file;
}

std::int32_t SlotRead(int slot, void* buffer, std::int32_t count) {
  Slot* s = SlotAllowing(slot, CanRead, kErrNotOpenForReading);
  if (s == nullptr) return 0;
  if (count <= 0) return 0;
  // Fast path: the bytes are in the window.
  if (s->position >= s->window_start &&
      s->position - s->window_start + static_cast<std::uint32_t>(count) <= s->window_length) {
    const unsigned char* from = s->window + (s->position - s->window_start);
    if (count == 8) {
      std::memcpy(buffer, from, 8);  // the reader's groups: no call
    } else {
      std::memcpy(buffer, from, static_cast<std::size_t>(count));
    }
    s->position += static_cast<std::uint32_t>(count);
    return count;
  }
  return ReadSlow(*s, buffer, count);
}

void SlotWrite(int slot, const void* buffer, std::int32_t count) {
  Slot* s = SlotAllowing(slot, CanWrite, kErrNotOpenForWriting);
  if (s == nullptr) return;
  if (count <= 0) return;
  if (WriteIntoWindow(*s, buffer, static_cast<std::uint32_t>(count))) return;
  WriteSlow(*s, buffer, count);
}

std::int32_t SlotWriteSpaced(int slot, std::uint32_t position, std::uint32_t spacing,
                             const void* bytes, std::int32_t count) {
  if (count <= 0) return 0;
  ErrorCode = 0;
  Slot* s = SlotAt(slot);
  if (s == nullptr) return 0;
  if (!CanPosition(s->mode)) {
    ErrorCode = kErrNotOpenForReading;  // as the first SlotSeek
    return 0;
  }
  if (!CanWrite(s->mode)) {
    ErrorCode = kErrNotOpenForWriting;  // as the first SlotWrite
    return 0;
  }
  const unsigned char* from = static_cast<const unsigned char*>(bytes);
  std::int32_t done = 0;
  std::uint32_t at = position;
  while (done < count) {
    // A stretch of bytes that one-byte writes would each store into the
    // window without moving it: over bytes it holds, or, when the window
    // reaches the end of the file, past its end with the gaps zeroed. Those
    // go in at once; positions never wrap within a stretch.
    std::int32_t stretch = 0;
    std::uint64_t offset = 0;
    bool past_end = false;
    if (spacing > 0 && at >= s->window_start) {
      offset = at - s->window_start;
      const std::uint64_t limit =
          offset < s->window_length ? s->window_length
          : (offset < s->capacity && s->window_start + s->window_length == s->size) ? s->capacity
                                                                                    : 0;
      if (limit > offset) {
        past_end = offset >= s->window_length;
        std::uint64_t fit = (limit - offset - 1) / spacing + 1;
        const std::uint64_t unwrapped = (std::uint64_t{0xFFFFFFFFu} - at) / spacing + 1;
        if (fit > unwrapped) fit = unwrapped;
        const std::uint64_t left = static_cast<std::uint64_t>(count - done);
        stretch = static_cast<std::int32_t>(fit < left ? fit : left);
      }
    }
    if (stretch > 0) {
      const std::uint32_t first = static_cast<std::uint32_t>(offset);
      const std::uint32_t last = first + static_cast<std::uint32_t>(stretch - 1) * spacing;
      unsigned char* const window = s->window;
      if (past_end) {
        std::memset(window + s->window_length, 0, last + 1 - s->window_length);
        s->window_length = last + 1;
        if (s->window_start + s->window_length > s->size) s->size = s->window_start + s->window_length;
      }
      for (std::int32_t n = 0; n < stretch; ++n) {
        window[first + static_cast<std::uint32_t>(n) * spacing] = from[done + n];
      }
      if (s->dirty_begin == s->dirty_end) {
        s->dirty_begin = first;
        s->dirty_end = last + 1;
      } else {
        if (first < s->dirty_begin) s->dirty_begin = first;
        if (last + 1 > s->dirty_end) s->dirty_end = last + 1;
      }
      s->position = s->window_start + last + 1;
      done += stretch;
      at += static_cast<std::uint32_t>(stretch) * spacing;
      continue;
    }
    // Any other byte, as SlotSeek and SlotWrite place it.
    s->position = at;
    if (!WriteIntoWindow(*s, from + done, 1)) WriteSlow(*s, from + done, 1);
    if (ErrorCode != 0) return done;
    ++done;
    at += spacing;
  }
  return count;
}

std::int32_t SlotWriteRoom(int slot) {
  if (slot < 1 || slot > kSlotCount) return 0;
  const Slot& s = g_slots[slot - 1];
  if (!CanWrite(s.mode) || s.position < s.window_start) return 0;
  // As WriteIntoWindow decides.
  const std::uint64_t offset = s.position - s.window_start;
  if (offset > s.capacity) return 0;
  if (offset > s.window_length && s.window_start + s.window_length != s.size) return 0;
  return static_cast<std::int32_t>(s.capacity - offset);
}

void SlotSeek(int slot, std::uint32_t position) {
  Slot* s = SlotAllowing(slot, CanPosition, kErrNotOpenForReading);
  if (s == nullptr) return;
  // The window stays: a later read or write inside it costs nothing.
  s->position = position;
}

void SlotSeekEnd(int slot) {
  Slot* s = SlotAllowing(slot, CanPosition, kErrNotOpenForReading);
  if (s == nullptr) return;
  std::uint64_t size = 0;
  if (CurrentSize(*s, size)) s->position = size;
}

std::uint32_t SlotPosition(int slot) {
  Slot* s = SlotAllowing(slot, CanPosition, kErrNotOpenForReading);
  if (s == nullptr) return 0;
  return static_cast<std::uint32_t>(s->position);
}

std::uint32_t SlotSize(int slot) {
  ErrorCode = 0;
  Slot* s = SlotAt(slot);
  if (s == nullptr) return 0;
  if (s->mode == SlotMode::Closed) {
    ErrorCode = kErrNotOpenForReading;
    return 0;
  }
  std::uint64_t size = 0;
  if (!CurrentSize(*s, size)) return 0;
  return static_cast<std::uint32_t>(size);
}

SlotMode SlotModeOf(int slot) {
  if (slot < 1 || slot > kSlotCount) return SlotMode::Closed;
  return g_slots[slot - 1].mode;
}

void SlotsFlushAll() {
  const std::uint8_t kept = ErrorCode;
  for (Slot& s : g_slots) {
    if (s.mode != SlotMode::Closed) WriteOut(s);
  }
  // Another program may change the work files: they are opened anew after.
  WorkFilesCloseKept();
  ErrorCode = kept;
}

void SlotsCloseAll() {
  const std::uint8_t kept = ErrorCode;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    Slot* s = SlotAt(slot);
    if (s->mode == SlotMode::Closed) continue;
    CloseHost(*s);
  }
  WorkFilesCloseKept();
  ErrorCode = kept;
}

const SlotStorage kHostFileStorage = {pread, pwrite, ftruncate, fstat, close};
