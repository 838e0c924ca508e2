#pragma once
#include "terminal/key_event.h"

// How a round of the dialog ended: Accept and Cancel end the dialog, Relist
// rebuilds the list for a new InputDirectory and goes on.
enum class DialogOutcome { Accept, Cancel, Relist };

// The dialog's key and mouse loop over the current list.
DialogOutcome RunDialogLoop();

// Follows the pointer while a button is held, showing a button pressed while
// the pointer is on it; on release, what lies under the pointer may replace
// the key (an arrow, Esc, "o", "d", or Enter on an entry).
void TrackMouse(KeyEvent& key);
