// Where the screen sits on terminals of every size, which description and
// pointer a TERM gets, and the last words broken to the terminal's width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/last_words.h"
#include "terminal/terminal_type.h"
#include "terminal/terminal_viewport.h"

namespace {

// The screen's rows in use from the first to the last given, and the cursor.
ScreenActivity Activity(int cursor_row, int first_in_use = 0, int last_in_use = -1) {
  // With last_in_use left at -1 the loop below runs zero times, so Activity(24) sets the cursor
  // and marks no row at all.
  ScreenActivity activity;
  activity.cursor_row = cursor_row;
  for (int row = first_in_use; row <= last_in_use; ++row) activity.row_in_use[row] = true;
  return activity;
}

// The offsets are half the spare space, rounded down: 43 by 132 leaves 18 rows and 52 columns
// over, hence 9 and 26, while 26 by 81 leaves one of each, hence 0 and 0. Below 25 rows the window
// hides 25 minus its height, so 23 rows allow a first row of 0, 1 or 2. The cursor must stay in
// view before any text does: with text on rows 0 to 24 and the cursor on row 0, the view starts at
// 0 although rows 23 and 24 are lost.
TEST(TerminalViewport, EachSizeShowsTheScreenWholeOrANotice) {
  const struct {
    int rows, columns;
    ScreenActivity activity;
    bool fits;
    int first, shown, row_offset, column_offset;
    const char* what;
  } cases[] = {
      {25, 80, Activity(0), true, 0, 25, 0, 0, "the model's own size"},
      {24, 80, Activity(13, 1, 13), true, 0, 24, 0, 0, "24 rows: the main menu"},
      {24, 80, Activity(5, 0, 24), true, 1, 24, 0, 0, "24 rows: text on row 24"},
      {24, 80, Activity(24), true, 1, 24, 0, 0, "24 rows: the cursor on row 24"},
      {43, 132, Activity(24, 0, 24), true, 0, 25, 9, 26, "centred"},
      {26, 81, Activity(0), true, 0, 25, 0, 0, "one more each way"},
      {24, 100, Activity(24), true, 1, 24, 0, 10, "24 rows, wide"},
      {23, 80, Activity(13, 1, 13), true, 0, 23, 0, 0, "23 rows: the main menu"},
      {23, 80, Activity(2, 0, 23), true, 0, 23, 0, 0, "23 rows: the picker, highlight on top"},
      {23, 80, Activity(21, 0, 23), true, 0, 23, 0, 0, "23 rows: the picker, highlight at the foot"},
      {23, 80, Activity(11, 3, 20), true, 0, 23, 0, 0, "23 rows: the dialog"},
      {23, 80, Activity(23, 1, 23), true, 1, 23, 0, 0, "23 rows: a conversion's lines reach row 23"},
      {23, 80, Activity(24, 0, 24), true, 2, 23, 0, 0, "23 rows: and scroll on row 24"},
      {23, 80, Activity(0, 0, 24), true, 0, 23, 0, 0, "23 rows: the cursor wins over the text"},
      {23, 80, Activity(12, 2, 24), true, 2, 23, 0, 0, "23 rows: text from row 2 down"},
      {23, 90, Activity(24), true, 2, 23, 0, 5, "23 rows, wide"},
      {22, 80, Activity(0), false, 0, 0, 0, 0, "too short"},
      {30, 79, Activity(0), false, 0, 0, 0, 0, "too narrow"},
  };
  for (const auto& c : cases) {
    const TerminalViewport view = ChooseViewport(c.rows, c.columns, c.activity);
    EXPECT_EQ(view.fits, c.fits) << c.what;
    // A size that does not fit is checked for that alone; the zeros in its table row are fillers,
    // not expected values.
    if (!c.fits) continue;
    EXPECT_EQ(view.first_model_row, c.first) << c.what;
    EXPECT_EQ(view.shown_rows, c.shown) << c.what;
    EXPECT_EQ(view.row_offset, c.row_offset) << c.what;
    EXPECT_EQ(view.column_offset, c.column_offset) << c.what;
  }
}

// Only the character counts, not its colour. The loop runs over every row, so the rows holding
// just a blank must come out as not in use.
TEST(TerminalViewport, RowsInUseAreThoseWithACharacterOtherThanABlank) {
  ScreenModel screen;
  screen.cells[3][40].ch = 'x';
  screen.cells[5][0].ch = 0xFF;   // the blank of code page 437
  screen.cells[6][0].attr = 0x17;  // a coloured blank
  // The last cell of the last row, which a scan stopping one short in either direction would miss.
  screen.cells[24][79].ch = 0xDB;
  // The cursor is put on an empty row to show that its position is reported apart from the text
  // and does not mark the row as used.
  screen.cursor_row = 7;
  const ScreenActivity activity = ReadScreenActivity(screen);
  EXPECT_EQ(activity.cursor_row, 7);
  for (int row = 0; row < kScreenRows; ++row) {
    EXPECT_EQ(activity.row_in_use[row], row == 3 || row == 24) << "row " << row;
  }
}

// A terminal cell loses the centring offset, gains the first model row shown, and is then held
// within rows 0 to 24 and columns 0 to 79.
TEST(TerminalViewport, ThePointerMapsOntoTheModelAndStaysOnIt) {
  int row = 0;
  int column = 0;
  const TerminalViewport centred = ChooseViewport(43, 132, Activity(0));
  TerminalCellToModel(centred, 9 + 2, 26 + 18, row, column);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 18);
  // Row and column still hold 2 and 18 here, so a call that left them alone for a cell in the
  // margin would fail.
  TerminalCellToModel(centred, 0, 0, row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  // 42 - 9 is 33 and 131 - 26 is 105, both past the model, so they are held at 24 and 79.
  TerminalCellToModel(centred, 42, 131, row, column);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 79);
  // With the cursor on row 24 the 24-row view starts at model row 1, so the top line maps to 1 and
  // the bottom line, 23, to 24.
  const TerminalViewport lower = ChooseViewport(24, 80, Activity(24));
  TerminalCellToModel(lower, 0, 5, row, column);
  EXPECT_EQ(row, 1);
  TerminalCellToModel(lower, 23, 5, row, column);
  EXPECT_EQ(row, 24);
  const TerminalViewport short_window = ChooseViewport(23, 80, Activity(24));
  TerminalCellToModel(short_window, 0, 5, row, column);
  EXPECT_EQ(row, 2);
  TerminalCellToModel(short_window, 22, 5, row, column);
  EXPECT_EQ(row, 24);
}

