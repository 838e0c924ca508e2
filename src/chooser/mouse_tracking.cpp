#include "chooser/dialog_drawing.h"
#include "chooser/dialog_loop.h"
#include "chooser/dialog_state.h"
#include "shell/console.h"

namespace {

constexpr int kScrollBarRow = 19;
constexpr int kCloseBoxRow = 3;
constexpr int kCloseBoxColumn = 18;

// A click on a listed entry highlights it and enters it at once.
void ClickEntry(int row, int column, KeyEvent& key) {
  int slot = -1;
  if (column >= 19 && column <= 31) slot = row - 9;
  if (column >= 35 && column <= 47) slot = row + 1;
  if (slot < 0 || Chooser.FirstVisibleEntry + slot > Chooser.EntryCount) return;
  EraseThumb();
  Chooser.SelectedEntry = static_cast<std::int16_t>(Chooser.FirstVisibleEntry + slot);
  MouseHide();
  MoveHighlight();
  MouseShow();
  key = MakeKey(kKeyEnter);
}

// What the cell under the pointer does when the button comes up.
void ActOnRelease(int row, int column, KeyEvent& key) {
  if (row == kScrollBarRow && column >= 18 && column <= 48) {
    const int thumb = ThumbColumn();
    if (column > thumb) key = MakeKey(kScanRight, 1);
    if (column < thumb) key = MakeKey(kScanLeft, 1);
    return;
  }
  if (row == kCloseBoxRow && column == kCloseBoxColumn) {
    key = MakeKey(kKeyEsc);
    return;
  }
  if (column >= 52 && column <= 60) {
    if (row == 11) key = MakeKey(kKeyEsc);
    if (row == 5) key = MakeKey('o');
    if (row == 8) key = MakeKey('d');
    return;
  }
  if (row >= 9 && row <= 18) ClickEntry(row, column, key);
}

}  // namespace

void TrackMouse(KeyEvent& key) {
  DialogButton hover = DialogButton::None;
  MouseStatus mouse;
  MouseStatus last{-1, -1, -1};
  do {
    const DialogButton before = hover;
    mouse = MouseRead();
    hover = ButtonAt(mouse.y / 8, mouse.x / 8);
    if (hover != before) {
      // All three at rest first, so a pointer that slides from one button
      // to the next leaves only one looking pressed.
      MouseHide();
      DrawButton(DialogButton::Ok);
      DrawButton(DialogButton::Drives);
      DrawButton(DialogButton::Cancel);
      DrawButtonPressed(hover);
      PlaceCursorOnEntry();
      MouseShow();
    }
    if (mouse.buttons != 0 && mouse.buttons == last.buttons && mouse.x == last.x && mouse.y == last.y) {
      IdleWait();
    }
    last = mouse;
  } while (mouse.buttons != 0);
  ActOnRelease(mouse.y / 8, mouse.x / 8, key);
}
