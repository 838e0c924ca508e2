#pragma once
#include <cstdint>

#include "terminal/terminal_query.h"

// How a picture is drawn in the terminal: in symbols (Unicode blocks in
// the terminal's colours) or as graphics (sixel, kitty, iTerm2), fitted to
// the terminal's width and kept in proportion, 320 x 200 pages at 4:3.

enum class DrawingMode { Symbols, Sixel, Kitty, Iterm2 };

struct ShowSettingsRecord {
  DrawingMode Mode = DrawingMode::Symbols;
  TerminalFacts Terminal;
  bool Quiet = false;  // -q: no notices, only the pictures and their names
};
extern ShowSettingsRecord ShowSettings;

// The mode for what the terminal answered: kitty, then iTerm2, then sixel
// graphics where answered; symbols otherwise or when symbols_only.
DrawingMode ChooseDrawingMode(const TerminalFacts& terminal, bool symbols_only);

struct ShowGeometry {
  int Columns = 1;  // cells the picture takes
  int Rows = 1;
  int CellWidth = 8;  // pixels a cell stands for
  int CellHeight = 16;
  std::int32_t ScaledWidth = 1;  // the pixels handed to the drawing
  std::int32_t ScaledHeight = 1;
  // Symbols: the terminal has fewer columns than one symbol per 4 pixels
  // needs (ColumnsWanted), so the picture is drawn smaller.
  bool Narrow = false;
  int ColumnsWanted = 0;
};

// Symbols take the terminal's width, never more than one column per two
// pixels; graphics take the picture's own pixels, doubled when twice the
// picture still fits the width, shrunk when it does not fit.
ShowGeometry PlanShow(std::int32_t width, std::int32_t height, DrawingMode mode, const TerminalFacts& terminal);
