#include "frontend/conversion_menu.h"

#include "extract/convert_archive.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "frontend/art_file_picker.h"
#include "frontend/art_list.h"
#include "frontend/batch_archive.h"
#include "frontend/list_names.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/startup.h"
#include "shell/title_screen.h"

namespace {

// Picks and converts one archive after another while the user answers Y.
void ConvertSingleFiles() {
  bool another = true;
  while (another) {
    Frontend.ArchiveName = ArtFilePicker();
    SetTextColour(27);
    another = false;
    if (!Frontend.ArchiveName.empty()) {
      Frontend.AskAboutSets = 1;
      RunReport.ArchiveShown = ArchiveNameForReport();
      ConvertArchive();
      RunReport.ArchiveShown.clear();
      EndLineIndented();
      PrintText("Would you like to convert another file?");
      another = AskYesNo().Code() == 'y';
    }
    SlotClose(kArtListSlot);  // not open when nothing was found; nothing to report then
  }
}

}  // namespace

void ConversionMenu() {
  ClearScreen();
  ShowTitle();
  PrintText("Which method would you like to use?");
  EndLine();
  EndLineIndented();
  PrintText(" 1) Convert a single file...");
  EndLine();
  EndLineIndented();
  PrintText(" 2) Convert all of the TLB files...");
  EndLine();
  EndLineIndented();
  PrintText(" 3) Return to main menu...");
  EndLine();
  EndLineIndented();
  PrintText("Number: ");
  // One key decides; any key but 1 and 2 returns to the main menu.
  const int code = WaitForKey().Code();
  if (code == '1') {
    ConvertSingleFiles();
  } else if (code == '2') {
    ConvertAllListed("*.tlb");
  }
}

bool ConvertAllListed(const std::string& pattern) {
  if (!BuildArtList(pattern, kListModeBatch)) return false;
  if (Frontend.LastIndex >= 1) ConvertListedArchives();
  return true;
}

void ConvertListedArchives() {
  SlotSeek(kArtListSlot, 0);
  for (;;) {
    Frontend.ArchiveName = ReadListName(kArtListSlot);
    if (ErrorCode == kErrEndOfFile) break;
    if (Startup.CompanionState < 0) {
      Startup.CompanionState = 0;  // the first archive of a command-line run
    } else {
      Frontend.AskAboutSets = 0;
    }
    ConvertBatchArchive();
  }
  SlotClose(kArtListSlot);
}
