#pragma once
#include <string>

// Host-mode companion files: a ".dif" file whose archive lies in a sibling
// folder ..\DISK1, ..\DISK2 or ..\DISK3. Returns "..\DISKk\" + base + ".tlb"
// for the first folder holding that archive (ErrorCode 0), or the DISK3 path
// when none does (ErrorCode of the failed search).
std::string FindCompanionArchive(const std::string& dif_name);
