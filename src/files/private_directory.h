#pragma once
#include <string>

// The private directory of a run under the system's temporary directory
// ($TMPDIR/nevrath-PURPOSE-XXXXXX): a packing run's holds a copy of each
// archive and the conversion made of it, --show's and the contact sheet's
// the pages they compose. It follows the work directory's rules
// (files/run_directories.h): mode 0700, a lock while the run lives, and
// removed by the next run of its purpose once the run that made it is dead.
// A run has one at a time. Each routine sets ErrorCode.

// Makes the directory (sweeping those of dead runs of the purpose beside it
// first) and returns its DOS path, or "" when none can be made.
std::string MakePrivateDirectory(const char* purpose);
// Where private directories are made: $TMPDIR when it is an absolute
// path, else /tmp.
std::string PrivateDirectoryParent();
// Deletes the files the directory holds, keeping its lock and the work
// directory of the conversions made in it.
void EmptyPrivateDirectory();
// Removes the directory with everything in it.
void RemovePrivateDirectory();
