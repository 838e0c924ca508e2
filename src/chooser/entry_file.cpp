#include "chooser/entry_file.h"

#include <cstdint>
#include <cstring>

#include "chooser/dialog_state.h"
#include "chooser/directory_listing.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "shell/settings.h"
#include "shell/termination.h"

namespace {

std::uint32_t SlotOffset(int k) { return static_cast<std::uint32_t>(k) * kEntrySlotSize; }

// Writes a whole slot, the name padded with zero bytes, so the file never
// has a gap behind a seek. Leaves ErrorCode for the caller.
void WriteEntry(int k, const std::string& name) {
  char slot[kEntrySlotSize] = {};
  std::memcpy(slot, name.data(), name.size() < kEntrySlotSize ? name.size() : kEntrySlotSize - 1);
  SlotSeek(kEntrySlot, SlotOffset(k));
  if (ErrorCode != 0) return;
  SlotWrite(kEntrySlot, slot, kEntrySlotSize);
}

// One pass over the ListingFile: the names with a "." or those without.
void TakeListedNames(bool with_dot) {
  SlotSeek(kListingSlot, 0);
  CheckError();
  for (;;) {
    const std::string line = ReadSlotLine(kListingSlot);
    if (ErrorCode != 0) return;  // the end of the file, or a cut line
    if ((line.find('.') != std::string::npos) != with_dot) continue;
    if (Chooser.EntryCount >= kMostEntries) return;
    ++Chooser.EntryCount;
    WriteEntry(Chooser.EntryCount, line);
    CheckError();
  }
}

}  // namespace

std::string ReadEntry(int k) {
  char slot[kEntrySlotSize];
  SlotSeek(kEntrySlot, SlotOffset(k));
  if (ErrorCode != 0) return std::string();
  const std::int32_t got = SlotRead(kEntrySlot, slot, kEntrySlotSize);
  const std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;
  const void* zero = std::memchr(slot, 0, length);
  return std::string(slot, zero != nullptr ? static_cast<const char*>(zero) - slot : length);
}

void BuildEntryList() {
  WorkFileDelete(kListingFileName);
  const std::string& input = Dirs.InputDirectory;
  Chooser.ListingDirectory = input.size() > 3 ? input + "\\" : input;
  if (Chooser.ListingFailed == 0) ListWithCommand();
  if (Chooser.ListingFailed == 1) ListWithSearch();

  SlotOpenWorkFile(kListingSlot, kListingFileName, SlotMode::ReadWrite);
  CheckError();
  SlotCreateWorkFile(kEntrySlot, kEntryFileName);
  CheckError();
  WriteEntry(0, "..");  // not reported: a later read shows what is there

  Chooser.EntryCount = 0;
  TakeListedNames(false);
  TakeListedNames(true);
  Chooser.ThumbScale = Chooser.EntryCount == 0 ? 0 : 28 * 100000 / Chooser.EntryCount;

  SlotClose(kListingSlot);
  WorkFileDelete(kListingFileName);
}
