#pragma once
#include <cstdint>

// The console's screen model: 80 x 25 cells, each a code page 437 byte and an
// attribute (low four bits foreground, high four bits background, top bit
// blink), plus the cursor, the current colour and the progress tick counter.
// Every console operation works on this model; a backend shows it.
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

struct ScreenCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const ScreenCell&) const = default;
};

struct ScreenModel {
  ScreenCell cells[kScreenRows][kScreenColumns];
  int cursor_row = 0;
  int cursor_col = 0;
  std::uint8_t colour = 7;     // current colour, light grey on black
  std::int16_t tick_counter = 0;
  // Progress ticks left before the input is looked at again.
  int ticks_until_look = 0;
  bool operator==(const ScreenModel&) const = default;
};

extern ScreenModel Screen;

// Back to the start-up state: blank grid, cursor 0,0, colour 7, counter 0.
void ScreenReset();
// Draws one cell in the current colour (no cursor movement).
void ScreenSetCell(int row, int col, std::uint8_t ch);
// The same character in count cells of one row from col on, as count calls
// of ScreenSetCell; the cells must lie within the row.
void ScreenSetCells(int row, int col, std::uint8_t ch, int count);
// Scrolls the whole grid up by one row; the new bottom row is blank (attr 7).
void ScreenScrollUp();
// Fills the grid with blanks in light grey on black.
void ScreenClearAll();
