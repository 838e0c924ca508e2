#pragma once
#include <string>

// What the terminal on standard output is and what it can show, for
// drawing pictures in it: its size in cells and in pixels, the colours it
// offers, and the graphics protocols it answers that it supports.

enum class TerminalColours { Sixteen, TwoFiftySix, Direct };

struct TerminalFacts {
  bool IsTerminal = false;  // standard output is a terminal
  int Columns = 80;
  int Rows = 24;
  int CellWidth = 0;  // pixels of one cell; 0 when the terminal does not tell
  int CellHeight = 0;
  TerminalColours Colours = TerminalColours::Sixteen;
  // Answers to the queries: a kitty graphics query answered OK, an iTerm2
  // cell-size report, primary device attributes listing sixel graphics (4).
  bool Kitty = false;
  bool Iterm2 = false;
  bool Sixel = false;
  bool Answered = false;  // the device attributes came back
};

bool StandardOutputIsTerminal();

// The facts of standard output's terminal: its size from the kernel (in a
// pipe, COLUMNS or 80 columns); its colours from COLORTERM ("truecolor",
// "24bit") and the terminfo entry of TERM. With ask_graphics, and when the
// terminal can be read back (standard input, or /dev/tty when it is the
// same terminal), it is also asked, in raw mode for at most about a second:
// a kitty graphics query, an iTerm2 cell-size report, the cell size in
// pixels and the primary device attributes, which every terminal answers
// last. The Linux console is never asked (it has no graphics to tell of).
TerminalFacts AskTerminal(bool ask_graphics);

// Reads the terminal's answers (bytes as they came back, other input mixed
// in); true once the device attributes' answer has been read.
bool ReadTerminalAnswers(const std::string& answers, TerminalFacts& facts);
