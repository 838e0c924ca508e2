#pragma once
#include <cstdint>
#include <string>

#include "files/kept_buffer.h"

// The three numbered file slots (1, 2, 3). A slot is closed or open in one
// mode; reading needs Read or ReadWrite (or ReadSeek), writing needs Write or
// ReadWrite, positioning needs ReadWrite or ReadSeek. Every routine sets
// ErrorCode: 95 close of a closed slot, 97 write to a slot not open for
// writing, 98 read or positioning not allowed by the mode, 99 fewer bytes read
// than asked for, 254 open or create on an open slot, 255 short write, and the
// DOS-numbered host error otherwise.
//
// Each slot keeps a bounded buffer of its own so that the 8-byte groups and
// single bytes of the algorithms do not each cost a system call; positions,
// sizes, results and error codes are exactly as without it.
enum class SlotMode : int { Closed = 0, Read = 1, Write = 2, ReadWrite = 3, ReadSeek = 4 };

constexpr int kSlotCount = 3;

// Creates the file (an existing one is truncated) and opens it ReadWrite. A
// symbolic link at the name is refused, never written through.
void SlotCreate(int slot, const std::string& dos_path);
// The same for a work file, by its name inside the run's work directory
// (files/work_directory.h), rewritten often and deleted by the program:
// the slot shows exactly what SlotCreate's would, but the file is not forced
// out to the disk at its close as a file replaced in place is (which made the
// disk the limit of a batch).
void SlotCreateWorkFile(int slot, const std::string& name);
// Opens an existing work file by its name inside the work directory.
void SlotOpenWorkFile(int slot, const std::string& name, SlotMode mode);
// Opens an existing file. ReadSeek opens for reading only, with
// positioning allowed: archives are never written, so read-only media work.
void SlotOpen(int slot, const std::string& dos_path, SlotMode mode);

// A file opened once and kept: every SlotOpenKept of the same path after the
// first opens the same file again, whatever has become of its name since (a
// file put in its place, renamed, deleted). Positions start at 0 as after any
// open. A different path releases the kept file and opens the new one.
struct KeptFile {
  int fd = -1;
  std::string dos_path;
  int owner = 0;  // the process that opened it
  // What the first open learnt of the file, so the next opens ask nothing.
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // The bytes read at its last open: an image's next open reads nothing
  // that an earlier one read.
  KeptBuffer buffer;
};
void SlotOpenKept(int slot, KeptFile& kept, const std::string& dos_path, SlotMode mode);
void KeptFileRelease(KeptFile& kept);
// The bytes a kept buffer still holds (the file's bytes from buffer.start
// on, buffer.length of them), or nullptr when the buffer has since served
// another file.
const unsigned char* KeptBufferBytes(const KeptBuffer& buffer);

// Writes a file the user keeps (the settings file) so that it is never seen
// half written and never written through a link: SlotCreateReplacement opens
// a new file under a hidden temporary name beside dos_path; after the writes,
// SlotFinishReplacement forces it to the disk, closes it and renames it over
// dos_path (an existing file the user may not write: ErrorCode 5, left as it
// is). Closing the slot otherwise deletes the temporary file.
void SlotCreateReplacement(int slot, const std::string& dos_path);
void SlotFinishReplacement(int slot);
void SlotClose(int slot);
// Returns the number of bytes read; fewer than count sets ErrorCode 99.
std::int32_t SlotRead(int slot, void* buffer, std::int32_t count);
// Whether the last read that came short was of a work file (else of a file
// opened by its path: an archive), so that the words of an end of file
// name the file that ended, whatever stage ran before.
bool SlotEndOfFileWasWorkFile();
// A reader of the slot's file found it ending before the bytes it needs
// (bytes it had taken ahead ran out): ErrorCode 99, as a short read of it.
void SlotEndOfFile(int slot);
void SlotWrite(int slot, const void* buffer, std::int32_t count);
void SlotSeek(int slot, std::uint32_t position);
// The most bytes a SlotWrite at the current position can take into the
// slot's buffer without writing anything out (0 for a closed slot or one that
// goes straight to the file). A write of at most that many bytes cannot
// fail, and leaves the slot exactly as the same bytes written in several
// smaller writes would; a writer that must fail where its smaller writes
// would have failed writes them one by one when its bytes do not fit. Sets
// no ErrorCode: nothing is done to the file.
std::int32_t SlotWriteRoom(int slot);
// Writes bytes[i] at position + i x spacing for i = 0 to count - 1, exactly
// as count pairs of SlotSeek and a one-byte SlotWrite would (the same bytes,
// sizes and error codes), stopping at the first failure. Returns the number
// of bytes written before it. Serves the planar pixel stores, which put
// every fourth byte of a file.
std::int32_t SlotWriteSpaced(int slot, std::uint32_t position, std::uint32_t spacing,
                             const void* bytes, std::int32_t count);
void SlotSeekEnd(int slot);
std::uint32_t SlotPosition(int slot);
std::uint32_t SlotSize(int slot);
SlotMode SlotModeOf(int slot);

// Writes out what every slot holds, without reporting (before another
// program runs, so that it sees the files as written).
void SlotsFlushAll();

// Closes every slot without reporting (used at the end of the process and
// between test scenarios).
void SlotsCloseAll();
