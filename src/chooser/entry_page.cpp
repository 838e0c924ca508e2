/*
 * Draws the two-column page of names, its highlight and the scroll bar's thumb. Cells are computed
 * from entry numbers, which agrees with the drawn page only while FirstVisibleEntry is a multiple
 * of kListRows. The cursor is shared state: the thumb and highlight routines leave it on
 * SelectedEntry.
 */
#include "chooser/dialog_drawing.h"
#include "chooser/dialog_geometry.h"
#include "chooser/dialog_state.h"
#include "chooser/entry_file.h"
#include "shell/console.h"
#include "terminal/cp437.h"

using namespace dialog;

namespace {

void CellOf(int entry, int& row, int& column) {
  row = kFirstListRow + entry % kListRows;
  column = entry - Chooser.FirstVisibleEntry < kListRows ? kLeftCellColumn : kRightCellColumn;
}

void DrawThumbGlyph(char glyph) {
  SetTextColour(27);
  MoveCursor(kScrollBarRow, ThumbColumn());
  PrintText(std::string(1, glyph));
  SetTextColour(3);
  PlaceCursorOnEntry();
}

}  // namespace

std::string EntryCellText(const std::string& name) {
  std::string cell = Utf8ToCp437(name);
  cell.resize(kCellWidth, ' ');
  return cell;
}

void DrawEntryPage() {
  SetTextColour(3);
  int entry = Chooser.FirstVisibleEntry;
  for (int column : {kLeftCellColumn, kRightCellColumn}) {
    for (int row = kFirstListRow; row <= kLastListRow; ++row, ++entry) {
      MoveCursor(row, column);
      // Slot 0 holds "..", so EntryCount itself is still a valid entry number.
      if (entry <= Chooser.EntryCount) {
        PrintText(EntryCellText(ReadEntry(entry)));
        MoveCursor(row, column);
      } else {
        PrintText(std::string(kCellWidth, ' '));
      }
    }
  }
  Chooser.HighlightText.clear();
  Chooser.HighlightName.clear();
}

// Prints the old text where the cursor stands, so the cursor must still be on the old entry
// although SelectedEntry has moved on.
void MoveHighlight() {
  SetTextColour(3);
  PrintText(Chooser.HighlightText);
  PlaceCursorOnEntry();
  SetTextColour(137);
  Chooser.HighlightName = ReadEntry(Chooser.SelectedEntry);
  Chooser.HighlightText = EntryCellText(Chooser.HighlightName);
  PrintText(Chooser.HighlightText);
  PlaceCursorOnEntry();
  SetTextColour(3);
}

void PlaceCursorOnEntry() {
  int row = 0;
  int column = 0;
  CellOf(Chooser.SelectedEntry, row, column);
  MoveCursor(row, column);
}

// With 3 entries ThumbScale is 933333; entry 3 gives 2799999, and the added 10000 makes up for the
// lost fraction: offset 28, not 27.
int ThumbColumn() {
  const std::int64_t scaled = static_cast<std::int64_t>(Chooser.ThumbScale) * Chooser.SelectedEntry;
  return kThumbFirstColumn + static_cast<int>((scaled + 10000) / 100000);
}

void DrawThumb() { DrawThumbGlyph('\xFE'); }
// Goes before a change of SelectedEntry, from which the old column is computed.
void EraseThumb() { DrawThumbGlyph('\xB1'); }
