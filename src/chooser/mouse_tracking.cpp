#include "chooser/dialog_drawing.h"
#include "chooser/dialog_geometry.h"
#include "chooser/dialog_loop.h"
#include "chooser/dialog_state.h"
#include "shell/console.h"

using namespace dialog;

namespace {

// A click on a listed entry highlights it and enters it at once.
void ClickEntry(int row, int column, KeyEvent& key) {
  int slot = -1;
  if (column >= kLeftCellColumn && column < kLeftCellColumn + kCellWidth) slot = row - kFirstListRow;
  if (column >= kRightCellColumn && column < kRightCellColumn + kCellWidth) {
    slot = row - kFirstListRow + kListRows;
  }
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
  if (row == kScrollBarRow && column >= kScrollBarFirstColumn && column <= kScrollBarLastColumn) {
    const int thumb = ThumbColumn();
    if (column > thumb) key = MakeKey(kScanRight, 1);
    if (column < thumb) key = MakeKey(kScanLeft, 1);
    return;
  }
  if (row == kTopRow && column == kCloseBoxColumn) {
    key = MakeKey(kKeyEsc);
    return;
  }
  if (column >= kButtonColumn && column < kButtonColumn + kButtonWidth) {
    switch (ButtonAt(row, column)) {
      case DialogButton::Cancel: key = MakeKey(kKeyEsc); break;
      case DialogButton::Ok: key = MakeKey('o'); break;
      case DialogButton::Drives: key = MakeKey('d'); break;
      default: break;
    }
    return;
  }
  if (row >= kFirstListRow && row <= kLastListRow) ClickEntry(row, column, key);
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
