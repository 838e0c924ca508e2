#include "extract/bytes_at_hand.h"

#include "output/pixel_reader.h"

namespace {

// Counts the groups read ahead whose bytes have been taken.
void CountTakenGroups(BytesAtHand& hand) {
  if (hand.from_ahead && hand.at != hand.ahead) CountGroupsThrough(hand, hand.at - 1);
}

}  // namespace

void StartBytesAtHand(BytesAtHand& hand, std::uint8_t* ahead) {
  hand.ahead = ahead;
  hand.from_ahead = false;
  hand.ahead_counted = 0;
  hand.end = PixelReader.Group + 8;
  hand.at = PixelReader.ByteIndex >= 8 ? hand.end : PixelReader.Group + PixelReader.ByteIndex;
}

void RefillBytesAtHand(BytesAtHand& hand, std::int32_t certain) {
  CountTakenGroups(hand);
  hand.from_ahead = false;
  PixelReader.ByteIndex = 8;
  PassTicks(hand);
  const std::int32_t wanted = certain / 8 < kGroupsReadAhead ? certain / 8 : kGroupsReadAhead;
  const std::int32_t groups = ReadWholePixelGroups(hand.ahead, wanted);
  if (groups > 0) {
    hand.at = hand.ahead;
    hand.end = hand.ahead + 8 * groups;
    hand.from_ahead = true;
    hand.ahead_counted = 0;
  } else {
    LoadPixelGroup();
    hand.at = PixelReader.Group + PixelReader.ByteIndex;
    hand.end = PixelReader.Group + 8;
  }
}

void FinishBytesAtHand(BytesAtHand& hand) {
  CountTakenGroups(hand);
  // Groups read ahead lie within the bytes certain to be taken, so by the end
  // all of them are; the reader's own group keeps its place.
  PixelReader.ByteIndex =
      hand.from_ahead ? 8 : static_cast<std::int16_t>(hand.at - PixelReader.Group);
  PassTicks(hand);
}
