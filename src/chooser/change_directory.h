#pragma once

// The Change Directory dialog behind the main menu's second choice.
void ChangeInputDirectory();
// Resets the dialog's program-wide records (for scenarios).
void ResetChooserState();
