/*
 * Keeps named files in a fixed table and serves them through two sets of functions: one opens,
 * deletes and renames by name, the other reads, writes, truncates, stats and closes by handle. A
 * handle is the index of the file's entry, so slots that open the same entry share its bytes and
 * each passes its own offset. An entry is freed once it has neither a name nor an opener,
 * whichever goes last. Calls by name report failure as a DOS code, calls by handle as -1 with
 * errno set.
 */
#include "files/memory_files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "files/error_code.h"
#include "files/file_store.h"

namespace {

constexpr int kMemoryFileCount = 16;
// The device the slots see for every file of the set; no host device has it.
constexpr dev_t kMemoryDevice = static_cast<dev_t>(-1);

struct MemoryFile {
  bool used = false;   // the entry holds a file
  bool named = false;  // it can be opened by name (not deleted)
  int opens = 0;       // slots holding it
  std::string name;
  bool is_view = false;
  const std::uint8_t* view = nullptr;
  std::size_t view_size = 0;
  std::vector<std::uint8_t> bytes;
};

MemoryFile files[kMemoryFileCount];

MemoryFile* Named(const std::string& name) {
  for (MemoryFile& file : files) {
    if (file.used && file.named && file.name == name) return &file;
  }
  return nullptr;
}

MemoryFile* Opened(int handle) {
  // A handle counts only while its entry has an opener: a file that is named but closed gives
  // EBADF too.
  if (handle < 0 || handle >= kMemoryFileCount || files[handle].opens == 0) {
    errno = EBADF;
    return nullptr;
  }
  return &files[handle];
}

// Empties an entry for the next file. Its storage stays: the next file
// written there (a harness's next input) needs no fresh memory.
void Clear(MemoryFile& file) {
  // Taken out first, because assigning a fresh MemoryFile would drop the vector's capacity;
  // clear() sets the size to zero and keeps it.
  std::vector<std::uint8_t> storage = std::move(file.bytes);
  storage.clear();
  file = MemoryFile{};
  file.bytes = std::move(storage);
}

void FreeWhenGone(MemoryFile& file) {
  if (!file.named && file.opens == 0) Clear(file);
}

void Unname(MemoryFile& file) {
  file.named = false;
  FreeWhenGone(file);
}

// Does not look for a duplicate: callers have found the name absent or unnamed its old holder, so
// a name belongs to one entry at most.
MemoryFile* NewFile(const std::string& name) {
  for (MemoryFile& file : files) {
    if (file.used) continue;
    file.used = true;
    file.named = true;
    file.name = name;
    return &file;
  }
  return nullptr;
}

std::size_t SizeOf(const MemoryFile& file) { return file.is_view ? file.view_size : file.bytes.size(); }

const std::uint8_t* DataOf(const MemoryFile& file) { return file.is_view ? file.view : file.bytes.data(); }

ssize_t ReadAt(int handle, void* buffer, std::size_t count, off_t offset) {
  const MemoryFile* file = Opened(handle);
  if (file == nullptr) return -1;
  const std::size_t size = SizeOf(*file);
  const std::size_t at = static_cast<std::size_t>(offset);
  // Also keeps size - at from wrapping below zero. With 10 bytes held, a read of 5 at offset 8
  // moves 2, and the next at 10 gives 0, the end of the file.
  if (at >= size) return 0;
  const std::size_t moved = count < size - at ? count : size - at;
  std::memcpy(buffer, DataOf(*file) + at, moved);
  return static_cast<ssize_t>(moved);
}

// As on a disk of kMemoryFileLimit bytes: what fits is written, then the
// disk is full. A view is never open for writing (MemoryFileOpen refuses
// it), and the slots never ask at a negative offset.
ssize_t WriteAt(int handle, const void* buffer, std::size_t count, off_t offset) {
  MemoryFile* file = Opened(handle);
  if (file == nullptr) return -1;
  const std::size_t at = static_cast<std::size_t>(offset);
  if (count == 0) return 0;
  if (at >= kMemoryFileLimit) {
    errno = ENOSPC;
    return -1;
  }
  // 300 bytes asked for 100 short of the limit write 100; the next write, at the limit, fails with
  // ENOSPC.
  const std::size_t moved = count < kMemoryFileLimit - at ? count : kMemoryFileLimit - at;
  if (at + moved > file->bytes.size()) file->bytes.resize(at + moved);  // a gap reads as zeros
  std::memcpy(file->bytes.data() + at, buffer, moved);
  return static_cast<ssize_t>(moved);
}

int Truncate(int handle, off_t length) {
  MemoryFile* file = Opened(handle);
  if (file == nullptr) return -1;
  // A negative length turns into a huge unsigned one and is refused here as well.
  if (static_cast<std::size_t>(length) > kMemoryFileLimit) {
    errno = EFBIG;
    return -1;
  }
  file->bytes.resize(static_cast<std::size_t>(length));
  return 0;
}

int Status(int handle, struct stat* info) {
  const MemoryFile* file = Opened(handle);
  if (file == nullptr) return -1;
  *info = {};
  info->st_mode = S_IFREG | 0644;
  info->st_size = static_cast<off_t>(SizeOf(*file));
  info->st_dev = kMemoryDevice;
  // Slots on the same entry report the same device and number, which marks them as one file;
  // adding 1 keeps the number from being 0.
  info->st_ino = static_cast<ino_t>(handle + 1);
  info->st_nlink = file->named ? 1 : 0;
  return 0;
}

int Close(int handle) {
  MemoryFile* file = Opened(handle);
  if (file == nullptr) return -1;
  --file->opens;
  FreeWhenGone(*file);
  return 0;
}

}  // namespace

