#pragma once
#include <string>

// Whole files and private directories on DOS paths, for work that holds a
// file in memory (the packer reads an archive and its pictures whole and
// writes a new archive in one piece). Each routine sets ErrorCode.

// The file's bytes. A file that is not a regular file is refused (5).
void ReadWholeHostFile(const std::string& dos_path, std::string& bytes);
// A work file of the run's work directory, whole.
void ReadWholeWorkFile(const std::string& name, std::string& bytes);
// Creates a new file (never an existing one, never through a symbolic link)
// holding the bytes; durable: written out to the disk before it is closed,
// as a file that will be renamed over one the user keeps must be.
void WriteNewHostFile(const std::string& dos_path, const std::string& bytes, bool durable);
// True when both paths name the same existing file (no ErrorCode change).
bool SameHostFile(const std::string& dos_path_a, const std::string& dos_path_b);
// The DOS path of a new directory of mode 0700 under the system's temporary
// directory ("nevrath-" + purpose + "-XXXXXX"), or "" (ErrorCode set) when
// none could be made.
std::string MakePrivateDirectory(const char* purpose = "pack");
// Deletes the files in a directory made by MakePrivateDirectory.
void EmptyPrivateDirectory(const std::string& dos_path);
// Removes a directory made by MakePrivateDirectory with the files in it.
void RemovePrivateDirectory(const std::string& dos_path);
// Writes out to the disk everything written to the file system that holds
// the path: one flush for many new files before they are renamed into place.
void FlushFileSystemOf(const std::string& dos_path);
