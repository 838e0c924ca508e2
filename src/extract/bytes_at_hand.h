#pragma once
#include <cstdint>

#include "shell/console.h"
#include "shell/startup.h"
#include "terminal/screen_model.h"

// The decoders take the archive's bytes in stretches instead of one
// NextPixelByte per pixel. The bytes at hand are the rest of the reader's
// current group, or whole groups read ahead in one read. Only groups whose
// bytes the decoder is certain to take are read ahead, so the same groups are
// read as one by one, none beyond, and the reader ends where it would have.
//
// What the error report and the progress dots can show stays as one by one:
// a group read ahead counts its tick once its first byte is taken, and the
// ticks the hand has counted (its groups and the pixels stored from it) are
// handed on before every file operation that can fail, so the dots shown
// before an error report are the same. The decoders leave that counting to
// the hand: they only add the pixels they store. (Only a read that the medium itself refuses can show earlier,
// before pixels that one by one would have stored first: the end of the
// file is never read ahead.)
inline constexpr std::int32_t kGroupsReadAhead = 128;

struct BytesAtHand {
  const std::uint8_t* at = nullptr;   // next byte to take
  const std::uint8_t* end = nullptr;  // end of the bytes at hand
  std::uint8_t* ahead = nullptr;      // room for kGroupsReadAhead groups
  bool from_ahead = false;            // the bytes are groups read ahead
  std::int32_t ahead_counted = 0;     // groups read ahead whose tick is counted
  std::int32_t pending = 0;           // ticks counted, not yet handed on
};

// Hands on the ticks the hand has counted, as ProgressTicks does.
inline void PassTicks(BytesAtHand& hand) {
  ProgressTicks(hand.pending);
  hand.pending = 0;
}

// Starts with the reader's current group (ahead: 8 x kGroupsReadAhead bytes).
void StartBytesAtHand(BytesAtHand& hand, std::uint8_t* ahead);

// Counts the tick of every group read ahead up to the one holding last.
inline void CountGroupsThrough(BytesAtHand& hand, const std::uint8_t* last) {
  if (!hand.from_ahead) return;
  const std::int32_t started = static_cast<std::int32_t>((last - hand.ahead) / 8 + 1);
  if (started > hand.ahead_counted) {
    hand.pending += started - hand.ahead_counted;
    hand.ahead_counted = started;
  }
}

// The bytes at hand are used up and at least `certain` more will be taken:
// hands on the ticks, then reads ahead or fetches the next group
// (SectionNumber 2; a failed read ends in the error report).
void RefillBytesAtHand(BytesAtHand& hand, std::int32_t certain);

// The reader takes over again where the bytes taken end; the ticks are
// handed on.
void FinishBytesAtHand(BytesAtHand& hand);
