#pragma once

// The Change Directory dialog behind the main menu's second choice.
void ChangeInputDirectory();
// Deletes the dialog's work files where the dialog keeps them (the program's
// ending calls it, since the walk may have left another current directory).
void DeleteDialogWorkFiles();
// Resets the dialog's program-wide records (for scenarios).
void ResetChooserState();
