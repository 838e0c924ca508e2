#include "terminal/terminal_viewport.h"

#include <algorithm>

#include "terminal/screen_model.h"

TerminalViewport ChooseViewport(int terminal_rows, int terminal_columns, bool bottom_row_in_use) {
  TerminalViewport view;
  if (terminal_rows < kMinimumTerminalRows || terminal_columns < kMinimumTerminalColumns) return view;
  view.fits = true;
  view.column_offset = (terminal_columns - kScreenColumns) / 2;
  if (terminal_rows >= kScreenRows) {
    view.shown_rows = kScreenRows;
    view.row_offset = (terminal_rows - kScreenRows) / 2;
  } else {
    view.shown_rows = kScreenRows - 1;
    view.first_model_row = bottom_row_in_use ? 1 : 0;
  }
  return view;
}

void TerminalCellToModel(const TerminalViewport& view, int row, int column, int& model_row, int& model_column) {
  model_row = std::clamp(row - view.row_offset + view.first_model_row, 0, kScreenRows - 1);
  model_column = std::clamp(column - view.column_offset, 0, kScreenColumns - 1);
}
