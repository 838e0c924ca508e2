/*
 * Delivers the input file byte by byte or in bulk, while fetching it in groups of 8.
 * StartPixelReader measures what lies between the current position and the end; after that each
 * fetch tries the read-ahead buffer first and falls back to the file. Both sources keep the same
 * count of whole groups left, so the reader can change from one to the other in mid-stream. A
 * short last group sits at the end of Group, so that a ByteIndex of 8 means "used up" for it as
 * well.
 */
#include "output/pixel_reader.h"

#include <cstring>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/termination.h"

PixelReaderRecord PixelReader;

namespace {

// The bytes after the last whole group (fewer than 8), delivered once.
std::uint32_t TailLength() {
  // The lengths are unsigned, so a start at or past the end must not reach the subtraction. From
  // 100 in a file of 1127 bytes, 1027 remain: 128 whole groups and a tail of 3.
  if (PixelReader.FileLength <= PixelReader.StartPosition) return 0;
  return (PixelReader.FileLength - PixelReader.StartPosition) % 8;
}

[[noreturn]] void EndOfFile() {
  SlotEndOfFile(kInputSlot);
  ReportErrorAndAbort();
}

// False sends the caller to the file.
bool GroupFromReadBuffer() {
  if (PixelReader.BufferIndex >= kGroupsFromFile) return false;
  const std::int32_t at = std::int32_t{PixelReader.BufferIndex} * 8;
  const std::int32_t available = ReadBuffer.Preloaded - at;
  if (available <= 0) {
    // The read-ahead is used up; from here on groups come from the file until
    // TakeGroupsFromReadBuffer is called.
    PixelReader.BufferIndex = kGroupsFromFile;
    return false;
  }
  if (available >= 8) {
    std::memcpy(PixelReader.Group, ReadBuffer.Bytes + at, 8);
    PixelReader.ByteIndex = 0;
    // Counted here too, so that GroupFromFile later knows how many whole groups remain; the test
    // keeps the unsigned count from wrapping below 0.
    if (PixelReader.WholeGroupsLeft > 0) --PixelReader.WholeGroupsLeft;
  } else {
    // The short final group of a file that the read-ahead holds whole.
    if (PixelReader.WholeGroupsLeft > 0 || PixelReader.TailTaken) EndOfFile();
    // With 3 bytes available they go to Group[5] to Group[7] and ByteIndex starts at 5.
    std::memcpy(PixelReader.Group + (8 - available), ReadBuffer.Bytes + at,
                static_cast<std::size_t>(available));
    PixelReader.ByteIndex = static_cast<std::int16_t>(8 - available);
    PixelReader.TailTaken = 1;
  }
  ++PixelReader.BufferIndex;
  return true;
}

void GroupFromFile() {
  if (PixelReader.WholeGroupsLeft > 0) {
    SlotRead(kInputSlot, PixelReader.Group, 8);
    CheckErrorAndTick();
    --PixelReader.WholeGroupsLeft;
    PixelReader.ByteIndex = 0;
    return;
  }
  const std::uint32_t tail = TailLength();
  // A second request after the tail, or one with no tail at all, is a read past the end.
  if (tail == 0 || PixelReader.TailTaken) EndOfFile();
  // The final 8 bytes of the file, entered after the bytes already given.
  if (PixelReader.FileLength >= 8) {
    // For 1127 bytes with a tail of 3, this reads bytes 1119 to 1126 and starts at index 5, so
    // 1124 is the next byte delivered.
    SlotSeek(kInputSlot, PixelReader.FileLength - 8);
    CheckError();
    SlotRead(kInputSlot, PixelReader.Group, 8);
  } else {
    // Too short a file to step back 8 bytes: just the tail is read, placed against the end of
    // Group.
    SlotRead(kInputSlot, PixelReader.Group + (8 - tail), static_cast<std::int32_t>(tail));
  }
  CheckErrorAndTick();
  PixelReader.ByteIndex = static_cast<std::int16_t>(8 - tail);
  PixelReader.TailTaken = 1;
}

}  // namespace

// BufferIndex is left alone, so the choice between read-ahead and file survives a start.
void StartPixelReader() {
  Ending.SectionNumber = kSectionStartReader;
  PixelReader.StartPosition = SlotPosition(kInputSlot);
  CheckError();
  PixelReader.FileLength = SlotSize(kInputSlot);
  CheckError();
  PixelReader.WholeGroupsLeft = PixelReader.FileLength > PixelReader.StartPosition
                                    ? (PixelReader.FileLength - PixelReader.StartPosition) / 8
                                    : 0;
  // Marks Group as used up, so the first byte asked for fetches a group.
  PixelReader.ByteIndex = 8;
  PixelReader.TailTaken = 0;
}

void LoadPixelGroup() {
  Ending.SectionNumber = kSectionFetching;
  if (!GroupFromReadBuffer()) GroupFromFile();
}

