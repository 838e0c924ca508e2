/*
 * Tries the sibling folders in order and returns a path even when none matches, so callers must
 * test ErrorCode.
 */
#include "extract/companion_archive.h"

#include <cstdint>

#include "files/dir_search.h"
#include "files/error_code.h"
#include "shell/console.h"
#include "shell/termination.h"

std::string FindCompanionArchive(const std::string& dif_name) {
  Ending.SectionNumber = kSectionFindCompanion;
  // Drops the four-character extension; a shorter name gives an empty base instead of a wrapped
  // length.
  const std::string base = dif_name.substr(0, dif_name.size() >= 4 ? dif_name.size() - 4 : 0);
  std::string path;
  for (std::int16_t disk = 1; disk <= 3; ++disk) {
    path = "..\\DISK" + NumberText(disk) + "\\" + base + ".tlb";
    DirSearch search;
    FindFirst(search, path, 0);
    if (ErrorCode == 0) break;
  }
  return path;
}
