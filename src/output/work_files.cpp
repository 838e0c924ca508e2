/*
 * Creates, fills, copies and renames the two image work files through the input and output slots.
 * A page is built by creating a canvas, blitting the PixelFile into it and promoting the canvas to
 * be the next PixelFile. Creating a canvas, preloading and extending all overwrite the shared
 * ReadBuffer, so bytes read ahead do not survive them.
 */
#include "output/work_files.h"

#include <algorithm>
#include <cstring>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "output/composition_observer.h"
#include "output/read_buffer.h"
#include "shell/console.h"
#include "shell/termination.h"

namespace {

void WriteChecked(const void* bytes, std::int32_t count) {
  SlotWrite(kOutputSlot, bytes, count);
  CheckErrorAndTick();
}

// Writes pieces of piece_size bytes of value, each counting one unit of
// work, exactly as one WriteChecked a piece would. Pieces that the output
// slot's buffer takes whole go in one write, which cannot fail, with their
// ticks counted at once; a piece that does not fit is written alone, so it
// fails where it would have.
void WriteFilled(std::uint8_t value, std::int32_t pieces, std::int32_t piece_size) {
  static std::uint8_t block[4000];
  const std::int32_t block_pieces = static_cast<std::int32_t>(sizeof block) / piece_size;
  std::memset(block, value, static_cast<std::size_t>(std::min(pieces, block_pieces) * piece_size));
  while (pieces > 0) {
    // With room for 100 bytes and pieces of 80, fit is 1 and the piece is written alone. Room for
    // 400 and enough pieces left give fit 5: one write, five ticks.
    const std::int32_t fit = std::min({pieces, block_pieces, SlotWriteRoom(kOutputSlot) / piece_size});
    if (fit <= 1) {
      WriteChecked(block, piece_size);
      --pieces;
      continue;
    }
    SlotWrite(kOutputSlot, block, fit * piece_size);
    CheckError();
    ProgressTicks(fit);
    pieces -= fit;
  }
}

}  // namespace

void CreateWorkFile(const char* name) {
  SlotCreateWorkFile(kOutputSlot, name);
  CheckError();
}

void OpenPixelFile() {
  SlotOpenWorkFile(kInputSlot, kF1Tmp, SlotMode::ReadWrite);
  CheckError();
}

void OpenCanvasFile() {
  SlotOpenWorkFile(kOutputSlot, kF2Tmp, SlotMode::ReadWrite);
  CheckError();
}

void CreateBlankCanvas(std::int32_t byte_count) {
  if (CompositionObserver.CanvasBegun != nullptr) CompositionObserver.CanvasBegun();
  // A canvas of 40000 bytes gets 32000 in the first write, for one tick, then 8000 from
  // AppendBytes as 1000 groups of 8, for one tick each.
  const std::int32_t first = std::min(byte_count, kReadBufferSize);
  SlotCreateWorkFile(kOutputSlot, kF2Tmp);
  CheckError();
  if (first > 0) {
    std::memset(ReadBuffer.Bytes, 0, static_cast<std::size_t>(first));
    WriteChecked(ReadBuffer.Bytes, first);
  }
  SlotClose(kOutputSlot);
  CheckError();
  OpenCanvasFile();
  SlotSeekEnd(kOutputSlot);
  CheckError();
  AppendBytes(byte_count - first, false);
}

void AppendBytes(std::int32_t count, bool copy_from_input) {
  if (count <= 0) return;
  std::uint8_t piece[8];
  // The odd bytes go first: 13 bytes are 5 singles, then one group of 8. When copying, a single
  // counts one tick and a group two, for its read and its write.
  const std::int32_t singles = count % 8;
  const std::int32_t groups = count / 8;
  if (!copy_from_input) {
    WriteFilled(0, singles, 1);
    WriteFilled(0, groups, 8);
    return;
  }
  for (std::int32_t n = 0; n < singles; ++n) {
    SlotRead(kInputSlot, piece, 1);
    CheckError();
    WriteChecked(piece, 1);
  }
  for (std::int32_t n = 0; n < groups; ++n) {
    SlotRead(kInputSlot, piece, 8);
    CheckErrorAndTick();
    WriteChecked(piece, 8);
  }
}

