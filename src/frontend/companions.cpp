#include "frontend/companions.h"

#include <cstdint>

#include "extract/companion_archive.h"
#include "files/dir_search.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "frontend/list_names.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {


constexpr int kDifNameSlot = 2;  // DifNameList "big.tmp"

}  // namespace

void CollectCompanions() {
  Ending.SectionNumber = kSectionCollectCompanions;
  DirSearch search;
  std::string name = FindFirst(search, "*.dif", 0);
  if (ErrorCode != 0) return;

  // The .dif names go to a work file first, so the disk folders can be
  // searched while memory stays flat whatever the directory holds.
  SlotCreateWorkFile(kDifNameSlot, kBigTmp);
  CheckError();
  while (ErrorCode == 0) {
    WriteListName(kDifNameSlot, name);
    CheckError();
    name = FindNext(search);
  }
  SlotClose(kDifNameSlot);
  SlotOpenWorkFile(kDifNameSlot, kBigTmp, SlotMode::ReadWrite);
  CheckError();

  SlotCreateWorkFile(kCompanionSlot, kF1Tmp);
  CheckError();
  SlotClose(kCompanionSlot);
  SlotOpenWorkFile(kCompanionSlot, kF1Tmp, SlotMode::ReadWrite);
  CheckError();

  for (;;) {
    const std::string dif_name = ReadListName(kDifNameSlot);
    if (ErrorCode != 0) break;
    FindCompanionArchive(dif_name);
    if (ErrorCode == 0) {
      ++Frontend.CompanionCount;
      WriteListName(kCompanionSlot, dif_name);  // unchecked: a short list only offers fewer names
    }
  }
  SlotClose(kDifNameSlot);
  SlotClose(kCompanionSlot);
}
