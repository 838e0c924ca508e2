/*
 * Decides which rows of the screen model a terminal shows and where they sit, and maps terminal
 * cells back to model cells. ReadScreenActivity reduces the screen to the cursor row and one
 * in-use flag per row. ChooseViewport combines that with the terminal's size, and the viewport it
 * returns is what TerminalCellToModel needs to undo the offsets. No state is kept between calls.
 */
#include "terminal/terminal_viewport.h"

#include <algorithm>

namespace {

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

// Of the windows of shown_rows rows that hold the cursor, the one that
// leaves out the fewest rows in use; the highest of those.
int FirstRowAroundCursor(const ScreenActivity& activity, int shown_rows) {
  const int cursor = std::clamp(activity.cursor_row, 0, kScreenRows - 1);
  // These bounds keep the cursor inside the window and the window inside the model. With 23 rows
  // shown and the cursor on row 12 they are 0 and 2; with the cursor on row 24 both are 2.
  const int lowest = std::max(0, cursor - shown_rows + 1);
  const int highest = std::min(kScreenRows - shown_rows, cursor);
  int best = lowest;
  int best_left_out = kScreenRows + 1;
  for (int first = lowest; first <= highest; ++first) {
    int left_out = 0;
    for (int row = 0; row < kScreenRows; ++row) {
      if (activity.row_in_use[row] && (row < first || row >= first + shown_rows)) ++left_out;
    }
    // Strictly less, so a tie keeps the window found first, which is the highest.
    if (left_out < best_left_out) {
      best = first;
      best_left_out = left_out;
    }
  }
  return best;
}

}  // namespace

ScreenActivity ReadScreenActivity(const ScreenModel& screen) {
  ScreenActivity activity;
  activity.cursor_row = screen.cursor_row;
  for (int row = 0; row < kScreenRows; ++row) {
    activity.row_in_use[row] = std::any_of(std::begin(screen.cells[row]), std::end(screen.cells[row]),
                                           [](const ScreenCell& cell) { return !IsBlank(cell.ch); });
  }
  return activity;
}

TerminalViewport ChooseViewport(int terminal_rows, int terminal_columns, const ScreenActivity& activity) {
  TerminalViewport view;
  if (terminal_rows < kMinimumTerminalRows || terminal_columns < kMinimumTerminalColumns) return view;
  view.fits = true;
  view.column_offset = (terminal_columns - kScreenColumns) / 2;
  if (terminal_rows >= kScreenRows) {
    view.shown_rows = kScreenRows;
    view.row_offset = (terminal_rows - kScreenRows) / 2;
  } else if (terminal_rows == kScreenRows - 1) {
    // Row 24 is in use while it holds text or the cursor.
    const bool bottom_in_use = activity.cursor_row == kScreenRows - 1 || activity.row_in_use[kScreenRows - 1];
    view.shown_rows = kScreenRows - 1;
    view.first_model_row = bottom_in_use ? 1 : 0;
  } else {
    view.shown_rows = terminal_rows;
    view.first_model_row = FirstRowAroundCursor(activity, terminal_rows);
  }
  return view;
}

void TerminalCellToModel(const TerminalViewport& view, int row, int column, int& model_row, int& model_column) {
  // With model rows 1-24 on a 24-row terminal, terminal row 0 gives model row 1.
  model_row = std::clamp(row - view.row_offset + view.first_model_row, 0, kScreenRows - 1);
  model_column = std::clamp(column - view.column_offset, 0, kScreenColumns - 1);
}
