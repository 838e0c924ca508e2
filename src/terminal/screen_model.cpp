/*
 * Holds the one global screen grid and the operations that draw on it. Each drawing call changes
 * the grid first and then, if a backend is open, tells it which part changed.
 */
#include "terminal/screen_model.h"

#include <cstring>
#include <type_traits>

#include "terminal/console_backend.h"

ScreenModel Screen;

static void BlankGrid() {
  for (auto& row : Screen.cells) {
    for (auto& cell : row) cell = ScreenCell{};
  }
}

// Tells the backend nothing, unlike ScreenClearAll, which in turn leaves the cursor, colour and
// tick counts alone.
void ScreenReset() {
  BlankGrid();
  Screen.cursor_row = 0;
  Screen.cursor_col = 0;
  Screen.colour = 7;
  Screen.tick_counter = 0;
  Screen.ticks_until_look = 0;
}

void ScreenSetCell(int row, int col, std::uint8_t ch) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenColumns) return;
  Screen.cells[row][col] = ScreenCell{ch, Screen.colour};
  if (BackendIsOpen()) Backend().CellChanged(row, col);
}

void ScreenSetCells(int row, int col, std::uint8_t ch, int count) {
  // A run past the right edge is dropped whole, not clipped: col 78 with count 3 gives 81 > 80.
  if (row < 0 || row >= kScreenRows || col < 0 || count <= 0 || col + count > kScreenColumns) return;
  for (int n = 0; n < count; ++n) Screen.cells[row][col + n] = ScreenCell{ch, Screen.colour};
  if (BackendIsOpen()) Backend().CellsChanged(row, col, count);
}

void ScreenScrollUp() {
  // The rows are contiguous: one move, since a conversion's dots scroll the
  // screen tens of thousands of times.
  static_assert(std::is_trivially_copyable_v<ScreenCell>);
  // Source and destination overlap by 23 rows, so memcpy would not do.
  std::memmove(&Screen.cells[0][0], &Screen.cells[1][0], sizeof(ScreenCell) * kScreenColumns * (kScreenRows - 1));
  for (auto& cell : Screen.cells[kScreenRows - 1]) cell = ScreenCell{};
  if (BackendIsOpen()) Backend().Scrolled();
}

void ScreenClearAll() {
  BlankGrid();
  if (BackendIsOpen()) Backend().Cleared();
}