TEST(TerminalType, UnknownTermsFallBackWithOneLineNamingThem) {
  EXPECT_EQ(FallbackTerminalType("xterm-kitty"), "xterm-256color");
  EXPECT_EQ(FallbackTerminalType("xterm-ghostty"), "xterm-256color");
  // An empty result means there is no other description to try; the fallback must not name itself.
  EXPECT_EQ(FallbackTerminalType("xterm-256color"), "");
  EXPECT_EQ(FallbackTerminalType("weird"), "");
  EXPECT_EQ(FallbackTerminalType(""), "");
  EXPECT_EQ(TerminalFallbackNotice("xterm-kitty", "xterm-256color"),
            "nevrath: TERM=xterm-kitty is unknown here; using xterm-256color");
  // An empty second argument stands for no fallback found, and an empty first one for TERM being
  // unset.
  EXPECT_EQ(TerminalFallbackNotice("weird", ""), "nevrath: TERM=weird is unknown here; using the plain console");
  EXPECT_EQ(TerminalFallbackNotice("", ""), "nevrath: TERM is not set; using the plain console");
}

// The flag settles only names not otherwise known: someterm follows it, screen has a pointer even
// with false, and vt220 has none even with true.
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
  // The first line is 67 characters long; a blank and the 13 of the last word would make 81, one
  // more than fits. The double blank after "Error!" must survive inside the line.
  const std::string words =
      "Error!  Code = 5, error occurred in section: 15. Program terminated prematurely..";
  EXPECT_EQ(BreakLastWords(words, 80),
            (std::vector<std::string>{"Error!  Code = 5, error occurred in section: 15. Program terminated",
                                      "prematurely.."}));
  EXPECT_EQ(BreakLastWords("Program terminated prematurely..", 80),
            std::vector<std::string>{"Program terminated prematurely.."});
  // The last word has 13 characters, so it is cut at 12 and its final dot gets a line of its own.
  EXPECT_EQ(BreakLastWords("Program terminated prematurely..", 12),
            (std::vector<std::string>{"Program", "terminated", "prematurely.", "."}));
  // After the cut at 4 and 8, "ij kl" would need 5 columns, so "kl" starts a new line.
  EXPECT_EQ(BreakLastWords("abcdefghij kl", 4), (std::vector<std::string>{"abcd", "efgh", "ij", "kl"}));
  // No words give no lines, not one empty line.
  EXPECT_TRUE(BreakLastWords("", 80).empty());
}

}  // namespace
