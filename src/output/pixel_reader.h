#pragma once
#include <cstdint>

#include "shell/termination.h"

// The sequential byte reader over the input file (slot 2). It consumes the
// file in 8-byte groups, so that single bytes never cost a file operation of
// their own; the decoders read the archive with it and the PCX row encoder
// reads the PixelFile back with it.
struct PixelReaderRecord {
  std::uint32_t StartPosition = 0;    // read position when the reader was started
  std::uint32_t FileLength = 0;       // length of the file then
  std::uint32_t WholeGroupsLeft = 0;  // 8-byte groups still before the end of the file
  std::int16_t ByteIndex = 8;         // next byte within Group; 8: a new group is due
  std::int16_t BufferIndex = 4000;    // group of the ReadBuffer to take next; 4000: from the file
  std::int16_t TailTaken = 0;         // the short final group has been delivered
  std::uint8_t Group[8] = {};
  bool operator==(const PixelReaderRecord&) const = default;
};
extern PixelReaderRecord PixelReader;

inline constexpr std::int16_t kGroupsFromFile = 4000;

// Starts the reader at the input file's current position (SectionNumber 1).
void StartPixelReader();
// Fetches the next group (SectionNumber 2): ByteIndex then points at its
// first byte to deliver (0, or later in a short final group).
void LoadPixelGroup();
// Fetches the next group and returns its first byte to deliver.
std::uint8_t NextPixelByteFromNewGroup();
// The next byte of the file (SectionNumber 2). Reading past the end of the
// file ends in the error report with ErrorCode 99. Runs once per pixel, so
// the byte of the current group is taken inline.
inline std::uint8_t NextPixelByte() {
  Ending.SectionNumber = kSectionFetching;
  if (PixelReader.ByteIndex >= 8) return NextPixelByteFromNewGroup();
  return PixelReader.Group[PixelReader.ByteIndex++];
}
// Copies the next count bytes into bytes, exactly as count calls of
// NextPixelByte would give them, with the same groups fetched and counted;
// whole groups go across in one piece, so a row costs one read, not one per
// group.
void TakePixelBytes(std::uint8_t* bytes, std::int32_t count);
// When the current group is used up and the groups come from the file, reads
// up to max_groups whole groups of it in one read into bytes (SectionNumber
// 2) and returns how many; 0 when the next group must come through
// LoadPixelGroup (the read-ahead, or the short final group). Counts no ticks:
// the caller counts one for each group as it starts on it, where the reader
// would have read it.
std::int32_t ReadWholePixelGroups(std::uint8_t* bytes, std::int32_t max_groups);
// The groups are taken from the ReadBuffer's read-ahead first (after
// PreloadPixelFile), then from the file.
void TakeGroupsFromReadBuffer();
// Groups come from the file only.
void TakeGroupsFromFile();
// The file position of the next byte the reader would deliver: where the
// bytes taken since StartPixelReader end.
std::uint32_t PixelReaderNextPosition();

void ResetPixelReader();