std::uint8_t NextPixelByteFromNewGroup() {
  LoadPixelGroup();
  return PixelReader.Group[PixelReader.ByteIndex++];
}

void TakePixelBytes(std::uint8_t* bytes, std::int32_t count) {
  if (count <= 0) return;
  Ending.SectionNumber = kSectionFetching;
  // The rest of the current group.
  std::int32_t index = PixelReader.ByteIndex;
  if (index < 8) {
    // With ByteIndex 5 and a count of 10, 3 bytes come from Group and 7 remain. Afterwards either
    // count is 0 or ByteIndex is 8, as the bulk copies below require: they bypass Group and would
    // otherwise overtake its bytes.
    const std::int32_t take = count < 8 - index ? count : 8 - index;
    std::memcpy(bytes, PixelReader.Group + index, static_cast<std::size_t>(take));
    PixelReader.ByteIndex = static_cast<std::int16_t>(index + take);
    bytes += take;
    count -= take;
  }
  // Whole groups: from the read-ahead as GroupFromReadBuffer takes them, then
  // from the file in one read, each counted as its own group read would be.
  while (count >= 8) {
    const std::int32_t wanted = count / 8;
    std::int32_t groups = 0;
    if (PixelReader.BufferIndex < kGroupsFromFile) {
      const std::int32_t at = std::int32_t{PixelReader.BufferIndex} * 8;
      const std::int32_t available = ReadBuffer.Preloaded - at;
      if (available <= 0) {
        PixelReader.BufferIndex = kGroupsFromFile;
        // The next turn of the loop takes the file branch.
        continue;
      }
      groups = available / 8 < wanted ? available / 8 : wanted;
      if (groups == 0) break;  // the short final group of the read-ahead
      std::memcpy(bytes, ReadBuffer.Bytes + at, static_cast<std::size_t>(groups) * 8);
      PixelReader.BufferIndex = static_cast<std::int16_t>(PixelReader.BufferIndex + groups);
      // Lowers the count as single fetches would, stopping at 0 instead of wrapping.
      const std::uint32_t whole = PixelReader.WholeGroupsLeft;
      PixelReader.WholeGroupsLeft =
          whole > static_cast<std::uint32_t>(groups) ? whole - static_cast<std::uint32_t>(groups) : 0;
    } else {
      groups = ReadWholePixelGroups(bytes, wanted);
      // Also 0 when nothing is left; the byte loop below then runs into the end-of-file error.
      if (groups == 0) break;  // the short final group of the file
      ProgressTicks(groups);
    }
    bytes += std::size_t{8} * static_cast<std::size_t>(groups);
    count -= 8 * groups;
  }
  // Single bytes of the next group, or the final group's.
  while (count > 0) {
    *bytes++ = NextPixelByte();
    --count;
  }
}

std::int32_t ReadWholePixelGroups(std::uint8_t* bytes, std::int32_t max_groups) {
  // Bytes still waiting in Group or in the read-ahead come earlier in the file and must be
  // delivered first.
  if (PixelReader.ByteIndex < 8 || PixelReader.BufferIndex < kGroupsFromFile) return 0;
  const std::uint32_t whole = PixelReader.WholeGroupsLeft;
  if (max_groups <= 0 || whole == 0) return 0;
  // Limited to whole groups, so the tail is left for GroupFromFile.
  const std::int32_t groups =
      whole < static_cast<std::uint32_t>(max_groups) ? static_cast<std::int32_t>(whole) : max_groups;
  Ending.SectionNumber = kSectionFetching;
  SlotRead(kInputSlot, bytes, 8 * groups);
  CheckError();
  PixelReader.WholeGroupsLeft = whole - static_cast<std::uint32_t>(groups);
  return groups;
}

// ByteIndex is unchanged: bytes still in Group are delivered before the read-ahead's first group.
void TakeGroupsFromReadBuffer() { PixelReader.BufferIndex = 0; }

void TakeGroupsFromFile() { PixelReader.BufferIndex = kGroupsFromFile; }

// Worked out from the counts, as the slot's own position runs ahead while a group is partly
// delivered. Started at 100, with three groups taken and ByteIndex 5, the next byte is at 100 + 24
// - 3 = 121.
std::uint32_t PixelReaderNextPosition() {
  const std::uint32_t unread = 8u - static_cast<std::uint32_t>(PixelReader.ByteIndex);
  // The tail ends exactly at the file's end, so its position is counted back from there: length
  // 1127 and ByteIndex 6 give 1125.
  if (PixelReader.TailTaken != 0) return PixelReader.FileLength - unread;
  const std::uint32_t whole = PixelReader.FileLength > PixelReader.StartPosition
                                  ? (PixelReader.FileLength - PixelReader.StartPosition) / 8
                                  : 0;
  const std::uint32_t taken = whole - PixelReader.WholeGroupsLeft;
  if (taken == 0) return PixelReader.StartPosition;
  return PixelReader.StartPosition + 8u * taken - unread;
}

void ResetPixelReader() { PixelReader = PixelReaderRecord{}; }
