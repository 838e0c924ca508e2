#pragma once
#include <cstdint>

// What a slot's buffer held of a file when the slot closed: the buffer stays
// with the file while no other file needs it, so the file's next open finds
// those bytes without reading them again. Only bytes the file on disk holds
// too are kept (everything was written out at the close).
struct KeptBuffer {
  int index = -1;            // which of the slots' buffers
  std::uint64_t holder = 0;  // the buffer's holder mark at the close
  std::uint64_t start = 0;   // the bytes [start, start + length) of the file
  std::uint32_t length = 0;
  std::uint32_t next_fill = 0;
};
