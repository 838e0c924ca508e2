#pragma once
#include <sys/uio.h>

#include <cstddef>
#include <string>
#include <vector>

#include "files/slot_storage.h"

// The run's work files held in memory while they fit a budget, spilling to
// disk beyond it: a storage behind the slots (slot_storage.h), so an open
// slot treats a held file like any other. The files of an image (its pixels,
// the canvas, the picture being written) mostly fit, and then the disk sees
// only the finished picture: nothing is written to it that is thrown away
// again, and no disk blocks are freed at the end (on a file system mounted
// with discard, freeing them made the run wait for the device).
//
// The bytes live in pieces of a fixed size drawn from one pool of the
// budget's size; a file deleted gives its pieces back to the pool, whose
// pages stay the run's for the next file. A write for which the pool has no
// piece left moves that file to the disk: it becomes a file of the same name
// in the run's work directory (work_directory.h), holding the same bytes,
// and every later call on it goes there; positions, sizes and results are
// those of the file in memory. A held file has no name on disk, so only
// this process sees it.
//
// The budget is kDefaultWorkMemoryBytes, or NEVRATH_WORK_MEMORY (KiB; 0
// keeps every work file on disk) read at the first use; and the pool grows
// only while the whole process stays under 13 MiB of resident memory (a
// run that keeps the names of a directory of 200,000 files has less room).

inline constexpr std::size_t kDefaultWorkMemoryBytes = 10u << 20;

extern const SlotStorage kMemoryWorkFileStorage;

// Whether new work files are held in memory (a budget above 0).
bool MemoryWorkFilesOn();
// Sets the budget in bytes (0: every work file on disk); the files held
// already keep their bytes. For tests and the benchmarks.
void SetWorkMemoryBudget(std::size_t bytes);
std::size_t WorkMemoryBudget();
// Sets the resident memory of the whole process under which the pool may
// grow (13 MiB unless set); returns the one before. For tests, whose
// processes hold more than a run does.
std::uint64_t SetWorkMemoryProcessTarget(std::uint64_t bytes);
// The bytes held in memory now, and the most held at once.
std::size_t WorkMemoryHeld();
std::size_t WorkMemoryPeak();

// Whether the name is a work file held here (in memory or moved to disk).
bool MemoryWorkFileHeld(const std::string& name);
// Opens a held file (create: makes it empty, held or not); returns its
// handle for kMemoryWorkFileStorage, or -1 with errno set.
int MemoryWorkFileOpen(const std::string& name, bool create);
// Forgets a held file: its bytes go back to the pool, and one moved to the
// disk is deleted there. False when the name is not held.
bool MemoryWorkFileDelete(const std::string& name);
// The held file from goes by to (a held file of that name is forgotten):
// 1 when it is in memory, 2 when it has moved to the disk and was renamed
// there too, 0 when from is not held, -1 with errno when the rename on the
// disk fails.
int MemoryWorkFileRename(const std::string& from, const std::string& to);
// The held file's bytes when they are all in memory (as pieces, in order,
// and its size); false when it has moved to the disk (a file of its name in
// the work directory holds them) or is not held.
bool MemoryWorkFilePieces(const std::string& name, std::vector<iovec>& pieces, std::size_t& size);
// The held file becomes a plain work file of the work directory (written
// there when it is in memory) and is no longer held: 0, or -1 with errno.
int MemoryWorkFileLeave(const std::string& name);
// Another part of the process is about to take bytes of memory: where the
// process would then pass its target, the pool lets go of the pages no file
// holds, and then moves the largest files to the disk until there is room.
void MemoryWorkFilesMakeRoom(std::size_t bytes);
// Forgets every held file without touching the disk (the work directory is
// removed, or this process is a fork whose files are its parent's).
void MemoryWorkFilesDropAll();
