#pragma once
#include "chooser/dialog_loop.h"

// The end of one listing: the EntryFile closed and deleted, then by outcome
// InputDirectory restored (Cancel), or the highlighted entry entered (Relist)
// and InputDirectory taken as the file system spells its drive's current
// directory (Relist and Accept).
void EndListRound(DialogOutcome outcome);
