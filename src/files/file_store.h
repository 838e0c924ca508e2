#pragma once
#include <cstdint>
#include <string>

#include "files/slot_storage.h"

// Where named files live: the host's file system, unless a store has been
// installed in its place (a harness that runs the archive reader thousands
// of times a second keeps every file in memory). While a store is
// installed, every slot open and create, every delete, rename and publish,
// of a file and of a work file alike, names a file of the store by the
// exact name given: no path is resolved, no work directory is made and no
// descriptor is kept. Searches and directories are never served by a store.
struct FileStore {
  const SlotStorage* Handles;  // the calls on the handles its opens give
  // Each returns the DOS code a host call's failure would give, 0 on success.
  std::uint8_t (*Open)(const std::string& name, int open_flags, int& handle);
  std::uint8_t (*Delete)(const std::string& name);
  std::uint8_t (*Rename)(const std::string& from, const std::string& to);
};

// Installs store for every named file from now on; nullptr: the host's files.
void InstallFileStore(const FileStore* store);
// The store installed, or nullptr for the host's file system.
const FileStore* InstalledFileStore();
