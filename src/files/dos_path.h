#pragma once
#include <cstdint>
#include <string>

#include "files/dos_names.h"

// The DOS-style view of the Linux file system: drive C: is "/", "\" and "/"
// both separate components, "." and ".." resolve, and every existing
// component is found without regard to letter case (the exact spelling
// first, then the first match in name order). A component that does not
// exist keeps its spelling, so new files get the name they were given.

// Turns a DOS path (absolute, drive-relative or relative to the current
// directory) into a host path: absolute for an absolute DOS path, relative
// to the current directory (".", "art/x.tlb") for a relative one unless a
// ".." climbs above it. On failure sets ErrorCode (15 for a drive other
// than C:) and returns false.
bool ResolveDosPath(const std::string& dos_path, std::string& host_path);

// Shows an absolute host path as a DOS path: "C:\" then the components,
// upper-cased (a to z only), joined with "\".
std::string HostToDosPath(const std::string& host_path);

// The directory and a name joined with one "\\" (none added after a
// directory that already ends in one, such as the root "C:\\", or in "/").
std::string JoinDosPath(const std::string& directory, const std::string& name);

// The process's current directory as an absolute host path. On failure sets
// ErrorCode and returns false.
bool HostWorkingDirectory(std::string& host_path);

// The DOS number of a failed host call on host_path: ENOENT is 2 when only
// the last component is missing and 3 when a directory on the way is; not a
// directory and name too long 3; too many open files 4; access denied or
// read-only 5; no space left (a full disk, a quota, a file-size limit) 255;
// anything else 31.
std::uint8_t DosErrorFromHost(int host_errno, const std::string& host_path);

// Reads a directory (a DOS path) into the name cache now, unless its names
// are kept already, so that worker processes forked next start from them.
void KeepCaseVariantsOf(const std::string& dos_directory);
