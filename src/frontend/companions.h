#pragma once
#include <string>

// The list of companion names ("f1.tmp") that CollectCompanions writes and
// the art list reads back, in slot 1.
inline constexpr int kCompanionSlot = 1;

// Host-mode companion files: a ".dif" file whose archive lies in a sibling
// folder ..\DISK1, ..\DISK2 or ..\DISK3.
void CollectCompanions();
// "..\DISKk\" + base + ".tlb" for the first folder holding that archive, or
// the DISK3 path when none does.
std::string FindCompanionArchive(const std::string& dif_name);
