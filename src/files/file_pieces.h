#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/read_only_file.h"

// Files read by positions and written piece by piece, for work that must
// not hold a file whole (the packer copies an archive, reads it by its
// offsets and writes a new one; what it sets aside goes to a scratch file).
// Every routine sets ErrorCode.

// A new file (never an existing one, never through a symbolic link),
// written in order. Until Finish succeeds the file is removed when the
// object goes, so a failure leaves nothing half written.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool Create(const std::string& dos_path);
  // A short write (a full disk) sets ErrorCode 255.
  bool Write(const void* bytes, std::size_t count);
  // Appends count bytes of source from position at.
  bool CopyFrom(ReadOnlyFile& source, std::uint64_t at, std::uint64_t count);
  // Closes the file, written out to the disk first when durable (a file
  // that will be renamed over one the user keeps).
  bool Finish(bool durable);

 private:
  void Abandon();
  int fd_ = -1;
  std::string host_;
};

// A file without a name in a directory of the run's own, for bytes set
// aside: gone with its descriptor however the run ends. Appended to, read
// back by positions.
class ScratchFile : public ReadOnlyFile {
 public:
  bool Open(const std::string& dos_directory);
  // Appends the bytes; returns where they begin.
  std::uint64_t Append(const void* bytes, std::size_t count);
  // Empties the file for its next use (a file made anew would take a new
  // inode each time, which ext4's allocator pays for).
  void Clear();
};

// A file without a name in a host directory, open for reading and
// writing; -1 (ErrorCode set) when none can be made.
int UnnamedFileIn(const std::string& host_directory);

// The first count bytes of a work file of the run's work directory, into a
// buffer the caller holds, read through the given (closed) slot; returns
// how many there were.
std::size_t ReadWorkFileStart(int slot, const std::string& name, void* into, std::size_t count);
// True when both paths name the same existing file (no ErrorCode change).
bool SameHostFile(const std::string& dos_path_a, const std::string& dos_path_b);
// Writes out to the disk everything written to the file system that holds
// the path: one flush for many new files before they are renamed into place.
void FlushFileSystemOf(const std::string& dos_path);
