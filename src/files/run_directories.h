#pragma once
#include <string>

// Directories of a run's own (its work directory beside the pictures, the
// packer's private directory under $TMPDIR): made with mode 0700 under a
// name no one else has, holding a lock for as long as the run lives, and
// removed by a later run once the run that made one is dead (its lock can
// be taken), only when owned by this user and never through a link.

struct RunDirectory {
  int fd = -1;       // the directory
  int lock_fd = -1;  // its lock, held while the run lives
  std::string path;  // absolute host path
};

// Makes prefix + "XXXXXX" inside the open directory parent_fd, whose
// absolute host path is parent; false with errno set when it cannot be.
bool MakeRunDirectory(int parent_fd, const std::string& parent, const char* prefix, RunDirectory& made);
// Removes, inside parent_fd, the directories named prefix + ... of dead
// runs, all but the one named `keep`.
void SweepDeadRunDirectories(int parent_fd, const char* prefix, const std::string& keep);
// Deletes what the open directory dir_fd (named name in parent_fd) holds,
// the lock last, with the work directory of a run inside it, and then the
// directory itself.
void EmptyAndRemoveRunDirectory(int parent_fd, const char* name, int dir_fd);
// Closes the directory and its lock.
void CloseRunDirectory(RunDirectory& directory);

// The prefix of the work directories the conversions make.
inline constexpr const char* kWorkDirectoryPrefix = ".nevrath-";