void FillTransparent(std::int32_t byte_count) {
  if (byte_count <= 0) return;
  // 200 bytes become two pieces of 80 and one of 40, so three ticks.
  WriteFilled(255, byte_count / 80, 80);
  if (byte_count % 80 != 0) WriteFilled(255, 1, byte_count % 80);
}

void PreloadPixelFile() {
  const std::uint32_t size = SlotSize(kInputSlot);
  CheckError();
  const std::int32_t count =
      static_cast<std::int32_t>(std::min<std::uint32_t>(size, kReadBufferSize));
  // Zeroed before the read, so a failed read leaves no count standing for bytes that never
  // arrived.
  ReadBuffer.Preloaded = 0;
  if (count > 0) {
    SlotRead(kInputSlot, ReadBuffer.Bytes, count);
    CheckError();
  }
  ReadBuffer.Preloaded = count;
}

void BlitImage(std::uint32_t offset, std::uint32_t stride, std::int32_t width,
               std::int32_t height) {
  Ending.SectionNumber = kSectionBlit;
  OpenPixelFile();
  const std::int32_t half = width % 8;
  const std::int32_t groups = width / 8;
  std::int32_t ahead = 0;  // next read-ahead byte
  // Read-ahead serves just the widths divisible by 8, where rows are whole groups. At width 320 a
  // full buffer supplies the first 100 rows, and later reads go on from where the preload left the
  // file.
  if (half == 0) PreloadPixelFile();
  const std::int32_t preloaded = half == 0 ? ReadBuffer.Preloaded : 0;
  std::uint8_t piece[8];
  for (std::int32_t row = 0; row < height; ++row) {
    // Only the output is seeked: the PixelFile's rows lie end to end and are read straight
    // through.
    SlotSeek(kOutputSlot, offset);
    CheckError();
    if (half != 0) {
      SlotRead(kInputSlot, piece, half);
      CheckError();
      WriteChecked(piece, half);
    }
    for (std::int32_t n = 0; n < groups; ++n) {
      if (ahead + 8 <= preloaded) {
        WriteChecked(ReadBuffer.Bytes + ahead, 8);
        ahead += 8;
      } else {
        SlotRead(kInputSlot, piece, 8);
        CheckErrorAndTick();
        WriteChecked(piece, 8);
      }
    }
    offset += stride;
  }
  SlotClose(kInputSlot);
  CheckError();
  SlotClose(kOutputSlot);
  CheckError();
}

void PromoteCanvas() {
  // The old PixelFile goes first to free its name for the rename.
  WorkFileDelete(kF1Tmp);
  WorkFileRename(kF2Tmp, kF1Tmp);
  CheckError();
  if (CompositionObserver.CanvasPromoted != nullptr) CompositionObserver.CanvasPromoted();
}

void DemotePixelFile() {
  WorkFileDelete(kF2Tmp);
  WorkFileRename(kF1Tmp, kF2Tmp);
  CheckError();
}

void ExtendPixelFile(std::uint32_t byte_count) {
  SlotOpenWorkFile(kOutputSlot, kF1Tmp, SlotMode::ReadWrite);
  CheckError();
  const std::uint32_t size = SlotSize(kOutputSlot);
  CheckError();
  if (size < byte_count) {
    SlotSeekEnd(kOutputSlot);
    CheckError();
    // A gap of 70000 bytes is written as 32000, 32000 and 6000. A file already long enough is left
    // as it is, never shortened.
    std::uint32_t missing = byte_count - size;
    // Large gaps are written in ReadBuffer-sized zero pieces.
    std::memset(ReadBuffer.Bytes, 0, kReadBufferSize);
    while (missing > 0) {
      const std::int32_t piece =
          static_cast<std::int32_t>(std::min<std::uint32_t>(missing, kReadBufferSize));
      WriteChecked(ReadBuffer.Bytes, piece);
      missing -= static_cast<std::uint32_t>(piece);
    }
  }
  SlotClose(kOutputSlot);
  CheckError();
}

void CloseSlotQuietly(int slot) {
  if (SlotModeOf(slot) != SlotMode::Closed) SlotClose(slot);
  // Cleared even when the slot was already closed, so an error pending from earlier is dropped
  // too.
  ErrorCode = 0;
}

void CloseInputAndOutputQuietly() {
  CloseSlotQuietly(kInputSlot);
  CloseSlotQuietly(kOutputSlot);
}
