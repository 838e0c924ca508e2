#include "chooser/drive_prompt.h"

#include "chooser/dialog_drawing.h"
#include "chooser/dialog_state.h"
#include "files/error_code.h"
#include "shell/console.h"
#include "shell/settings.h"

void AskForDrive() {
  // A Drives button left pressed by the mouse returns to rest.
  DrawButton(DialogButton::Drives);
  SetTextColour(19);
  MoveCursor(6, 21);
  PrintText(" Type the new DRIVE letter   ");
  MoveCursor(7, 21);
  PrintText(" or any other key to abort");
  MoveCursor(6, 19);
  MouseShow();
  const KeyEvent key = WaitForKey();
  MouseHide();

  if (key.extended == 0) {
    int code = key.Code();
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    // "@" is drive 0, the current drive; A to Z are 1 to 26. Any other
    // character names no drive.
    const int drive = code - 64;
    if (drive >= 0 && drive <= 26) {
      const std::string directory = FullCurrentDirectory(drive);
      if (ErrorCode == 0) Dirs.InputDirectory = directory;
    }
  }

  Chooser.HighlightText.clear();
  Chooser.HighlightName.clear();
  SetTextColour(1);
  MoveCursor(7, 21);
  PrintText(std::string(26, ' '));
}
