/*
 * Turns a scan code into a new list index, computed as int so a step cannot overflow before the
 * clamping.
 */
#include "shell/list_selection.h"

#include "terminal/key_event.h"

std::int16_t MoveListSelection(int code, std::int16_t index, std::int16_t last_index) {
  int moved = index;
  switch (code) {
    case kScanHome: moved = 0; break;
    case kScanEnd: moved = last_index; break;
    case kScanDown: moved = moved + 1; break;
    case kScanUp: moved = moved - 1; break;
    default: break;
  }
  if (moved > last_index) moved = last_index;
  // Comes last so that an empty list (last_index -1) gives 0.
  if (moved < 0) moved = 0;
  return static_cast<std::int16_t>(moved);
}
