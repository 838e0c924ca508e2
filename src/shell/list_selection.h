#pragma once
#include <cstdint>

// Home, End, Down and Up on a list index, clamped to 0 .. last_index. Any
// other code only clamps. Shared by the art file picker and the directory
// list of the Change Directory dialog.
std::int16_t MoveListSelection(int code, std::int16_t index, std::int16_t last_index);
