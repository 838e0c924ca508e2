#pragma once
#include <string>

// Whole-file and directory operations on DOS paths. Each sets ErrorCode.
void FsDelete(const std::string& dos_path);
void FsRename(const std::string& from_dos_path, const std::string& to_dos_path);
void FsChangeDirectory(const std::string& dos_path);

// The current directory of a drive in DOS form, upper case ("C:\ART\MAPS",
// the root "C:\"). drive 0 is the current drive, 1 is A, 3 is C. A drive
// that does not exist sets ErrorCode 15 and gives its letter, ":" and "\".
std::string FsCurrentDirectory(int drive);

// True when the path names an existing directory (no ErrorCode change).
bool FsIsDirectory(const std::string& dos_path);
// True when the path names an existing regular file (no ErrorCode change).
bool FsIsRegularFile(const std::string& dos_path);

// Whether a new file may take the place of host_path by a rename: nothing is
// there, or a symbolic link (replaced, never followed), or a file the user
// may write. An existing file the user may not write sets ErrorCode 5, as a
// read-only file does.
bool FsMayReplace(const std::string& host_path);

// A new file under a hidden name of this process beside host_path
// (".NAME.PID.N"), made new (O_EXCL, never through a link), for a file that
// is written whole and then renamed over host_path. Returns its descriptor,
// opened with access (O_WRONLY or O_RDWR), and its host path in temporary;
// -1 (ErrorCode set) when none can be made.
int FsCreateHiddenBeside(const std::string& host_path, int access, std::string& temporary);

// True when the path names anything that exists: a file, a directory, a
// pipe or a device (no ErrorCode change).
bool FsExists(const std::string& dos_path);

// Creates the directory a DOS path names, with every missing directory on
// the way (each with the user's usual permissions); an existing directory is
// left as it is. Sets ErrorCode (3 when a component on the way is not a
// directory, 5 when one cannot be made).
void FsMakeDirectories(const std::string& dos_path);
// True when the path names a directory the program may create files in (no
// ErrorCode change).
bool FsIsWritableDirectory(const std::string& dos_path);
