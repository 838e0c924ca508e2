/*
 * Drives the dialog's input loop in this process with queued keys, clicks and pointer reports, and
 * checks the outcome, the selection and the screen it leaves. ListDirectories must come first: it
 * creates a directory with a known number of entries, builds the list from it and draws the
 * dialog. Run then queues the inputs and starts the loop, which works on the shared Chooser state
 * that the tests read afterwards. Since an exhausted script counts as Esc, Cancel is also the
 * outcome of inputs that do not end the loop.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "chooser/dialog_drawing.h"
#include "chooser/dialog_loop.h"
#include "chooser/dialog_state.h"
#include "chooser/entry_file.h"
#include "chooser_test_support.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "scripted/scripted_console.h"
#include "shell/settings.h"
#include "support/temp_dir.h"
#include "terminal/key_event.h"

namespace {

// One scripted input: a key (extended or not) or a click at a cell.
struct Input {
  int code;
  bool extended;
  // A negative row marks a key; Queue looks at nothing else to tell the two kinds apart. Row 0 is
  // a real screen row and can be clicked.
  int row = -1;
  int col = -1;
};
Input Key(int code) { return {code, false}; }
Input Ext(int code) { return {code, true}; }
Input Click(int row, int col) { return {0, false, row, col}; }

void Queue(const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    if (input.row >= 0) {
      ScriptedClick(input.row, input.col);
    } else {
      ScriptedKey(input.code, input.extended);
    }
  }
}

// A dialog over a directory with a given number of subdirectories, run in
// process; the end of the script reads as Esc.
class DialogLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    UseScriptedConsoleInProcess();
    // The work files get a directory of their own, so they never lie in the directory being
    // listed.
    WorkDirectoryReadyIn(work.path());
  }
  // Each call lists a fresh directory inside the test's own.
  void ListDirectories(int count) {
    // Files left open by the previous case's list are closed before a new list is built.
    SlotsCloseAll();
    const std::string dir = "case" + std::to_string(++lists);
    listed.MakeDir(dir);
    for (int i = 0; i < count; ++i) {
      char name[16];
      // Zero-padded names run from d001, so an entry's number can be read off the screen.
      std::snprintf(name, sizeof name, "/d%03d", i + 1);
      listed.MakeDir(dir + name);
    }
    listed_dir = listed.path() + "/" + dir;
    Dirs.InputDirectory = Dos(listed_dir);
    BuildEntryList();
    // ".." is entry 0 and is not part of the count.
    ASSERT_EQ(Chooser.EntryCount, count);
    DrawDirectoryDialog();
  }
  DialogOutcome Run(const std::vector<Input>& inputs) {
    Queue(inputs);
    return RunDialogLoop();
  }
  TempDir listed;
  TempDir work;
  std::string listed_dir;
  int lists = 0;
};

}  // namespace

TEST_F(DialogLoop, KeysMoveTheSelectionAndTurnPages) {
  const Input down = Ext(kScanDown), up = Ext(kScanUp), left = Ext(kScanLeft), right = Ext(kScanRight),
              home = Ext(kScanHome), end = Ext(kScanEnd);
  struct Case {
    const char* name;
    int entries;
    std::vector<Input> keys;
    int selected;
    int first;
  };
  std::vector<Input> down19(19, down), down20(20, down);
  // A page shows 20 entries in two columns of ten, counting "..". Moving past its end advances one
  // column: the 20th Down selects 20 and the page starts at 10. End instead starts the page at the
  // ten that holds the last entry, 45 giving 40. Five Rights go through 10, 20, 30 and 40 and stop
  // at 45, still on the page starting at 30.
  const Case cases[] = {
      {"nothing", 45, {}, 0, 0},
      {"last cell of the page", 45, down19, 19, 0},
      {"one past the page moves on a column", 45, down20, 20, 10},
      {"end shows the page where the last entry begins", 45, {end}, 45, 40},
      {"home steps back to the first page", 45, {end, home}, 0, 0},
      {"up stays on the page", 45, {end, up}, 44, 40},
      {"left off the page steps back a column", 45, {end, left}, 35, 30},
      {"right twice moves one column on", 45, {right, right}, 20, 10},
      {"right stops at the last entry", 45, {right, right, right, right, right}, 45, 30},
      {"left from the first column selects ..", 45, {down, down, left}, 0, 0},
      {"up at .. stays", 45, {up}, 0, 0},
      {"page keys do nothing", 45, {Ext(kScanPageDown), Ext(kScanPageUp)}, 0, 0},
      {"down onto the last entry at a page edge", 20, down20, 20, 20},
      {"no subdirectories", 0, {down, end, right}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReset();
    ListDirectories(c.entries);
    // No key here ends the loop, so Cancel comes from the end of the script.
    EXPECT_EQ(Run(c.keys), DialogOutcome::Cancel);
    EXPECT_EQ(Chooser.SelectedEntry, c.selected);
    EXPECT_EQ(Chooser.FirstVisibleEntry, c.first);
  }
}

TEST_F(DialogLoop, EndWithFortyFiveEntriesShowsTheLastPage) {
  ListDirectories(45);
  Run({Ext(kScanEnd)});
  const std::string blank(13, ' ');
  const std::string left_column[10] = {"d040         ", "d041         ", "d042         ", "d043         ",
                                       "d044         ", "d045         ", blank, blank, blank, blank};
  for (int row = 9; row <= 18; ++row) {
    EXPECT_EQ(ScriptedRow(row).substr(19, 13), left_column[row - 9]) << row;
    EXPECT_EQ(ScriptedRow(row).substr(35, 13), blank) << row;
  }
  // With the page starting at 40, entry 45 is the sixth in the left column: row 9 + 5 = 14.
  EXPECT_EQ(ScriptedAttr(14, 19), kAttrHighlight);
  EXPECT_EQ(ScriptedAttr(13, 19), kAttrEntry);
  // The thumb is erased as the loop ends, and none is left behind.
  EXPECT_EQ(ScriptedRow(19).substr(18, 31), "\x11" + std::string(29, '\xB1') + "\x10");
}

TEST_F(DialogLoop, KeysEndTheLoopWithTheirOutcome) {
  struct Case {
    const char* name;
    std::vector<Input> keys;
    DialogOutcome outcome;
  };
  // An "o" after Esc shows that the loop stops at once, as reading on would give Accept. Enter and
  // Esc act with or without the extended flag, but an extended "o" is ignored.
  const Case cases[] = {
      {"o accepts", {Key('o')}, DialogOutcome::Accept},
      {"O accepts", {Key('O')}, DialogOutcome::Accept},
      {"Enter enters", {Key(13)}, DialogOutcome::Relist},
      {"an extended 13 acts like Enter", {Ext(13)}, DialogOutcome::Relist},
      {"Esc cancels", {Key(27), Key('o')}, DialogOutcome::Cancel},
      {"an extended 27 cancels", {Ext(27), Key('o')}, DialogOutcome::Cancel},
      {"other keys change nothing", {Key('x'), Ext('o'), Key('q'), Key('o')}, DialogOutcome::Accept},
      {"d opens the drive prompt", {Key('d'), Key('x')}, DialogOutcome::Relist},
      {"D opens the drive prompt", {Key('D'), Ext(kScanDown)}, DialogOutcome::Relist},
  };
  ListDirectories(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Esc cases leave their "o" unread, so the script is reset before the next case queues its
    // own keys.
    ScriptedReset();
    EXPECT_EQ(Run(c.keys), c.outcome);
  }
}

TEST_F(DialogLoop, EnterKeepsTheHighlightedNameAndTheDrivePromptClearsIt) {
  ListDirectories(3);
  EXPECT_EQ(Run({Ext(kScanDown), Ext(kScanDown), Key(13)}), DialogOutcome::Relist);
  EXPECT_EQ(Chooser.HighlightName, "d002");
  // The name is kept twice: as it is on disk, and as the 13 cells shown, here four characters and
  // nine blanks.
  EXPECT_EQ(Chooser.HighlightText, "d002         ");

  // The same list is run a second time, so the name kept by the first run is there for the drive
  // prompt to clear. The answer "x" leaves the directory as it was.
  EXPECT_EQ(Run({Ext(kScanDown), Key('d'), Key('x')}), DialogOutcome::Relist);
  EXPECT_TRUE(Chooser.HighlightText.empty());
  EXPECT_TRUE(Chooser.HighlightName.empty());
  EXPECT_EQ(Dirs.InputDirectory, Dos(listed_dir));
  // The prompt's second line is blanked; its first line waits for the Path
  // field's redraw.
  EXPECT_EQ(ScriptedRow(7).substr(21, 26), std::string(26, ' '));
  EXPECT_EQ(ScriptedAttr(7, 21), kAttrButtonShadow);
  EXPECT_EQ(ScriptedRow(6).substr(21, 29), " Type the new DRIVE letter   ");
  EXPECT_EQ(ScriptedAttr(6, 21), kAttrDrivePrompt);
}

TEST_F(DialogLoop, ClicksSelectEnterScrollAndPressButtons) {
  struct Case {
    const char* name;
    int entries;
    std::vector<Input> inputs;
    DialogOutcome outcome;
    int selected;
  };
  // Entries lie on rows 9-18, in columns 19-31 and 35-47. The entry number is the first visible
  // one plus the row less 9, plus ten in the right column: row 11, column 47 is entry 12. Clicks
  // on the bar move the selection by ten, so from 45 a click left of the thumb gives 35. A
  // trailing "o" tells whether the loop was still running: Accept if it was, the earlier outcome
  // if not.
  const Case cases[] = {
      {"an entry in the left column enters it", 3, {Click(10, 20)}, DialogOutcome::Relist, 1},
      {"an entry's last cell", 3, {Click(12, 31)}, DialogOutcome::Relist, 3},
      {"an entry in the right column", 15, {Click(11, 47)}, DialogOutcome::Relist, 12},
      {"a blank cell below the last entry", 3, {Click(13, 20), Click(9, 40)}, DialogOutcome::Cancel, 0},
      {"the divider", 15, {Click(10, 33)}, DialogOutcome::Cancel, 0},
      {"the track right of the thumb", 45, {Click(19, 30)}, DialogOutcome::Cancel, 10},
      {"the right arrow", 45, {Click(19, 48), Click(19, 48)}, DialogOutcome::Cancel, 20},
      {"the left arrow", 45, {Click(19, 48), Click(19, 18)}, DialogOutcome::Cancel, 0},
      {"the track left of the thumb", 45, {Ext(kScanEnd), Click(19, 30)}, DialogOutcome::Cancel, 35},
      {"the thumb itself", 45, {Click(19, 19), Key('o')}, DialogOutcome::Accept, 0},
      {"the close box", 3, {Click(3, 18), Key('o')}, DialogOutcome::Cancel, 0},
      {"OK", 3, {Ext(kScanDown), Click(5, 52)}, DialogOutcome::Accept, 1},
      {"Cancel", 3, {Click(11, 60), Key('o')}, DialogOutcome::Cancel, 0},
      {"Drives", 3, {Click(8, 56), Key('x')}, DialogOutcome::Relist, 0},
      {"the button shadow does nothing", 3, {Click(6, 55), Click(5, 61), Key('o')}, DialogOutcome::Accept, 0},
      {"outside the dialog", 3, {Click(0, 0), Click(24, 79), Key(13)}, DialogOutcome::Relist, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReset();
    ListDirectories(c.entries);
    EXPECT_EQ(Run(c.inputs), c.outcome);
    EXPECT_EQ(Chooser.SelectedEntry, c.selected);
  }
}

TEST_F(DialogLoop, HeldButtonLooksPressedOnlyWhileThePointerIsOnIt) {
  ListDirectories(3);
  // Pressed on OK, slid to Cancel, slid off, released outside: nothing.
  ScriptedPointer(1, 5, 55);
  // The first argument is 1 while the button is held and 0 on release.
  ScriptedPointer(1, 5, 55);
  ScriptedPointer(1, 11, 55);
  ScriptedPointer(1, 14, 70);
  ScriptedPointer(0, 14, 70);
  ScriptedKey('o');
  // Accept comes from the "o" key, because the release at row 14, column 70 is on no button.
  EXPECT_EQ(RunDialogLoop(), DialogOutcome::Accept);
  // Sliding off must have drawn both OK and Cancel at rest again.
  for (int row : {5, 8, 11}) {
    EXPECT_EQ(ScriptedAttr(row, 52), kAttrButton) << row;
    EXPECT_EQ(ScriptedRow(row).substr(61, 1), "\xDC") << row;
  }

  // Released on Cancel: it stays pressed as the dialog ends.
  ScriptedPointer(1, 5, 55);
  // The press began on OK, but the button under the pointer at release is the one that counts.
  ScriptedPointer(1, 11, 55);
  ScriptedPointer(0, 11, 55);
  EXPECT_EQ(RunDialogLoop(), DialogOutcome::Cancel);
  // Column 52 is blank and the label begins at 53, which gives the two spaces in front of Cancel.
  EXPECT_EQ(ScriptedRow(11).substr(52, 10), "  Cancel  ");
  EXPECT_EQ(ScriptedAttr(11, 52), kAttrButtonShadow);
  EXPECT_EQ(ScriptedAttr(11, 53), kAttrHighlight);
  EXPECT_EQ(ScriptedRow(12).substr(53, 9), std::string(9, ' '));
  // OK was pressed first and has to be back at rest, its shadow on row 6 included, once the
  // pointer slid to Cancel.
  EXPECT_EQ(ScriptedAttr(5, 52), kAttrButton);
  EXPECT_EQ(ScriptedRow(6).substr(53, 9), std::string(9, '\xDF'));
}
