/*
 * Checks what the dialog's drawing functions put on the screen, cell by cell, with characters and
 * attributes both compared. The fixture switches to the scripted console in this process, so a
 * test calls a drawing function directly and then reads the screen through ScriptedRow and
 * ScriptedAttr. Path and thumb drawing take their values from the shared Dirs and Chooser state,
 * which the tests set by hand first.
 */
#include <gtest/gtest.h>

#include "chooser/dialog_drawing.h"
#include "chooser/dialog_state.h"
#include "chooser_test_support.h"
#include "scripted/scripted_console.h"
#include "shell/settings.h"
#include "terminal/screen_model.h"

namespace {

// Checks a run of cells: their characters and one attribute for all.
void ExpectCells(int row, int col, const std::string& text, int attr) {
  // The screen dump is added to the message because a text that is off by one column is hard to
  // place from the compared strings alone.
  EXPECT_EQ(ScriptedRow(row).substr(col, text.size()), text) << "row " << row << " col " << col << "\n"
                                                             << ScriptedScreenDump();
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(ScriptedAttr(row, col + static_cast<int>(i)), attr) << "row " << row << " col " << col + i;
  }
}

std::string Rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

class DialogDrawing : public ::testing::Test {
 protected:
  void SetUp() override { UseScriptedConsoleInProcess(); }
};

}  // namespace

TEST_F(DialogDrawing, FrameLabelsListAreaAndScrollBar) {
  DrawDirectoryDialog();
  ExpectCells(3, 15, "\xC9\xCD[", kAttrFrame);
  ExpectCells(3, 18, "\xFE", kAttrCloseBox);
  // The top edge spans columns 15-64: this run starts at 19 and its 46 cells end with the corner
  // at 64.
  ExpectCells(3, 19, "]" + Rep('\xCD', 11) + " Change Directory " + Rep('\xCD', 15) + "\xBB", kAttrFrame);
  for (int row = 4; row <= 19; ++row) {
    ExpectCells(row, 15, "\xBA  ", kAttrFrame);
    ExpectCells(row, 64, "\xBA", kAttrFrame);
  }
  ExpectCells(4, 18, Rep(' ', 31), kAttrFrame);
  ExpectCells(5, 18, "P", kAttrPathLetter);
  ExpectCells(5, 19, "ath:" + Rep(' ', 26), kAttrFrame);
  ExpectCells(6, 18, Rep(' ', 31), kAttrPathField);
  ExpectCells(7, 18, Rep(' ', 31), kAttrFrame);
  ExpectCells(8, 18, "Directories:" + Rep(' ', 19), kAttrFrame);
  // Two halves of 15 cells with the divider at column 33 between them; the list area covers
  // columns 18-48.
  for (int row = 9; row <= 18; ++row) ExpectCells(row, 18, Rep(' ', 15) + "\xB3" + Rep(' ', 15), kAttrListArea);
  ExpectCells(19, 18, "\x11\xFE" + Rep('\xB1', 28) + "\x10", kAttrScrollBar);
  ExpectCells(19, 49, Rep(' ', 15), kAttrFrame);
  ExpectCells(20, 15, "\xC8" + Rep('\xCD', 48) + "\xBC", kAttrFrame);
  // Nothing outside the frame.
  EXPECT_EQ(ScriptedRow(2), Rep(' ', 80));
  EXPECT_EQ(ScriptedRow(21), Rep(' ', 80));
  EXPECT_EQ(ScriptedRow(10).substr(0, 15), Rep(' ', 15));
  EXPECT_EQ(ScriptedRow(10).substr(65), Rep(' ', 15));
}

TEST_F(DialogDrawing, ButtonsAtRestAndPressed) {
  DrawDirectoryDialog();
  struct Button {
    DialogButton button;
    int row;
    std::string label;
    int marked_column;  // -1 for none
  };
  // The marked column is where the letter that works as a key stands: the "O" of OK is the fourth
  // cell of a label starting at 52, hence 55. Cancel has none.
  const Button buttons[] = {{DialogButton::Ok, 5, "   OK    ", 55},
                            {DialogButton::Drives, 8, " Drives  ", 53},
                            {DialogButton::Cancel, 11, " Cancel  ", -1}};
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.label);
    EXPECT_EQ(ScriptedRow(b.row).substr(52, 9), b.label);
    for (int col = 52; col <= 60; ++col) {
      EXPECT_EQ(ScriptedAttr(b.row, col), col == b.marked_column ? kAttrMarkedLetter : kAttrButton) << col;
    }
    ExpectCells(b.row, 61, "\xDC", kAttrButtonShadow);
    ExpectCells(b.row + 1, 53, Rep('\xDF', 9), kAttrButtonShadow);
    ExpectCells(b.row + 1, 52, " ", kAttrFrame);

    // Pressing shifts the label one cell right and blanks the shadow, so column 61 changes from
    // shadow to label.
    DrawButtonPressed(b.button);
    ExpectCells(b.row, 52, " ", kAttrButtonShadow);
    ExpectCells(b.row, 53, b.label, kAttrHighlight);
    ExpectCells(b.row + 1, 53, Rep(' ', 9), kAttrButtonShadow);

    // Redrawing at rest has to undo the whole shift, including the blank at column 52 and both
    // parts of the shadow.
    DrawButton(b.button);
    EXPECT_EQ(ScriptedRow(b.row).substr(52, 10), b.label + "\xDC");
    ExpectCells(b.row + 1, 53, Rep('\xDF', 9), kAttrButtonShadow);
  }
}

