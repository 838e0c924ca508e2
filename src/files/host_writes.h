#pragma once
#include <cstddef>
#include <cstdint>

// Writes to the host's files, for the few places that write past the slots
// (a new file written in order, a scratch file, the contact sheet).

// The DOS code of a write that failed with host_errno, or that moved
// nothing (0): a full disk, a quota or a file-size limit is 255.
std::uint8_t WriteErrorFromHost(int host_errno);

// Writes count bytes to fd from its position, again after an interrupted
// call; false with ErrorCode set when not all of them can be written.
bool WriteWholeToHost(int fd, const void* bytes, std::size_t count);
