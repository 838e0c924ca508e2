/*
 * Draws the main menu and carries out the choice typed. After a conversion or a change of
 * directory the whole screen is drawn again, while an unknown key only leads to another wait.
 */
#include "chooser/change_directory.h"
#include "frontend/conversion_menu.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "shell/title_screen.h"
#include "terminal/cp437.h"

static void DrawMainMenu() {
  ClearScreen();
  SetTextColour(18);
  ShowTitle();
  SetTextColour(27);
  PrintText("Current Input directory is ");
  PrintText(Utf8ToCp437(Dirs.InputDirectory));
  EndLine();
  EndLineIndented();
  PrintText("Select a number, 1 to 3");
  EndLine();
  EndLineIndented();
  PrintText("1)  Convert TLB files to PCX images..");
  EndLine();
  IndentCursor();
  PrintText("2)  Change Input directory..");
  EndLine();
  IndentCursor();
  PrintText("3)  Quit..");
  EndLine();
  EndLineIndented();
  PrintText("Number: ");
}

void MainMenu() {
  // The menu comes back only while TickInterval is still 64. If a choice returns with it changed,
  // the loop ends and AbortProgram below is reached.
  while (Startup.TickInterval == 64) {
    DrawMainMenu();
    for (;;) {
      // Only the character code counts, not the extended flag.
      int code = WaitForKey().Code();
      if (code == '1') {
        ConversionMenu();
        break;
      }
      if (code == '2') {
        ChangeInputDirectory();
        break;
      }
      if (code == '3' || code == kKeyEsc) {
        Startup.TickInterval = 0;
        AbortProgram();
      }
    }
  }
  AbortProgram();
}
