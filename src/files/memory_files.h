#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_store.h"
#include "files/slot_storage.h"

// A set of files held in memory, for harnesses that run the archive reader
// and the decoders thousands of times a second: a file store
// (files/file_store.h) that the harness installs, so that every named file
// is one of the set and the file system is never touched.
//
// A file is either a view of the caller's bytes (read-only, not copied) or
// bytes of its own that grow as they are written, up to kMemoryFileLimit;
// a write beyond it is a full disk. A file deleted while a slot holds it
// lives on until that slot closes, as on disk.

inline constexpr std::size_t kMemoryFileLimit = 64u << 20;

// Empties the set and installs it as the file store.
void MemoryFilesBegin();
// Puts the host's file system back in its place and empties the set; every
// slot must have been closed first. The files' storage is kept for the next
// set, so a harness that runs thousands of inputs does not map fresh memory
// for each.
void MemoryFilesEnd();

// Puts a read-only file over bytes that outlive its use (replacing a file
// of that name).
void MemoryFileView(const std::string& name, const std::uint8_t* bytes, std::size_t size);
// The bytes of a named file, or nullptr when the set holds none by that name.
const std::uint8_t* MemoryFileBytes(const std::string& name, std::size_t& size);

// The store's calls give the DOS code the host call's failure would (0 on
// success): 2 for a missing file, 5 for writing a view or creating anew
// (O_EXCL) a file that exists, 4 when the set is full.
std::uint8_t MemoryFileOpen(const std::string& name, int open_flags, int& handle);
std::uint8_t MemoryFileDelete(const std::string& name);
std::uint8_t MemoryFileRename(const std::string& from, const std::string& to);

extern const SlotStorage kMemoryFileStorage;
extern const FileStore kMemoryFileStore;
