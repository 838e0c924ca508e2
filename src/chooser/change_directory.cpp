/*
 * Runs the dialog in rounds of listing, input and round end until an outcome other than Relist.
 */
#include "chooser/change_directory.h"

#include "chooser/dialog_drawing.h"
#include "chooser/dialog_loop.h"
#include "chooser/dialog_state.h"
#include "chooser/entry_file.h"
#include "chooser/list_round.h"
#include "chooser/save_choice.h"
#include "shell/settings.h"

void ChangeInputDirectory() {
  DrawDirectoryDialog();
  // Kept before the first round, because EndListRound restores it on Cancel.
  Chooser.SavedInputDirectory = Dirs.InputDirectory;
  ChooseWorkDirectory();
  DialogOutcome outcome = DialogOutcome::Relist;
  while (outcome == DialogOutcome::Relist) {
    BuildEntryList();
    outcome = RunDialogLoop();
    EndListRound(outcome);
  }
  FinishDialog(outcome);
}
