#include "chooser/directory_listing.h"

#include "chooser/dialog_state.h"
#include "files/dir_search.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/fs_ops.h"
#include "files/work_directory.h"
#include "processes/program_runner.h"
#include "shell/settings.h"
#include "shell/termination.h"

void ListWithCommand() {
  const std::string tail = " /C dir " + Chooser.ListingDirectory + "*.* /ad/o/b > " + WorkDirectoryPath() + "/" +
                           kListingFileName;
  if (RunProgram("C:\\COMMAND.COM", tail) != 0) {
    Chooser.ListingFailed = 1;
    return;
  }
  // A line that names nothing (a message of the interpreter, say) means the
  // listing cannot be trusted.
  SlotOpenWorkFile(kListingSlot, kListingFileName, SlotMode::ReadWrite);
  CheckError();
  for (;;) {
    const std::string line = ReadSlotLine(kListingSlot);
    if (ErrorCode != 0) break;
    DirSearch search;
    FindFirst(search, Chooser.ListingDirectory + line, kAttrDirectory);
    if (ErrorCode != 0) {
      Chooser.ListingFailed = 1;
      break;
    }
  }
  SlotClose(kListingSlot);
}

void ListWithSearch() {
  SlotCreateWorkFile(kListingSlot, kListingFileName);
  CheckError();
  DirSearch search;
  std::string name = FindFirst(search, Chooser.ListingDirectory + "*.*", kAttrDirectory);
  while (ErrorCode == 0) {
    // Linux opens a directory for reading like a file, so the kind is
    // tested directly.
    if (!name.empty() && name[0] != '.' && FsIsDirectory(Chooser.ListingDirectory + name)) {
      SlotWrite(kListingSlot, name.data(), static_cast<std::int32_t>(name.size()));
      CheckError();
      SlotWrite(kListingSlot, "\r\n", 2);
      CheckError();
    }
    name = FindNext(search);
  }
  // Closing writes out what the slot still buffers.
  SlotClose(kListingSlot);
  CheckError();
}
