#pragma once
#include <cstdint>

// Status of the last file or directory operation: 0 for success, otherwise a
// DOS-numbered code. Every file-system routine of the platform layer sets it
// to 0 when it starts and to a code when it fails.
extern std::uint8_t ErrorCode;

enum : std::uint8_t {
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpenFiles = 4,
  kErrAccessDenied = 5,
  kErrNotEnoughMemory = 8,
  kErrInvalidDrive = 15,
  kErrNoMoreFiles = 18,
  kErrGeneralFailure = 31,
  kErrSlotNotOpen = 95,
  kErrTextCut = 96,
  kErrNotOpenForWriting = 97,
  kErrNotOpenForReading = 98,
  kErrEndOfFile = 99,
  kErrSlotInUse = 254,
  kErrShortWrite = 255,
};
