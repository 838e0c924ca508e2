#include "chooser/dialog_state.h"

#include "chooser/change_directory.h"
#include "files/error_code.h"
#include "files/work_directory.h"
#include "shell/termination.h"

ChooserRecord Chooser;

void ResetChooserState() { Chooser = ChooserRecord{}; }

void DeleteDialogWorkFiles() {
  WorkFileDelete(kArtTmp);
  WorkFileDelete(kF1Tmp);
}

void ChooseWorkDirectory() {
  // The walk through the tree changes the current directory, and on Linux
  // most directories along the way are not writable: the work files stay in
  // the run's work directory, made here unless the run has one already.
  WorkDirectoryReady();
  ErrorCode = 0;  // the first create reports a directory that cannot be made
}
