#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "files/kept_buffer.h"

// The run's private work directory: the work files ("art.tmp", "f1.tmp",
// "f2.tmp", "big.tmp") live there under their usual names, never in a
// directory other users or other runs share. It is made with mode 0700
// beside the pictures (a hidden ".nevrath-XXXXXX" in the current directory),
// holds a lock for the whole run, and is removed at every ending. Making one
// also removes the directories of dead runs beside it: those whose lock can
// be taken, owned by this user, never following a link.
//
// Every routine sets ErrorCode.

// Makes the work directory in the current directory unless the run has one.
void WorkDirectoryReady();
// Makes it inside parent_host (an existing host directory) instead; for
// callers whose work files must not follow the current directory.
void WorkDirectoryReadyIn(const std::string& parent_host);
// When the run's work directory lies elsewhere than the current directory,
// removes it, so the next work file goes beside the pictures written here.
void WorkDirectoryFollowCurrent();
// Removes the work directory with everything in it (ErrorCode unchanged).
void WorkDirectoryRemove();
// Removes the work directories of dead runs in a directory now (a worker
// killed while it converted left its own there); ErrorCode unchanged.
void WorkDirectoriesOfDeadRunsRemove(const std::string& dos_directory);
// The directory's host path, "" when the run has none.
std::string WorkDirectoryPath();
// A descriptor of the directory for opening work files relative to it, -1
// (ErrorCode set) when it cannot be made.
int WorkDirectoryDescriptor();
// The work directory's descriptor when the run has one now, else -1: none
// is made (no ErrorCode change).
int WorkDirectoryDescriptorIfMade();

// The DOS code of a failed call on a work file: the directory always
// exists, so a missing name is a missing file (2), never a missing path.
std::uint8_t WorkFileErrorFromHost(int host_errno);

// The work files by name, inside the work directory (or held in memory:
// memory_work_files.h).
void WorkFileDelete(const std::string& name);
void WorkFileRename(const std::string& from, const std::string& to);
// Takes a work file's name off the disk, if it is there (no ErrorCode): a
// file of the name is being made in memory.
void WorkFileRemoveFromDisk(const std::string& name);
// A work file is made on the disk (not held in memory): from now on a name
// made in memory may have to be taken off the disk first.
void WorkDirectoryNoteDiskFile();
// Gives the finished work file its place at dos_path by one rename, so the
// file there is always either the old one or the whole new one. A symbolic
// link at dos_path is replaced, never written through; an existing file the
// user may not write is left as it is (ErrorCode 5).
void WorkFilePublish(const std::string& name, const std::string& dos_path);

// A closed work file's descriptor, kept for the next open of its name: the
// directory is the run's own, so nothing else changes the file in between,
// and the many opens of an image's work files cost no look-up. Deleting,
// renaming or publishing the name, removing the directory, a fork and
// WorkFilesCloseKept (before another program runs) end the keeping.
struct KeptWorkFile {
  int fd = -1;
  bool writable = false;
  unsigned long long size = 0;
  dev_t device = 0;
  ino_t inode = 0;
  // WorkDirectoryNamesEpoch when the file was opened: a name deleted or
  // renamed since may no longer be this file's.
  unsigned long long names_epoch = 0;
  KeptBuffer buffer;
};
// Hands over the kept descriptor of name; false when none is kept, or when
// writing is wanted of a read-only one (which is closed).
bool WorkFileTakeKept(const std::string& name, bool writing, KeptWorkFile& file);
// For a work file made anew under a name that does not exist: gives it the
// file of a work file deleted before (its old bytes still in it), renamed
// to name; false when there is none, or the name exists.
bool WorkFileTakeSpare(const std::string& name, KeptWorkFile& file);
// Keeps the descriptor of a file just closed; it is no longer the caller's.
void WorkFileKeep(const std::string& name, const KeptWorkFile& file);
void WorkFilesCloseKept();
// What is kept of a closed work file (its descriptor stays the keeper's),
// for reading it whole without opening it again; false when none is kept by
// that name.
bool WorkFileKeptDescriptor(const std::string& name, KeptWorkFile& file);
// Ends the keeping of the file with this device and inode, when one is kept:
// it is being opened by another name (a full path), and whatever that open
// does to it would not be seen by the kept descriptor's knowledge of it.
void WorkFileCloseKeptFile(dev_t device, ino_t inode);
// Counts the changes of the work files' names (a work directory made or
// removed, a work file deleted, renamed, published or made from a spare): a
// file open across a change of its own name is not kept.
unsigned long long WorkDirectoryNamesEpoch();
