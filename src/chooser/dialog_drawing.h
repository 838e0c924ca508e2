#pragma once
#include <string>

// Drawing of the Change Directory dialog on the 80 x 25 screen: the frame
// (rows 3 to 20, columns 15 to 64), the Path field, the two-column entry
// list, the scroll bar with its thumb and the three buttons.

enum class DialogButton { None, Ok, Drives, Cancel };

// ClearScreen, then the frame, labels, Path field background, list area,
// scroll bar and the three buttons at rest.
void DrawDirectoryDialog();
void DrawButton(DialogButton button);
void DrawButtonPressed(DialogButton button);
// The button whose label covers a cell (columns 52 to 60 of rows 5, 8, 11).
DialogButton ButtonAt(int row, int column);

// The 30 cells of the Path field for a directory: the text itself when it
// fits, else the drive part, "..\" and the trailing names that fit.
std::string PathFieldText(const std::string& directory);
// Shows InputDirectory in the Path field.
void DrawPathField();

// An entry's 13 cells: the name in glyphs, cut to fit, padded with blanks.
std::string EntryCellText(const std::string& name);
// The 20 cells of the page that starts at FirstVisibleEntry; empties
// HighlightText.
void DrawEntryPage();
// Returns the previous highlight to normal colours and highlights
// SelectedEntry; relies on the cursor standing on the previous highlight.
void MoveHighlight();
void PlaceCursorOnEntry();

int ThumbColumn();
void DrawThumb();
void EraseThumb();
