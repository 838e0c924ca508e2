/*
 * Writes text into the screen model at a cursor held in the shared Screen record. Printing wraps
 * at the right edge; past the bottom row the screen scrolls and the cursor stays on the last row.
 * OpenConsole opens the backend before it resets and clears the model.
 */
#include <algorithm>

#include "shell/console.h"
#include "terminal/console_backend.h"
#include "terminal/screen_model.h"

void OpenConsole() {
  BackendOpen();
  ScreenReset();
  ScreenClearAll();
}

void ClearScreen() {
  ScreenClearAll();
  Screen.cursor_row = 0;
  Screen.cursor_col = 0;
}

void MoveCursor(int row, int column) {
  Screen.cursor_row = std::clamp(row, 0, kScreenRows - 1);
  Screen.cursor_col = std::clamp(column, 0, kScreenColumns - 1);
}

// Each byte is drawn as its glyph; the cursor wraps at the right edge and
// the screen scrolls when it runs off the bottom row.
void PrintText(const std::string& text) {
  for (char c : text) {
    ScreenSetCell(Screen.cursor_row, Screen.cursor_col, static_cast<std::uint8_t>(c));
    if (++Screen.cursor_col >= kScreenColumns) {
      Screen.cursor_col = 0;
      if (++Screen.cursor_row >= kScreenRows) {
        ScreenScrollUp();
        Screen.cursor_row = kScreenRows - 1;
      }
    }
  }
}

void PrintRepeated(std::uint8_t ch, int count) {
  while (count > 0) {
    // One run per row, cut at the right edge so that wrapping and scrolling match PrintText. While
    // the cursor is left of the edge a run is at least 1, so the loop ends.
    const int run = std::min(count, kScreenColumns - Screen.cursor_col);
    ScreenSetCells(Screen.cursor_row, Screen.cursor_col, ch, run);
    count -= run;
    Screen.cursor_col += run;
    if (Screen.cursor_col >= kScreenColumns) {
      Screen.cursor_col = 0;
      if (++Screen.cursor_row >= kScreenRows) {
        ScreenScrollUp();
        Screen.cursor_row = kScreenRows - 1;
      }
    }
  }
}

void EndLine() {
  Screen.cursor_col = 0;
  if (Screen.cursor_row >= kScreenRows - 1) {
    ScreenScrollUp();
    Screen.cursor_row = kScreenRows - 1;
  } else {
    ++Screen.cursor_row;
  }
}

void EndLineIndented() {
  EndLine();
  IndentCursor();
}

void IndentCursor() { Screen.cursor_col = 2; }

std::uint8_t AttributeForColourCode(int code) {
  // The code is 9 x foreground + background: 63 gives 7 and 0, hence attribute 7. The foreground
  // takes the low four bits, the background the high four.
  int foreground = code / 9;
  int background = code % 9;
  return static_cast<std::uint8_t>((foreground & 15) + 16 * (background & 15));
}

void SetTextColour(int code) { Screen.colour = AttributeForColourCode(code); }