const SlotStorage kMemoryFileStorage = {ReadAt, WriteAt, Truncate, Status, Close};

void MemoryFilesBegin() {
  MemoryFilesEnd();
  InstallFileStore(&kMemoryFileStore);
}

void MemoryFilesEnd() {
  for (MemoryFile& file : files) Clear(file);
  // A different store that is installed stays in place.
  if (InstalledFileStore() == &kMemoryFileStore) InstallFileStore(nullptr);
}

void MemoryFileView(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
  if (MemoryFile* old = Named(name)) Unname(*old);
  MemoryFile* file = NewFile(name);
  if (file == nullptr) return;
  file->is_view = true;
  file->view = bytes;
  file->view_size = size;
}

// The pointer leads into the entry's own storage, so a later write that grows the file may move
// the bytes away from it. An empty file can give nullptr as well.
const std::uint8_t* MemoryFileBytes(const std::string& name, std::size_t& size) {
  const MemoryFile* file = Named(name);
  size = file != nullptr ? SizeOf(*file) : 0;
  return file != nullptr ? DataOf(*file) : nullptr;
}

std::uint8_t MemoryFileOpen(const std::string& name, int open_flags, int& handle) {
  MemoryFile* file = Named(name);
  if (file != nullptr && (open_flags & O_CREAT) != 0 && (open_flags & O_EXCL) != 0) return kErrAccessDenied;
  if (file == nullptr) {
    if ((open_flags & O_CREAT) == 0) return kErrFileNotFound;
    file = NewFile(name);
    if (file == nullptr) return kErrTooManyOpenFiles;
  } else if (file->is_view && (open_flags & O_ACCMODE) != O_RDONLY) {
    return kErrAccessDenied;
  }
  ++file->opens;
  handle = static_cast<int>(file - files);
  return 0;
}

std::uint8_t MemoryFileDelete(const std::string& name) {
  MemoryFile* file = Named(name);
  if (file == nullptr) return kErrFileNotFound;
  Unname(*file);
  return 0;
}

std::uint8_t MemoryFileRename(const std::string& from, const std::string& to) {
  MemoryFile* file = Named(from);
  if (file == nullptr) return kErrFileNotFound;
  // Must come before the replacement below, which would otherwise find this same file under the
  // name and unname it.
  if (from == to) return 0;
  if (MemoryFile* replaced = Named(to)) Unname(*replaced);
  file->name = to;
  return 0;
}

const FileStore kMemoryFileStore = {&kMemoryFileStorage, MemoryFileOpen, MemoryFileDelete, MemoryFileRename};
