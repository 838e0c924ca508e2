// Where the screen sits on terminals of every size, which description and
// pointer a TERM gets, and the last words broken to the terminal's width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/last_words.h"
#include "terminal/terminal_type.h"
#include "terminal/terminal_viewport.h"

namespace {

TEST(TerminalViewport, EachSizeShowsTheScreenWholeOrANotice) {
  const struct {
    int rows, columns;
    bool bottom_in_use;
    bool fits;
    int first, shown, row_offset, column_offset;
  } cases[] = {
      {25, 80, false, true, 0, 25, 0, 0},    {24, 80, false, true, 0, 24, 0, 0},
      {24, 80, true, true, 1, 24, 0, 0},     {43, 132, false, true, 0, 25, 9, 26},
      {43, 132, true, true, 0, 25, 9, 26},   {26, 81, false, true, 0, 25, 0, 0},
      {24, 100, true, true, 1, 24, 0, 10},   {23, 80, false, false, 0, 0, 0, 0},
      {30, 79, false, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const TerminalViewport view = ChooseViewport(c.rows, c.columns, c.bottom_in_use);
    const std::string size = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    EXPECT_EQ(view.fits, c.fits) << size;
    if (!c.fits) continue;
    EXPECT_EQ(view.first_model_row, c.first) << size;
    EXPECT_EQ(view.shown_rows, c.shown) << size;
    EXPECT_EQ(view.row_offset, c.row_offset) << size;
    EXPECT_EQ(view.column_offset, c.column_offset) << size;
  }
}

TEST(TerminalViewport, ThePointerMapsOntoTheModelAndStaysOnIt) {
  int row = 0;
  int column = 0;
  const TerminalViewport centred = ChooseViewport(43, 132, false);
  TerminalCellToModel(centred, 9 + 2, 26 + 18, row, column);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 18);
  TerminalCellToModel(centred, 0, 0, row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  TerminalCellToModel(centred, 42, 131, row, column);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 79);
  const TerminalViewport lower = ChooseViewport(24, 80, true);
  TerminalCellToModel(lower, 0, 5, row, column);
  EXPECT_EQ(row, 1);
  TerminalCellToModel(lower, 23, 5, row, column);
  EXPECT_EQ(row, 24);
}

TEST(TerminalType, UnknownTermsFallBackWithOneLineNamingThem) {
  EXPECT_EQ(FallbackTerminalType("xterm-kitty"), "xterm-256color");
  EXPECT_EQ(FallbackTerminalType("xterm-ghostty"), "xterm-256color");
  EXPECT_EQ(FallbackTerminalType("xterm-256color"), "");
  EXPECT_EQ(FallbackTerminalType("weird"), "");
  EXPECT_EQ(FallbackTerminalType(""), "");
  EXPECT_EQ(TerminalFallbackNotice("xterm-kitty", "xterm-256color"),
            "nevrath: TERM=xterm-kitty is unknown here; using xterm-256color");
  EXPECT_EQ(TerminalFallbackNotice("weird", ""), "nevrath: TERM=weird is unknown here; using the plain console");
  EXPECT_EQ(TerminalFallbackNotice("", ""), "nevrath: TERM is not set; using the plain console");
}

TEST(TerminalType, OnlyTerminalsWithAMouseGetThePointer) {
  EXPECT_TRUE(TerminalHasPointer("xterm-256color", true));
  EXPECT_TRUE(TerminalHasPointer("xterm", false));
  EXPECT_TRUE(TerminalHasPointer("screen", false));
  EXPECT_TRUE(TerminalHasPointer("tmux-256color", false));
  EXPECT_TRUE(TerminalHasPointer("rxvt-unicode-256color", false));
  EXPECT_TRUE(TerminalHasPointer("putty", false));
  EXPECT_TRUE(TerminalHasPointer("someterm", true));
  EXPECT_FALSE(TerminalHasPointer("someterm", false));
  EXPECT_FALSE(TerminalHasPointer("vt100", false));
  EXPECT_FALSE(TerminalHasPointer("vt220", true));
  EXPECT_FALSE(TerminalHasPointer("linux", false));
}

TEST(LastWords, BrokenAtBlanksIntoLinesThatFitNoneLost) {
  const std::string words =
      "Error!  Code = 5, error occurred in section: 15. Program terminated prematurely..";
  EXPECT_EQ(BreakLastWords(words, 80),
            (std::vector<std::string>{"Error!  Code = 5, error occurred in section: 15. Program terminated",
                                      "prematurely.."}));
  EXPECT_EQ(BreakLastWords("Program terminated prematurely..", 80),
            std::vector<std::string>{"Program terminated prematurely.."});
  EXPECT_EQ(BreakLastWords("Program terminated prematurely..", 12),
            (std::vector<std::string>{"Program", "terminated", "prematurely.", "."}));
  EXPECT_EQ(BreakLastWords("abcdefghij kl", 4), (std::vector<std::string>{"abcd", "efgh", "ij", "kl"}));
  EXPECT_TRUE(BreakLastWords("", 80).empty());
}

}  // namespace
