#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

// Where the bytes of an open file slot live: a host file descriptor, or a
// file of an installed store (file_store.h). Each entry behaves as the POSIX call
// it stands for (pread, pwrite, ftruncate, fstat, close) on the handle the
// open gave, including -1 with errno on failure, so the slots treat both
// alike.
struct SlotStorage {
  ssize_t (*ReadAt)(int handle, void* buffer, std::size_t count, off_t offset);
  ssize_t (*WriteAt)(int handle, const void* buffer, std::size_t count, off_t offset);
  int (*Truncate)(int handle, off_t length);
  int (*Status)(int handle, struct stat* info);
  int (*Close)(int handle);
};

extern const SlotStorage kHostFileStorage;