TEST_F(DialogDrawing, PathFieldShowsLongPathsInShortForm) {
  const std::string thirty = "C:\\" + Rep('A', 27);
  struct Case {
    std::string directory;
    std::string shown;
  };
  const Case cases[] = {
      {"C:\\", "C:\\" + Rep(' ', 27)},
      {thirty, thirty},
      {"C:\\ART\\PROJECTS\\DUNGEON\\LEVEL1\\WALLS", "C:\\..\\DUNGEON\\LEVEL1\\WALLS" + Rep(' ', 4)},
      // 31 characters: the short form, from the first "\" of the last 24.
      {"C:\\" + Rep('B', 10) + "\\" + Rep('C', 17), "C:\\..\\" + Rep('C', 17) + Rep(' ', 7)},
      // No "\" among the last 24: all 24 are shown, 30 cells, no blank.
      {"C:\\X\\" + Rep('D', 30), "C:\\..\\" + Rep('D', 24)},
      // A name in UTF-8 counts in glyphs.
      {"C:\\CAF\xC3\xA9", "C:\\CAF\x82" + Rep(' ', 23)},
  };
  // In the 36-character path, the last 24 characters begin inside PROJECTS, so the text resumes at
  // the "\" before DUNGEON. That is 21 characters after "C:\..", 26 in all, padded with four
  // blanks.
  for (const Case& c : cases) {
    EXPECT_EQ(PathFieldText(c.directory), c.shown) << c.directory;
  }

  DrawDirectoryDialog();
  Dirs.InputDirectory = "C:\\ART\\PROJECTS\\DUNGEON\\LEVEL1\\WALLS";
  DrawPathField();
  ExpectCells(6, 19, "C:\\..\\DUNGEON\\LEVEL1\\WALLS" + Rep(' ', 4), kAttrPathField);
  // A shorter path drawn later leaves nothing of the longer one.
  Dirs.InputDirectory = "C:\\ART";
  DrawPathField();
  ExpectCells(6, 19, "C:\\ART" + Rep(' ', 24), kAttrPathField);
}

TEST_F(DialogDrawing, ThumbColumnFollowsTheSelection) {
  // The scale is 28 / EntryCount in hundred-thousandths, cut off.
  struct Case {
    int entry_count;
    std::int32_t scale;
    int selected;
    int column;
  };
  const Case cases[] = {{0, 0, 0, 19},       {3, 933333, 0, 19},  {3, 933333, 1, 28}, {3, 933333, 3, 47},
                        {30, 93333, 1, 20},  {30, 93333, 30, 47}, {1, 2800000, 1, 47}};
  // The expected column is 19 plus selected times scale, rounded to the nearest whole. For the
  // last of 3 entries that is 3 x 9.33333 = 27.99999, which has to give 28 and column 47; cutting
  // it off would stop the thumb at 46.
  for (const Case& c : cases) {
    Chooser.EntryCount = static_cast<std::int16_t>(c.entry_count);
    Chooser.ThumbScale = c.scale;
    Chooser.SelectedEntry = static_cast<std::int16_t>(c.selected);
    EXPECT_EQ(ThumbColumn(), c.column) << c.entry_count << " " << c.selected;
  }

  DrawDirectoryDialog();
  // SelectedEntry must not change between DrawThumb and EraseThumb, because the erased cell is the
  // one that belongs to the current selection.
  Chooser.EntryCount = 3;
  Chooser.ThumbScale = 933333;
  Chooser.SelectedEntry = 1;
  DrawThumb();
  ExpectCells(19, 28, "\xFE", kAttrScrollBar);
  // The cursor rests on the selected entry's cell.
  EXPECT_EQ(Screen.cursor_row, 10);
  EXPECT_EQ(Screen.cursor_col, 19);
  EraseThumb();
  // The thumb at column 28 is gone. The one at 19 was drawn along with the empty dialog and is not
  // EraseThumb's to remove while entry 1 is selected.
  ExpectCells(19, 19, "\xFE" + Rep('\xB1', 28), kAttrScrollBar);
}
