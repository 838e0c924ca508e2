#pragma once
#include <string>

// The list of companion names ("f1.tmp") that CollectCompanions writes and
// the art list reads back, in slot 1.
inline constexpr int kCompanionSlot = 1;

// Host mode: lists in the companion list every ".dif" file of the current
// directory whose archive a sibling disk folder holds.
void CollectCompanions();
