#pragma once
#include <string>

// The private directory of a packing run under the system's temporary
// directory ($TMPDIR/nevrath-pack-XXXXXX): it holds a copy of each archive
// and the conversion made of it, so it follows the work directory's rules
// (files/run_directories.h): mode 0700, a lock while the run lives, and
// removed by the next packing run once the run that made it is dead. Each
// routine sets ErrorCode.

// Makes the directory (sweeping those of dead runs beside it first) and
// returns its DOS path, or "" when none can be made.
std::string MakePrivateDirectory();
// Where private directories are made: $TMPDIR when it is an absolute
// path, else /tmp.
std::string PrivateDirectoryParent();
// Deletes the files the directory holds, keeping its lock and the work
// directory of the conversions made in it.
void EmptyPrivateDirectory();
// Removes the directory with everything in it.
void RemovePrivateDirectory();
