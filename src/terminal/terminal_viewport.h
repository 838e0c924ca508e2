#pragma once

// Where the 80 x 25 screen model sits on a terminal of any size. A terminal
// of 25 rows or more shows the whole model, centred; one of 24 rows (the size
// most terminals open at) shows rows 0-23, which hold every menu, the picker
// and the dialog whole, or rows 1-24 while row 24 is in use (the lines a
// conversion prints scroll there). Anything smaller cannot show the screen.
constexpr int kMinimumTerminalRows = 24;
constexpr int kMinimumTerminalColumns = 80;

struct TerminalViewport {
  bool fits = false;
  int first_model_row = 0;  // model row shown on the first terminal row used
  int shown_rows = 0;       // 24 or 25
  int row_offset = 0;       // terminal row of first_model_row
  int column_offset = 0;    // terminal column of model column 0
};

TerminalViewport ChooseViewport(int terminal_rows, int terminal_columns, bool bottom_row_in_use);

// The model cell under a terminal cell, clamped to the model as a text-mode
// pointer stays on its screen.
void TerminalCellToModel(const TerminalViewport& view, int row, int column, int& model_row, int& model_column);
