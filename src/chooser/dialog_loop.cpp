#include "chooser/dialog_loop.h"

#include "chooser/dialog_drawing.h"
#include "chooser/dialog_state.h"
#include "chooser/drive_prompt.h"
#include "shell/console.h"
#include "shell/list_selection.h"

namespace {

// Keeps SelectedEntry on the page: back by columns of 10, on by one column,
// or, for the last entry, to the page where it begins a column of 20.
void TurnPageToSelection() {
  const int selected = Chooser.SelectedEntry;
  if (selected < Chooser.FirstVisibleEntry) {
    while (selected < Chooser.FirstVisibleEntry) Chooser.FirstVisibleEntry -= 10;
    DrawEntryPage();
  }
  if (selected >= Chooser.FirstVisibleEntry + 20) {
    if (selected == Chooser.EntryCount) {
      Chooser.FirstVisibleEntry = static_cast<std::int16_t>(selected - selected % 20);
    } else {
      Chooser.FirstVisibleEntry += 10;
    }
    DrawEntryPage();
  }
}

bool SamePointer(const MouseStatus& a, const MouseStatus& b) {
  return a.buttons == b.buttons && a.x == b.x && a.y == b.y;
}

// Polls the keyboard and the pointer until a key text arrives. A key that
// is waiting is taken first, so a key and a click typed in quick succession
// both act, in their order. Sleeps only when a look brought nothing new, so
// queued pointer events are read in turn.
KeyEvent WaitForDialogInput() {
  MouseStatus last{-1, -1, -1};
  for (;;) {
    KeyEvent key = PollKey();
    if (!key.Empty()) return key;
    const MouseStatus mouse = MouseRead();
    if (mouse.buttons != 0) TrackMouse(key);
    if (!key.Empty()) return key;
    if (SamePointer(mouse, last)) IdleWait();
    last = mouse;
  }
}

void MoveSelectionByKey(int code) {
  int moved = Chooser.SelectedEntry;
  if (code == kScanLeft) moved -= 10;
  if (code == kScanRight) moved += 10;
  if (moved < 0) moved = 0;
  if (moved > Chooser.EntryCount) moved = Chooser.EntryCount;
  Chooser.SelectedEntry = MoveListSelection(code, static_cast<std::int16_t>(moved), Chooser.EntryCount);
}

}  // namespace

DialogOutcome RunDialogLoop() {
  DrawPathField();
  Chooser.FirstVisibleEntry = 0;
  DrawEntryPage();
  Chooser.SelectedEntry = 0;

  DialogOutcome outcome = DialogOutcome::Cancel;
  KeyEvent key;
  while (key.Code() != kKeyEsc) {
    TurnPageToSelection();
    MoveHighlight();
    DrawThumb();
    MouseShow();
    key = WaitForDialogInput();
    MouseHide();
    EraseThumb();
    // Only codes count below: an extended key of scan code 13 or 27 acts
    // like Enter or Esc.
    int code = key.Code();
    if (key.extended != 0) {
      MoveSelectionByKey(code);
    } else if (code == 'o' || code == 'O') {
      outcome = DialogOutcome::Accept;
      key = MakeKey(kKeyEsc);
    } else if (code == 'd' || code == 'D') {
      AskForDrive();
      code = kKeyEnter;
    }
    if (code == kKeyEnter) {
      outcome = DialogOutcome::Relist;
      key = MakeKey(kKeyEsc);
    }
  }
  return outcome;
}
