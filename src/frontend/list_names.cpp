/*
 * Stores names as zero-terminated text in numbered file slots and reads them back one at a time,
 * with ErrorCode as the only sign of success.
 */
#include "frontend/list_names.h"

#include <cstdint>

#include "files/error_code.h"
#include "files/file_slots.h"

void WriteListName(int slot, const std::string& name) {
  const std::string bytes = name + '\0';
  SlotWrite(slot, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::string ReadListName(int slot) {
  std::string name;
  for (;;) {
    char byte = 0;
    SlotRead(slot, &byte, 1);  // the slot is buffered: one byte costs no system call
    if (ErrorCode != 0) return name;
    if (byte == '\0') return name;
    // Tested after the zero byte, so a name of exactly 4096 characters still passes.
    if (static_cast<int>(name.size()) >= kListNameLimit) {
      ErrorCode = kErrTextCut;
      return name;
    }
    name.push_back(byte);
  }
}
