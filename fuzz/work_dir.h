#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The fuzz targets' private work directory: made once per process on tmpfs
// (/dev/shm, else /tmp), so the files of a run never wait for a disk, and
// removed when the process ends.
const std::string& FuzzWorkDir();
// Deletes every file of a directory (not the directory itself).
void EmptyWorkDir(const std::string& dir);
// Writes bytes to a file of a directory; false when it cannot.
bool WriteWorkFile(const std::string& dir, const std::string& name, const unsigned char* data,
                   std::size_t size);
// The names in a directory, in the order the directory lists them.
std::vector<std::string> WorkDirNames(const std::string& dir);
// Reports a fault of the program and aborts, so the fuzzer keeps the input.
[[noreturn]] void FuzzFinding(const std::string& what);
