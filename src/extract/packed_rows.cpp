#include "extract/packed_rows.h"

#include "extract/bytes_at_hand.h"
#include "extract/image_decoders.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "shell/termination.h"

// The packed format completes each row (all four of its planes) before the
// next one begins, so a row is gathered in the ReadBuffer and goes into the
// PixelFile in one write: the same bytes at the same positions, without a
// file operation per pixel. Memory stays one row at most, whatever the height.
// Runs run on from one plane to the next and from one row to the next; a run
// that goes past the last pixel is completed into rows that are never written.

namespace {

// Bytes the stream is certain still to hold while remaining pixels are to
// come: every code takes at least 2 bytes (itself and one more) and gives at
// most 129 pixels.
inline std::int32_t BytesCertain(std::int32_t remaining) {
  return remaining > 0 ? 2 * ((remaining + 128) / 129) : 0;
}

// What a code byte stands for, looked up rather than branched on (the kinds
// alternate at random in drawn art): its pixels, and which of the bytes after
// it the n-th pixel takes (n & byte_mask).
struct PackedCode {
  std::uint8_t pixels;
  std::uint8_t byte_mask;
};
struct PackedCodeTable {
  PackedCode codes[256];
};
constexpr PackedCodeTable MakePackedCodes() {
  PackedCodeTable table{};
  for (int code = 0; code < 256; ++code) {
    const bool literal = code < 128;
    table.codes[code].pixels = static_cast<std::uint8_t>(literal ? code + 1 : 257 - code);
    table.codes[code].byte_mask = literal ? 7 : 0;
  }
  return table;
}
constexpr PackedCodeTable kPackedCodes = MakePackedCodes();

struct PackedRowsState {
  std::uint32_t width = 0;
  std::uint32_t size = 0;
  std::uint8_t* row = nullptr;
  std::uint32_t row_start = 0;  // PixelFile position of the row being gathered
  std::uint32_t plane = 0;
  std::uint8_t* to = nullptr;   // where the next pixel of the plane goes
  std::int32_t plane_left = 0;  // pixels of the plane still to come
  BytesAtHand hand;
};

// After the last pixel of a plane: the next plane, or the finished row.
void NextPlane(PackedRowsState& state) {
  if (++state.plane == 4) {
    if (state.hand.at != state.hand.ahead) CountGroupsThrough(state.hand, state.hand.at - 1);
    PassTicks(state.hand);
    if (state.row_start < state.size) {
      Ending.SectionNumber = kSectionStoring;
      SlotSeek(kOutputSlot, state.row_start);
      if (ErrorCode != 0) ReportErrorAndAbort();
      SlotWrite(kOutputSlot, state.row, static_cast<std::int32_t>(state.width));
      if (ErrorCode != 0) ReportErrorAndAbort();
    }
    state.row_start += state.width;
    state.plane = 0;
  }
  state.to = state.row + state.plane;
  state.plane_left = static_cast<std::int32_t>(state.width / 4);
}

}  // namespace

void DecodePackedRows() {
  ReadBuffer.Preloaded = 0;
  std::uint8_t ahead[8 * kGroupsReadAhead];
  PackedRowsState state;
  state.width = static_cast<std::uint32_t>(PixelCursor.Width);
  state.size = PixelCursor.ImageSize;
  state.row = ReadBuffer.Bytes;
  state.to = state.row;
  state.plane_left = static_cast<std::int32_t>(state.width / 4);
  StartBytesAtHand(state.hand, ahead);

  // The loop's own copies of the hand and its count of pixels stored: the
  // stores into the row may alias anything whose address is out of sight,
  // the state record included. They go back to the hand wherever it works.
  const std::uint8_t* at = state.hand.at;
  const std::uint8_t* end = state.hand.end;
  std::uint8_t* to = state.to;
  std::int32_t plane_left = state.plane_left;
  std::int32_t pending = 0;
  std::int32_t remaining = PixelCursor.Remaining;
  auto refill = [&](std::int32_t certain) {
    state.hand.at = at;
    state.hand.pending = pending;
    RefillBytesAtHand(state.hand, certain);
    at = state.hand.at;
    end = state.hand.end;
    pending = state.hand.pending;
  };
  auto next_plane = [&] {
    state.hand.at = at;
    state.hand.pending = pending;
    NextPlane(state);
    to = state.to;
    plane_left = state.plane_left;
    pending = state.hand.pending;
  };

  while (remaining > 0) {
    if (at == end) refill(BytesCertain(remaining));
    const std::uint8_t code = *at++;
    const PackedCode kind = kPackedCodes.codes[code];
    std::int32_t count = kind.pixels;
    remaining -= count;
    // Most runs are short: a run of up to 8 pixels that stays in its plane,
    // with its bytes at hand, is stored without a branch on its kind. Eight
    // pixels are always stored; those past the run are garbage that the
    // next runs of the plane overwrite before the row is written, or lie
    // past the row's end (the ReadBuffer has room).
    if (count <= 8 && count <= plane_left && end - at >= 8) {
      const std::uint32_t mask = kind.byte_mask;
      for (std::uint32_t n = 0; n < 8; ++n) to[4 * n] = at[n & mask];
      to += 4 * count;
      // Worked out rather than looked up: the next code's address waits on it.
      at += code < 128 ? code + 1 : 1;
      pending += count;
      plane_left -= count;
      if (plane_left == 0) next_plane();
      continue;
    }
    if (code < 128) {
      while (count > 0) {
        if (at == end) refill(count + BytesCertain(remaining));
        std::int32_t take = static_cast<std::int32_t>(end - at);
        if (take > plane_left) take = plane_left;
        if (take > count) take = count;
        for (std::int32_t n = 0; n < take; ++n) to[4 * n] = at[n];
        to += 4 * take;
        at += take;
        count -= take;
        pending += take;
        plane_left -= take;
        if (plane_left == 0) next_plane();
      }
    } else {
      if (at == end) refill(1 + BytesCertain(remaining));
      const std::uint8_t value = *at++;
      while (count > 0) {
        const std::int32_t take = plane_left < count ? plane_left : count;
        for (std::int32_t n = 0; n < take; ++n) to[4 * n] = value;
        to += 4 * take;
        count -= take;
        pending += take;
        plane_left -= take;
        if (plane_left == 0) next_plane();
      }
    }
  }
  state.hand.at = at;
  state.hand.pending = pending;
  FinishBytesAtHand(state.hand);
  PixelCursor.Remaining = remaining;
  Ending.SectionNumber = kSectionStoring;
}
