/*
 * Prints the title lines at fixed positions, then two indented line ends below them.
 */
#include "shell/title_screen.h"

#include "shell/console.h"

void ShowTitle() {
  MoveCursor(1, 21);
  PrintText("NEVRATH Conversion Program, V" NEVRATH_VERSION);
  EndLine();
  MoveCursor(2, 32);
  PrintText("By: Ostrevik");
  EndLine();
  EndLineIndented();
  EndLineIndented();
}
