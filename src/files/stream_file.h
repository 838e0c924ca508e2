#pragma once
#include <cstddef>
#include <string>

// One new file written front to back in a single pass (the contact sheet),
// beside the slots of the conversion, which stay free for its work. It is
// written under a hidden name of this process beside where it goes (made
// new, never through a link) and put in place by one rename when whole, so
// the file there is always either the old one or the whole new one. Every
// routine sets ErrorCode.

void StreamFileCreate(const std::string& dos_path);
// Buffered; a failed write (a full disk: 255) keeps its code for every later
// call until the file is finished or dropped.
void StreamFileWrite(const void* bytes, std::size_t count);
// Writes out the rest and renames the file into place (an existing file the
// user may not write: 5, and it is left as it is).
void StreamFileFinish();
// Removes the file under its hidden name (no ErrorCode change); nothing when
// none is open.
void StreamFileDrop();
