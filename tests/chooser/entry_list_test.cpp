/*
 * Checks how the directory chooser collects, orders and draws the subdirectories of one directory.
 * A test points Dirs.InputDirectory at a directory, and BuildEntryList leaves its results in the
 * shared Chooser state, with the names read back through ReadEntry. Tests that look at the screen
 * then call DrawDirectoryDialog, set FirstVisibleEntry and call DrawEntryPage, in that order.
 * Entry 0 is "..", which EntryCount leaves out, so the indexes run from 0 to EntryCount inclusive.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "chooser/dialog_drawing.h"
#include "chooser/dialog_state.h"
#include "chooser/entry_file.h"
#include "chooser_test_support.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "scripted/scripted_console.h"
#include "shell/settings.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "terminal/screen_model.h"

namespace {

// Lists a directory in process; the work files go to their own directory so
// the listed one holds only what the test made.
class EntryList : public ::testing::Test {
 protected:
  void SetUp() override {
    UseScriptedConsoleInProcess();
    WorkDirectoryReadyIn(work.path());
  }
  // Builds the list only and draws nothing. The host path goes through Dos first because
  // InputDirectory holds a path in DOS form.
  void List(const std::string& host_dir) {
    Dirs.InputDirectory = Dos(host_dir);
    BuildEntryList();
  }
  TempDir listed;
  TempDir work;
};

}  // namespace

TEST_F(EntryList, NamesWithoutADotComeFirstInNameOrderAndOnlyDirectoriesCount) {
  // The name ".hidden" must not turn up in the list. The long directory name against "Alpha"
  // settles the letter order: by plain byte values "Alpha" would come first, since "A" is below
  // "a".
  for (const char* dir : {"beta", "Alpha", "gamma.d", "a.b", "zz", "a_directory_name_longer_than_13",
                          "name.with.a.far.dot.and.long", " spaced ", "caf\xE9", "\xC3\xA9t\xC3\xA9", ".hidden"}) {
    listed.MakeDir(dir);
  }
  listed.Write("file.txt", "x");
  listed.Write("plain", "x");
  // A link to a directory counts as a directory, so "linked" is expected among the names without a
  // dot.
  ASSERT_EQ(symlink((listed.path() + "/beta").c_str(), (listed.path() + "/linked").c_str()), 0);

  List(listed.path());

  const std::vector<std::string> expected = {"..",
                                             " spaced ",
                                             "a_directory_name_longer_than_13",
                                             "Alpha",
                                             "beta",
                                             "caf\xE9",
                                             "linked",
                                             "zz",
                                             "\xC3\xA9t\xC3\xA9",
                                             "a.b",
                                             "gamma.d",
                                             "name.with.a.far.dot.and.long"};
  // Ten of the directories made above and the link give 11; the ".." at index 0 is not counted,
  // hence the - 1.
  ASSERT_EQ(Chooser.EntryCount, static_cast<int>(expected.size()) - 1);
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(ReadEntry(static_cast<int>(k)), expected[k]) << k;
  EXPECT_EQ(Chooser.ThumbScale, 254545) << "28 / 11 = 2.54545..., cut off";
  EXPECT_EQ(Chooser.ListingDirectory, Dos(listed.path()) + "\\");
  // No command interpreter here: the search listed, and will from now on.
  EXPECT_EQ(Chooser.ListingFailed, 1);
  // With 0 as its position rfind can match at the start only, so this is a prefix test; the rest
  // of the directory's name is left open.
  EXPECT_EQ(WorkDirectoryPath().rfind(work.path() + "/.nevrath-", 0), 0u) << WorkDirectoryPath();
  EXPECT_FALSE(WorkFileExists("f1.tmp"));
  EXPECT_TRUE(WorkFileExists("art.tmp"));
  EXPECT_TRUE(LeftBehindIn(listed).empty());

  // The page: names cut to their cells, UTF-8 in glyphs, bytes that are not
  // text as "?".
  DrawDirectoryDialog();
  Chooser.FirstVisibleEntry = 0;
  DrawEntryPage();
  // Entries 0 to 9 down the left column (rows 9 to 18 from column 19), 10 to
  // 19 down the right one (from column 35).
  const std::string blank(13, ' ');
  // The five bytes of the accented name after "zz" make three glyphs, so ten spaces fill its 13
  // cells. The lone byte E9 is not valid UTF-8 and becomes one "?".
  const struct Column {
    int col;
    std::string cells[10];
  } columns[] = {
      {19, {"..           ", " spaced      ", "a_directory_n", "Alpha        ", "beta         ", "caf?         ",
            "linked       ", "zz           ", "\x82t\x82          ", "a.b          "}},
      {35, {"gamma.d      ", "name.with.a.f", blank, blank, blank, blank, blank, blank, blank, blank}},
  };
  for (const Column& column : columns) {
    for (int row = 9; row <= 18; ++row) {
      EXPECT_EQ(ScriptedRow(row).substr(column.col, 13), column.cells[row - 9])
          << row << " " << column.col << "\n" << ScriptedScreenDump();
      // The attribute must cover the first and the last of the 13 cells, also where the name is
      // shorter or the place holds no entry.
      EXPECT_EQ(ScriptedAttr(row, column.col), kAttrEntry);
      EXPECT_EQ(ScriptedAttr(row, column.col + 12), kAttrEntry);
    }
  }
  EXPECT_EQ(ScriptedRow(9).substr(33, 1), "\xB3");
  // Drawing a page sets no highlight text; that is left to MoveHighlight.
  EXPECT_TRUE(Chooser.HighlightText.empty());
}

TEST_F(EntryList, HighlightMovesAndKeepsTheFullName) {
  listed.MakeDir("a_directory_name_longer_than_13");
  for (int i = 0; i < 12; ++i) listed.MakeDir("d" + std::to_string(10 + i));
  List(listed.path());
  ASSERT_EQ(Chooser.EntryCount, 13);
  DrawDirectoryDialog();
  Chooser.FirstVisibleEntry = 0;
  DrawEntryPage();
  Chooser.SelectedEntry = 0;
  MoveHighlight();
  EXPECT_EQ(ScriptedAttr(9, 19), kAttrHighlight);
  EXPECT_EQ(ScriptedAttr(9, 31), kAttrHighlight);
  EXPECT_EQ(Chooser.HighlightText, "..           ");

  // A move has two halves: the old entry's cells go back to kAttrEntry and the new one's take
  // kAttrHighlight. HighlightName keeps the uncut name, which the 13 cells on the screen could not
  // give back.
  Chooser.SelectedEntry = 1;
  MoveHighlight();
  EXPECT_EQ(ScriptedAttr(9, 19), kAttrEntry);
  EXPECT_EQ(ScriptedRow(10).substr(19, 13), "a_directory_n");
  EXPECT_EQ(ScriptedAttr(10, 25), kAttrHighlight);
  EXPECT_EQ(Chooser.HighlightName, "a_directory_name_longer_than_13");

  // Into the right column: row 9 + entry mod 10, column 35.
  Chooser.SelectedEntry = 12;
  MoveHighlight();
  EXPECT_EQ(ScriptedAttr(10, 19), kAttrEntry);
  // The long name is entry 1 and d10 is entry 2, so entry 12 is d20.
  EXPECT_EQ(ScriptedRow(11).substr(35, 13), "d20          ");
  EXPECT_EQ(ScriptedAttr(11, 35), kAttrHighlight);
  EXPECT_EQ(Screen.cursor_row, 11);
  EXPECT_EQ(Screen.cursor_col, 35);
}

TEST_F(EntryList, EmptyOrMissingDirectoriesGiveDotDotAlone) {
  for (const std::string& dir : {listed.path(), listed.path() + "/missing"}) {
    SCOPED_TRACE(dir);
    // A plain file is no entry, so a directory holding only this one must list like an empty one.
    listed.Write("only_a_file", "x");
    List(dir);
    EXPECT_EQ(Chooser.EntryCount, 0);
    // With no entries there is no count to divide 28 by; the scale is then 0 and the thumb stands
    // at column 19.
    EXPECT_EQ(Chooser.ThumbScale, 0);
    EXPECT_EQ(ReadEntry(0), "..");
    EXPECT_EQ(ThumbColumn(), 19);
    DrawDirectoryDialog();
    Chooser.FirstVisibleEntry = 0;
    DrawEntryPage();
    EXPECT_EQ(ScriptedRow(9).substr(19, 13), "..           ");
    EXPECT_EQ(ScriptedRow(10).substr(19, 13), std::string(13, ' '));
    EXPECT_EQ(ScriptedRow(9).substr(35, 13), std::string(13, ' '));
    SlotsCloseAll();
  }
}

TEST_F(EntryList, DriveRootListsWithoutAnExtraSeparator) {
  Dirs.InputDirectory = "C:\\";
  BuildEntryList();
  EXPECT_EQ(Chooser.ListingDirectory, "C:\\");
  // "/tmp" lies on every Linux root.
  bool found = false;
  // Starts at 1 to pass over ".." and includes EntryCount itself, which is the index of the last
  // entry.
  for (int k = 1; k <= Chooser.EntryCount; ++k) found = found || ReadEntry(k) == "tmp";
  EXPECT_TRUE(found);
}
