/*
 * Paints the fixed parts of the dialog and maps screen cells back to buttons. DrawDirectoryDialog
 * clears the screen, then prints the frame row by row from left to right, with DrawMiddleCells
 * filling the part that differs between rows, and puts the buttons on top last. The button
 * functions share the look table and the geometry constants, so drawing and hit-testing agree on
 * rows and columns.
 */
#include "chooser/dialog_drawing.h"

#include "chooser/dialog_geometry.h"
#include "shell/console.h"

namespace {

using namespace dialog;

// Code page 437 glyphs of the frame, the scroll bar and the buttons.
constexpr char kDoubleTopLeft = '\xC9';
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleTopRight = '\xBB';
constexpr char kDoubleVertical = '\xBA';
constexpr char kDoubleBottomLeft = '\xC8';
constexpr char kDoubleBottomRight = '\xBC';
constexpr char kSquare = '\xFE';
constexpr char kThinVertical = '\xB3';
constexpr char kLeftArrow = '\x11';
constexpr char kRightArrow = '\x10';
constexpr char kTrack = '\xB1';
constexpr char kLowerHalf = '\xDC';
constexpr char kUpperHalf = '\xDF';

struct ButtonLook {
  int row;
  const char* label;  // 9 characters
  char marked_letter;  // 0 for none
  int marked_column;
};

ButtonLook LookOf(DialogButton button) {
  switch (button) {
    // The marked column must match the letter's place in the label: three blanks come before the
    // O, so it stands at column 52 + 3 = 55.
    case DialogButton::Ok: return {kOkRow, "   OK    ", 'O', kButtonColumn + 3};
    case DialogButton::Drives: return {kDrivesRow, " Drives  ", 'D', kButtonColumn + 1};
    default: return {kCancelRow, " Cancel  ", 0, 0};
  }
}

std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

// The middle cells of a frame row.
void DrawMiddleCells(int row) {
  if (row == kPathLabelRow) {
    SetTextColour(127);
    PrintText("P");
    SetTextColour(64);
    PrintText("ath:" + Repeat(' ', kMiddleWidth - 5));
  } else if (row == kPathFieldRow) {
    SetTextColour(63);
    PrintText(Repeat(' ', kMiddleWidth));
  } else if (row == kListLabelRow) {
    SetTextColour(64);
    PrintText("Directories:" + Repeat(' ', kMiddleWidth - 12));
  } else if (row >= kFirstListRow && row <= kLastListRow) {
    // The two columns of cells with a thin line between them.
    SetTextColour(138);
    // 33 - 18 = 15 blanks, the line, then 31 - 15 - 1 = 15 blanks fill the 31 middle cells.
    const int left = kListDividerColumn - kMiddleColumn;
    PrintText(Repeat(' ', left) + kThinVertical + Repeat(' ', kMiddleWidth - left - 1));
  } else if (row == kScrollBarRow) {
    SetTextColour(27);
    // Two arrows and the square leave 28 track cells. The square lies at column 19, where the
    // thumb stands for entry 0.
    PrintText(std::string(1, kLeftArrow) + kSquare + Repeat(kTrack, kMiddleWidth - 3) + kRightArrow);
  } else {
    SetTextColour(64);
    PrintText(Repeat(' ', kMiddleWidth));
  }
}

}  // namespace

void DrawDirectoryDialog() {
  ClearScreen();
  MoveCursor(kTopRow, kLeftColumn);
  SetTextColour(64);
  PrintText(std::string(1, kDoubleTopLeft) + kDoubleHorizontal + "[");
  SetTextColour(91);
  PrintText(std::string(1, kSquare));
  SetTextColour(64);
  std::string top_edge(1, ']');
  // The edge must end at column 64: "]" at 19, 11 line cells to 30, the 18-character title to 48,
  // 15 line cells to 63, then the corner.
  top_edge += Repeat(kDoubleHorizontal, 11);
  top_edge += " Change Directory ";
  top_edge += Repeat(kDoubleHorizontal, 15);
  top_edge += kDoubleTopRight;
  PrintText(top_edge);
  // 15 + 48 - 18 - 31 + 1 = 15 blanks, columns 49 to 63, which puts the right line at column 64.
  const int right_blank = kLeftColumn + kInnerColumns - kMiddleColumn - kMiddleWidth + 1;
  for (int row = kTopRow + 1; row < kBottomRow; ++row) {
    MoveCursor(row, kLeftColumn);
    SetTextColour(64);
    PrintText(std::string(1, kDoubleVertical) + Repeat(' ', kMiddleColumn - kLeftColumn - 1));
    DrawMiddleCells(row);
    // DrawMiddleCells leaves its own colour set, so the frame colour is chosen again.
    SetTextColour(64);
    PrintText(Repeat(' ', right_blank) + kDoubleVertical);
  }
  MoveCursor(kBottomRow, kLeftColumn);
  PrintText(std::string(1, kDoubleBottomLeft) + Repeat(kDoubleHorizontal, kInnerColumns) +
            kDoubleBottomRight);
  DrawButton(DialogButton::Ok);
  DrawButton(DialogButton::Drives);
  DrawButton(DialogButton::Cancel);
}

// Covers columns 52 to 61 of the label row and 53 to 61 of the row below, the same cells
// DrawButtonPressed changes, so it also returns a pressed button to rest. The marked letter goes
// last, over the printed label.
void DrawButton(DialogButton button) {
  if (button == DialogButton::None) return;
  const ButtonLook look = LookOf(button);
  SetTextColour(2);
  MoveCursor(look.row, kButtonColumn);
  PrintText(look.label);
  SetTextColour(1);
  PrintText(std::string(1, kLowerHalf));
  MoveCursor(look.row + 1, kButtonColumn + 1);
  PrintText(Repeat(kUpperHalf, kButtonWidth));
  if (look.marked_letter != 0) {
    SetTextColour(128);
    MoveCursor(look.row, look.marked_column);
    PrintText(std::string(1, look.marked_letter));
  }
}

// Shifts the label one column right, to 53 to 61, over the shadow's right cell, and blanks the
// shadow row below.
void DrawButtonPressed(DialogButton button) {
  if (button == DialogButton::None) return;
  const ButtonLook look = LookOf(button);
  SetTextColour(1);
  MoveCursor(look.row, kButtonColumn);
  PrintText(" ");
  SetTextColour(137);
  PrintText(look.label);
  SetTextColour(1);
  MoveCursor(look.row + 1, kButtonColumn + 1);
  PrintText(Repeat(' ', kButtonWidth));
}

DialogButton ButtonAt(int row, int column) {
  using namespace dialog;
  // The shadow cell at column 61 does not count as part of the button.
  if (column < kButtonColumn || column >= kButtonColumn + kButtonWidth) return DialogButton::None;
  if (row == kOkRow) return DialogButton::Ok;
  if (row == kDrivesRow) return DialogButton::Drives;
  if (row == kCancelRow) return DialogButton::Cancel;
  return DialogButton::None;
}
