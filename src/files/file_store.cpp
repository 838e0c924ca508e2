/*
 * Holds one process-wide pointer to the caller's store, never copied or freed.
 */
#include "files/file_store.h"

namespace {

const FileStore* installed = nullptr;

}  // namespace

void InstallFileStore(const FileStore* store) { installed = store; }

const FileStore* InstalledFileStore() { return installed; }
