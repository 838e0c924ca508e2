#pragma once
#include <array>

#include "terminal/screen_model.h"

// Where the 80 x 25 screen model sits on a terminal of any size. A terminal
// of 25 rows or more shows the whole model, centred; one of 24 rows (the size
// most terminals open at) shows rows 0-23, which hold every menu, the picker
// and the dialog whole, or rows 1-24 while row 24 is in use (the lines a
// conversion prints scroll there). One of 23 rows (tmux's pane in a 24-row
// window, its status line taking the last) shows the 23 rows around the
// cursor, where the picker and the dialog keep their highlight: of the
// three windows that hold the cursor's row, the one that leaves out the
// fewest rows in use, the highest of those. Anything smaller cannot show the
// screen.
constexpr int kMinimumTerminalRows = 23;
constexpr int kMinimumTerminalColumns = 80;

// What the choice of rows looks at: the cursor and the rows that hold a
// character other than a blank.
struct ScreenActivity {
  int cursor_row = 0;
  std::array<bool, kScreenRows> row_in_use{};
};

ScreenActivity ReadScreenActivity(const ScreenModel& screen);

struct TerminalViewport {
  bool fits = false;
  int first_model_row = 0;  // model row shown on the first terminal row used
  int shown_rows = 0;       // 23, 24 or 25
  int row_offset = 0;       // terminal row of first_model_row
  int column_offset = 0;    // terminal column of model column 0
  bool operator==(const TerminalViewport&) const = default;
};

TerminalViewport ChooseViewport(int terminal_rows, int terminal_columns, const ScreenActivity& activity);

// The model cell under a terminal cell, clamped to the model as a text-mode
// pointer stays on its screen.
void TerminalCellToModel(const TerminalViewport& view, int row, int column, int& model_row, int& model_column);
