/*
 * Decides how pictures are drawn in the terminal and how large. ShowSettings carries the mode and
 * the terminal's facts to the show writer, which hands them to PlanShow for each picture. PlanShow
 * works out the cells a picture covers, in the proportion ShownHeight gives, and the pixels to
 * scale it to, which never exceed the picture's own.
 */
#include "preview/show_geometry.h"

#include <algorithm>
#include <cmath>

#include "preview/page_scaling.h"

ShowSettingsRecord ShowSettings;

namespace {

// Cells without a size from the terminal: the common 1:2 of width to height.
constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;
// Symbols stand for 8 x 8 pixels of the drawing; more detail than that is lost.
constexpr int kSymbolPixels = 8;

// Division rounded up, for a value of zero or more and a positive unit: 321 pixels at 2 a column
// need 161 columns.
int RoundedUp(std::int64_t value, std::int64_t unit) { return static_cast<int>((value + unit - 1) / unit); }

}  // namespace

DrawingMode ChooseDrawingMode(const TerminalFacts& terminal, bool symbols_only) {
  if (symbols_only || !terminal.IsTerminal) return DrawingMode::Symbols;
  if (terminal.Kitty) return DrawingMode::Kitty;
  if (terminal.Iterm2) return DrawingMode::Iterm2;
  if (terminal.Sixel) return DrawingMode::Sixel;
  return DrawingMode::Symbols;
}

ShowGeometry PlanShow(std::int32_t width, std::int32_t height, DrawingMode mode, const TerminalFacts& terminal) {
  ShowGeometry geometry;
  const bool sized = terminal.CellWidth > 0 && terminal.CellHeight > 0;
  geometry.CellWidth = sized ? terminal.CellWidth : kDefaultCellWidth;
  geometry.CellHeight = sized ? terminal.CellHeight : kDefaultCellHeight;
  const int columns = std::max(1, terminal.Columns);
  const double shown_height = ShownHeight(width, height);
  if (mode == DrawingMode::Symbols) {
    geometry.Columns = std::clamp(RoundedUp(width, 2), 1, columns);
    // A 320 x 200 page on 80 columns of 8 x 16 cells: 80 * 8 * 240 / (320 * 16) = 30 rows.
    const double rows = geometry.Columns * static_cast<double>(geometry.CellWidth) * shown_height /
                        (static_cast<double>(width) * geometry.CellHeight);
    geometry.Rows = std::max(1, static_cast<int>(std::lround(rows)));
    geometry.ColumnsWanted = RoundedUp(width, 4);
    geometry.Narrow = columns < geometry.ColumnsWanted;
    geometry.ScaledWidth = std::min<std::int64_t>(width, static_cast<std::int64_t>(geometry.Columns) * kSymbolPixels);
    geometry.ScaledHeight = std::min<std::int64_t>(height, static_cast<std::int64_t>(geometry.Rows) * kSymbolPixels);
    return geometry;
  }
  const std::int64_t room = static_cast<std::int64_t>(columns) * geometry.CellWidth;
  // Doubled or not enlarged at all: a 320 x 200 page is drawn 640 x 480 in a room of 640, but 320
  // x 240 in one of 632.
  const std::int64_t drawn_width = width * 2 <= room ? width * 2 : std::min<std::int64_t>(width, room);
  const std::int64_t drawn_height = std::max<std::int64_t>(1, std::llround(drawn_width * shown_height / width));
  geometry.Columns = std::clamp(RoundedUp(drawn_width, geometry.CellWidth), 1, columns);
  geometry.Rows = std::max(1, RoundedUp(drawn_height, geometry.CellHeight));
  // A doubled picture is still read at its own size; the drawing enlarges it.
  geometry.ScaledWidth = static_cast<std::int32_t>(std::min<std::int64_t>(width, drawn_width));
  geometry.ScaledHeight = static_cast<std::int32_t>(std::min<std::int64_t>(height, drawn_height));
  return geometry;
}
