#include "chooser/dialog_drawing.h"

#include "shell/console.h"

namespace {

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
    case DialogButton::Ok: return {5, "   OK    ", 'O', 55};
    case DialogButton::Drives: return {8, " Drives  ", 'D', 53};
    default: return {11, " Cancel  ", 0, 0};
  }
}

std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

// Columns 18 to 48 of a frame row.
void DrawMiddleCells(int row) {
  if (row == 5) {
    SetTextColour(127);
    PrintText("P");
    SetTextColour(64);
    PrintText("ath:" + Repeat(' ', 26));
  } else if (row == 6) {
    SetTextColour(63);
    PrintText(Repeat(' ', 31));
  } else if (row == 8) {
    SetTextColour(64);
    PrintText("Directories:" + Repeat(' ', 19));
  } else if (row >= 9 && row <= 18) {
    SetTextColour(138);
    PrintText(Repeat(' ', 15) + kThinVertical + Repeat(' ', 15));
  } else if (row == 19) {
    SetTextColour(27);
    PrintText(std::string(1, kLeftArrow) + kSquare + Repeat(kTrack, 28) + kRightArrow);
  } else {
    SetTextColour(64);
    PrintText(Repeat(' ', 31));
  }
}

}  // namespace

void DrawDirectoryDialog() {
  ClearScreen();
  MoveCursor(3, 15);
  SetTextColour(64);
  PrintText(std::string(1, kDoubleTopLeft) + kDoubleHorizontal + "[");
  SetTextColour(91);
  PrintText(std::string(1, kSquare));
  SetTextColour(64);
  std::string top_edge(1, ']');
  top_edge += Repeat(kDoubleHorizontal, 11);
  top_edge += " Change Directory ";
  top_edge += Repeat(kDoubleHorizontal, 15);
  top_edge += kDoubleTopRight;
  PrintText(top_edge);
  for (int row = 4; row <= 19; ++row) {
    MoveCursor(row, 15);
    SetTextColour(64);
    PrintText(std::string(1, kDoubleVertical) + "  ");
    DrawMiddleCells(row);
    SetTextColour(64);
    PrintText(Repeat(' ', 15) + kDoubleVertical);
  }
  MoveCursor(20, 15);
  PrintText(std::string(1, kDoubleBottomLeft) + Repeat(kDoubleHorizontal, 48) + kDoubleBottomRight);
  DrawButton(DialogButton::Ok);
  DrawButton(DialogButton::Drives);
  DrawButton(DialogButton::Cancel);
}

void DrawButton(DialogButton button) {
  if (button == DialogButton::None) return;
  const ButtonLook look = LookOf(button);
  SetTextColour(2);
  MoveCursor(look.row, 52);
  PrintText(look.label);
  SetTextColour(1);
  PrintText(std::string(1, kLowerHalf));
  MoveCursor(look.row + 1, 53);
  PrintText(Repeat(kUpperHalf, 9));
  if (look.marked_letter != 0) {
    SetTextColour(128);
    MoveCursor(look.row, look.marked_column);
    PrintText(std::string(1, look.marked_letter));
  }
}

void DrawButtonPressed(DialogButton button) {
  if (button == DialogButton::None) return;
  const ButtonLook look = LookOf(button);
  SetTextColour(1);
  MoveCursor(look.row, 52);
  PrintText(" ");
  SetTextColour(137);
  PrintText(look.label);
  SetTextColour(1);
  MoveCursor(look.row + 1, 53);
  PrintText(Repeat(' ', 9));
}

DialogButton ButtonAt(int row, int column) {
  if (column < 52 || column > 60) return DialogButton::None;
  if (row == 5) return DialogButton::Ok;
  if (row == 8) return DialogButton::Drives;
  if (row == 11) return DialogButton::Cancel;
  return DialogButton::None;
}
