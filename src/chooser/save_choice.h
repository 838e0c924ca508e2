#pragma once
#include "chooser/dialog_loop.h"

// Writes InputDirectory to the settings file as its one line: "nevrath.ini"
// in StartDirectory, or "PROGRAMS\nevrath.ini" there in host mode. A failure
// ends the program through the error report.
void SaveInputDirectory();

// The dialog's end: back to StartDirectory, the choice saved on Accept, and
// the current directory moved to InputDirectory.
void FinishDialog(DialogOutcome outcome);
