#include "frontend/companions.h"

#include <cstdint>

#include "frontend/frontend_state.h"
#include "frontend/list_names.h"
#include "platform/dir_search.h"
#include "platform/error_code.h"
#include "platform/file_slots.h"
#include "shell/console.h"
#include "shell/termination.h"

namespace {

constexpr std::int16_t kSectionFindCompanion = 5;
constexpr std::int16_t kSectionCollectCompanions = 14;

constexpr int kDifNameSlot = 2;  // DifNameList "big.tmp"

}  // namespace

std::string FindCompanionArchive(const std::string& dif_name) {
  Ending.SectionNumber = kSectionFindCompanion;
  const std::string base = dif_name.substr(0, dif_name.size() >= 4 ? dif_name.size() - 4 : 0);
  std::string path;
  for (std::int16_t disk = 1; disk <= 3; ++disk) {
    path = "..\\DISK" + NumberText(disk) + "\\" + base + ".tlb";
    DirSearch search;
    FindFirst(search, path, 0);
    if (ErrorCode == 0) {
      if (Frontend.RecordCompanions) {
        ++Frontend.CompanionCount;
        WriteListName(kCompanionSlot, dif_name);  // unchecked: a short list only offers fewer names
      }
      break;
    }
  }
  return path;
}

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
  SlotOpen(kDifNameSlot, kBigTmp, SlotMode::ReadWrite);
  CheckError();

  SlotCreateWorkFile(kCompanionSlot, kF1Tmp);
  CheckError();
  SlotClose(kCompanionSlot);
  SlotOpen(kCompanionSlot, kF1Tmp, SlotMode::ReadWrite);
  CheckError();

  Frontend.RecordCompanions = true;
  for (;;) {
    const std::string dif_name = ReadListName(kDifNameSlot);
    if (ErrorCode != 0) break;
    FindCompanionArchive(dif_name);
  }
  Frontend.RecordCompanions = false;
  SlotClose(kDifNameSlot);
  SlotClose(kCompanionSlot);
}
