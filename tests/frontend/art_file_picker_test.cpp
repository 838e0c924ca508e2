/*
 * Runs the art file picker on scratch directories and checks what it draws, where highlight and
 * cursor stand, and which name comes back. RunPicker takes a directory, a function that queues
 * keys and clicks, and a flag: with true the tests look at a picker still on screen, with false
 * they follow it to its return or queue a stop themselves. The numbers rest on a grid of 20 rows
 * (2 to 21) and 5 columns of 12-character cells set 16 columns apart, so a page holds 100 names.
 * The last test checks the key filter PickerKeyCode by itself.
 */
#include "frontend/art_file_picker.h"

#include <gtest/gtest.h>

#include "files/dos_path.h"
#include "frontend_fixtures.h"
#include "scripted/scripted_console.h"
#include "terminal/key_event.h"

namespace {

std::string Blocks(int count) { return std::string(count, kBlock); }

// The selected name as the selection line shows it.
std::string SelectedName(const ScenarioResult& screen) { return TrimRight(screen.Text(23, 16, 12)); }

}  // namespace

TEST(ArtFilePicker, ShowsTheArchivesInTheFramedPage) {
  TempDir dir;
  // The names are given out of order and in mixed case, so both the sorting and the unchanged
  // spelling show in the cells checked below.
  WriteArchives(dir, {"beta.tlb", "ALPHA.TLB", "Gamma.Tlb"});
  // Three entries that must stay out of the list: another extension, a leading dot, and a
  // directory whose name matches the pattern. The blank row 5 checked further down proves that
  // none of them became a fourth entry.
  dir.Write("notes.txt", "x");
  dir.Write(".hidden.tlb", "x");
  dir.MakeDir("folder.tlb");
  PickerOutcome run = RunPicker(dir.path(), nullptr, true);
  const ScenarioResult& s = run.screen;
  ASSERT_TRUE(s.stopped) << s.Dump();

  const std::string heading = "Imported art (*.tlb) files in " + HostToDosPath(dir.path());
  // The heading starts at column 2 and the page number at column 62, which leaves 60 cells. A
  // longer path would be shortened on screen and the comparison with the full heading would fail
  // for the wrong reason.
  ASSERT_LE(heading.size(), 60u) << "the test directory's path is expected to be short";
  EXPECT_EQ(s.Text(0, 0, 2), Blocks(2));
  EXPECT_EQ(s.Text(0, 2, static_cast<int>(heading.size())), heading) << s.Dump();
  EXPECT_EQ(s.Attr(0, 2), kAttrHeading);
  EXPECT_EQ(s.Text(0, 62, 12), "Page: 1 of 1");
  EXPECT_EQ(s.Attr(0, 73), kAttrHeading);
  EXPECT_EQ(s.Text(0, 74), Blocks(6));
  EXPECT_EQ(s.Attr(0, 74), kAttrFrame);
  for (int row = 1; row <= 22; ++row) {
    EXPECT_EQ(s.Text(row, 0, 1), Blocks(1)) << row;
    EXPECT_EQ(s.Text(row, 79, 1), Blocks(1)) << row;
    EXPECT_EQ(s.Attr(row, 0), kAttrFrame);
    EXPECT_EQ(s.Attr(row, 40), kAttrFrame);
  }
  EXPECT_EQ(s.Text(23, 0, 2), Blocks(2));
  EXPECT_EQ(s.Text(23, 2, 14), "Selected file=");
  EXPECT_EQ(s.Attr(23, 2), kAttrHeading);
  // The label takes columns 2 to 15, so the name starts at 16. A name of up to 12 characters is
  // padded to column 27, and the frame takes the remaining 52 columns from 28.
  EXPECT_EQ(s.Text(23, 16, 12), "ALPHA.TLB   ");
  EXPECT_EQ(s.Attr(23, 27), kAttrHeading);
  EXPECT_EQ(s.Text(23, 28), Blocks(52));
  EXPECT_EQ(s.Attr(23, 28), kAttrFrame);
  EXPECT_EQ(s.Row(24), std::string(80, ' '));

  // Name order without regard to case, spelled as on disk; the highlight
  // covers the whole 12-character cell.
  EXPECT_EQ(s.Text(2, 2, 12), "ALPHA.TLB   ");
  for (int col = 2; col < 14; ++col) EXPECT_EQ(s.Attr(2, col), kAttrHighlight) << col;
  EXPECT_EQ(s.Attr(2, 14), kAttrFrame);
  EXPECT_EQ(s.Text(3, 2, 12), "beta.tlb    ");
  EXPECT_EQ(s.Attr(3, 2), kAttrEntry);
  // "beta.tlb" has 8 characters and ends at column 9, so column 10 must still carry the frame's
  // attribute. The highlighted cell above differs: its attribute runs on to column 13.
  EXPECT_EQ(s.Attr(3, 10), kAttrFrame) << "names are printed, not padded, outside the highlight";
  EXPECT_EQ(s.Text(4, 2, 12), "Gamma.Tlb   ");
  EXPECT_EQ(s.Row(5), std::string(1, kBlock) + std::string(78, ' ') + Blocks(1));
  EXPECT_EQ(s.cursor_row, 2);
  EXPECT_EQ(s.cursor_col, 2);
}

TEST(ArtFilePicker, EnterReturnsTheNameAndEscReturnsNothing) {
  TempDir dir;
  WriteArchives(dir, NumberedNames(5));
  // The highlight starts on entry 0, so two Downs reach entry 2, which is a002.tlb.
  PickerOutcome enter = RunPicker(dir.path(), [] {
    ScriptedKey(kScanDown, true);
    ScriptedKey(kScanDown, true);
    ScriptedKey(kKeyEnter);
  }, false);
  ASSERT_TRUE(enter.screen.returned) << enter.screen.Dump();
  EXPECT_EQ(enter.picked, "a002.tlb");
  // The picker must leave a blank screen behind when it returns, frame included.
  for (int row = 0; row < 25; ++row) EXPECT_EQ(enter.screen.Row(row), std::string(80, ' ')) << row;

  // The highlight is moved before Esc, so an implementation that returned the current selection
  // would give a001.tlb here instead of an empty name.
  PickerOutcome esc = RunPicker(dir.path(), [] {
    ScriptedKey(kScanDown, true);
    ScriptedKey(kKeyEsc);
  }, false);
  ASSERT_TRUE(esc.screen.returned) << esc.screen.Dump();
  EXPECT_EQ(esc.picked, "");
  EXPECT_EQ(esc.screen.Row(2), std::string(80, ' '));
}

TEST(ArtFilePicker, KeysMoveTheHighlightAcrossColumnsAndPages) {
  TempDir dir;
  WriteArchives(dir, NumberedNames(250));  // pages of 100, 100 and 50
  constexpr bool kExt = true;
  // The selected entry, its page and the cell that shows it (rows 2 to 21,
  // columns 2, 18, 34, 50 and 66, filled column by column).
  struct Case {
    const char* what;
    // Each key is its code and whether it is an extended key. The flag matters because a letter
    // can have the same code as an arrow key.
    std::vector<std::pair<int, bool>> keys;
    // The index counts over all pages, and the cell follows from it. Entry 249 is 49 on page 3
    // (249 - 200), which is column 2, row 9 of the grid, so it shows at screen column 2 + 2 * 16 =
    // 34 and row 2 + 9 = 11.
    int selected;
    const char* page;
    int row, col;
  } cases[] = {
      {"start", {}, 0, "Page: 1 of 3", 2, 2},
      {"down", {{kScanDown, kExt}}, 1, "Page: 1 of 3", 3, 2},
      {"up on entry 0", {{kScanUp, kExt}}, 0, "Page: 1 of 3", 2, 2},
      {"left on entry 0", {{kScanLeft, kExt}}, 0, "Page: 1 of 3", 2, 2},
      {"page up on page 1", {{kScanDown, kExt}, {kScanPageUp, kExt}}, 0, "Page: 1 of 3", 2, 2},
      {"right", {{kScanRight, kExt}}, 20, "Page: 1 of 3", 2, 18},
      {"right from the fifth column", {{kScanRight, kExt}, {kScanRight, kExt}, {kScanRight, kExt}, {kScanRight, kExt},
                                       {kScanDown, kExt}, {kScanRight, kExt}}, 101, "Page: 2 of 3", 3, 2},
      {"left back to the first page", {{kScanPageDown, kExt}, {kScanLeft, kExt}}, 80, "Page: 1 of 3", 2, 66},
      {"page down", {{kScanPageDown, kExt}}, 100, "Page: 2 of 3", 2, 2},
      {"page down on the last page", {{kScanPageDown, kExt}, {kScanPageDown, kExt}, {kScanPageDown, kExt}}, 249,
       "Page: 3 of 3", 11, 34},
      {"right near the end", {{kScanPageDown, kExt}, {kScanPageDown, kExt}, {kScanUp, kExt}, {kScanRight, kExt},
                              {kScanRight, kExt}, {kScanRight, kExt}}, 249, "Page: 3 of 3", 11, 34},
      {"end jumps to the last page", {{kScanEnd, kExt}}, 249, "Page: 3 of 3", 11, 34},
      {"down on the last entry", {{kScanEnd, kExt}, {kScanDown, kExt}}, 249, "Page: 3 of 3", 11, 34},
      {"home from the last page", {{kScanEnd, kExt}, {kScanHome, kExt}}, 0, "Page: 1 of 3", 2, 2},
      {"letters, digits and other keys", {{'x', false}, {'5', false}, {' ', false}, {'H', false}, {59, kExt}}, 0,
       "Page: 1 of 3", 2, 2},
  };
  // Each case opens a new picker, so its keys count from entry 0. Right and Left move by 20, Page
  // Up and Page Down by 100, and a move past the end stops at the last entry: in "right near the
  // end" the keys go 100, 200, 199, 219, 239 and then 249 rather than 259.
  for (const Case& c : cases) {
    PickerOutcome run = RunPicker(dir.path(), [&c] {
      for (auto [code, extended] : c.keys) ScriptedKey(code, extended);
    }, true);
    const ScenarioResult& s = run.screen;
    ASSERT_TRUE(s.stopped) << c.what << "\n" << s.Dump();
    EXPECT_EQ(SelectedName(s), NumberedName(c.selected)) << c.what << "\n" << s.Dump();
    EXPECT_EQ(s.Text(0, 62, 12), c.page) << c.what;
    // The numbered names have 8 characters, so four blanks fill the 12-character cell. This also
    // catches remains of a longer text in the cell.
    EXPECT_EQ(s.Text(c.row, c.col, 12), NumberedName(c.selected) + "    ") << c.what;
    EXPECT_EQ(s.Attr(c.row, c.col), kAttrHighlight) << c.what;
    EXPECT_EQ(s.cursor_row, c.row) << c.what;
    EXPECT_EQ(s.cursor_col, c.col) << c.what;
  }
}

TEST(ArtFilePicker, PageTwoOfTwoHoldsTheHundredAndFirstArchive) {
  TempDir dir;
  // One name more than a page holds, the smallest count that needs a second page.
  WriteArchives(dir, NumberedNames(101));
  PickerOutcome first = RunPicker(dir.path(), nullptr, true);
  EXPECT_EQ(first.screen.Text(0, 62, 12), "Page: 1 of 2");
  // Entry 99 is 4 * 20 + 19: the fifth column at screen column 66 and the last grid row, 2 + 19 =
  // 21.
  EXPECT_EQ(first.screen.Text(21, 66, 8), "a099.tlb") << "entry 99 in the last cell";
  PickerOutcome second = RunPicker(dir.path(), [] { ScriptedKey(kScanPageDown, true); }, true);
  const ScenarioResult& s = second.screen;
  EXPECT_EQ(s.Text(0, 62, 12), "Page: 2 of 2") << s.Dump();
  EXPECT_EQ(SelectedName(s), "a100.tlb");
  EXPECT_EQ(s.Text(2, 2, 8), "a100.tlb");
  // The second page must not keep names drawn by the first one, which had an entry in this row.
  EXPECT_EQ(s.Row(3), std::string(1, kBlock) + std::string(78, ' ') + Blocks(1));
  PickerOutcome back = RunPicker(dir.path(), [] {
    ScriptedKey(kScanPageDown, true);
    ScriptedKey(kScanPageUp, true);
  }, true);
  EXPECT_EQ(back.screen.Text(0, 62, 12), "Page: 1 of 2");
  EXPECT_EQ(SelectedName(back.screen), "a000.tlb");
}

TEST(ArtFilePicker, AClickOnANameSelectsItAndOtherClicksDoNothing) {
  TempDir dir;
  WriteArchives(dir, NumberedNames(25));  // column 0 full, column 1 holds 5
  struct Case {
    // A cell in column 0 covers screen columns 2 to 13 and one in column 1 covers 18 to 29;
    // columns 14 to 17 belong to neither. Row 3, column 18 is therefore entry 20 + 1 = 21.
    int row, col;
    const char* picked;  // "" : ignored, Enter then picks entry 0
  } cases[] = {
      {3, 18, "a021.tlb"},  // first character of a cell in column 1
      {2, 13, "a000.tlb"},  // last character of a cell
      {6, 29, "a024.tlb"},  // last character of the last name's cell
      {2, 14, ""},          // the gap between columns
      {2, 17, ""},
      {0, 5, ""},           // the frame
      {22, 5, ""},
      {5, 0, ""},
      {5, 1, ""},
      {7, 18, ""},          // an empty cell after the last name
      {2, 34, ""},
  };
  for (const Case& c : cases) {
    // A click on a name ends the picker at once, so the two keys after it have no effect. After an
    // ignored click, Down moves to entry 1 and Enter returns a001.tlb. Without the Down, an
    // ignored click could not be told from a click that picked a000.tlb.
    PickerOutcome run = RunPicker(dir.path(), [&c] {
      ScriptedClick(c.row, c.col);
      ScriptedKey(kScanDown, true);
      ScriptedKey(kKeyEnter);
    }, false);
    ASSERT_TRUE(run.screen.returned) << run.screen.Dump();
    // An empty string in the table stands for an ignored click, whose result comes from the keys:
    // a001.tlb.
    const std::string expected = *c.picked ? c.picked : "a001.tlb";
    EXPECT_EQ(run.picked, expected) << "click at " << c.row << "," << c.col;
  }
}

TEST(ArtFilePicker, AClickOnTheSecondPageCountsFromItsFirstEntry) {
  TempDir dir;
  WriteArchives(dir, NumberedNames(130));
  PickerOutcome run = RunPicker(dir.path(), [] {
    ScriptedKey(kScanPageDown, true);
    ScriptedClick(4, 20);  // column 1, row 2: entry 100 + 22
  }, false);
  EXPECT_EQ(run.picked, "a122.tlb");
}

TEST(ArtFilePicker, LongNamesAreCutInTheirCellsAndReturnedWhole) {
  TempDir dir;
  const std::string long_name = "a_very_long_archive_name.tlb";
  // In name order these are entries 0, 1, 2 and 3: the spelling with "name" comes before the one
  // with "nbme", then b.tlb, then the accented name. They show in rows 2 to 5.
  WriteArchives(dir, {long_name, "a_very_long_archive_nbme.tlb", "b.tlb", "caf\xC3\xA9.tlb"});
  PickerOutcome shown = RunPicker(dir.path(), nullptr, true);
  const ScenarioResult& s = shown.screen;
  EXPECT_EQ(s.Text(2, 2, 12), "a_very_long_") << s.Dump();
  EXPECT_EQ(s.Text(2, 14, 4), "    ");
  EXPECT_EQ(s.Attr(2, 14), kAttrFrame);
  // The 13th character must be blank: a cut name may not run into the gap between the columns.
  EXPECT_EQ(s.Text(3, 2, 13), "a_very_long_ ");
  // The selection line shows the whole name, so names that share their
  // first 12 characters can be told apart, and the frame behind it.
  // The 28 characters from column 16 reach column 43; the frame follows.
  EXPECT_EQ(s.Text(23, 16, 28), long_name);
  EXPECT_EQ(s.Text(23, 44), Blocks(36));
  // A name from disk in UTF-8 shows as its code page 437 glyphs.
  EXPECT_EQ(s.Text(5, 2, 8), "caf\x82.tlb");

  // Moving down twice passes both 28-character names before it reaches b.tlb, so the selection
  // line must paint the frame over their tails from column 28 on.
  PickerOutcome shorter = RunPicker(dir.path(), [] {
    ScriptedKey(kScanDown, true);
    ScriptedKey(kScanDown, true);
  }, true);
  EXPECT_EQ(shorter.screen.Text(23, 16, 12), "b.tlb       ");
  EXPECT_EQ(shorter.screen.Text(23, 28), Blocks(52)) << "a shorter name covers a longer one";
  EXPECT_EQ(shorter.screen.Attr(23, 30), kAttrFrame);

  PickerOutcome picked = RunPicker(dir.path(), [] { ScriptedKey(kKeyEnter); }, false);
  EXPECT_EQ(picked.picked, long_name);
  // End goes to the accented name, the last in order. Its two UTF-8 bytes were drawn as one glyph,
  // yet the result must hold the original bytes, since the converted form would not name the file
  // on disk.
  PickerOutcome utf8 = RunPicker(dir.path(), [] {
    ScriptedKey(kScanEnd, true);
    ScriptedKey(kKeyEnter);
  }, false);
  EXPECT_EQ(utf8.picked, "caf\xC3\xA9.tlb") << "opened by its bytes";
}

TEST(ArtFilePicker, NoArchiveShowsTheBlinkingMessageAndReturnsNothing) {
  TempDir dir;
  dir.Write("castle.dif", "x");
  dir.Write("readme.txt", "x");
  // The message waits for a key, so the stop queued here catches it on screen. The run below
  // presses Enter instead and follows the picker to its empty result.
  PickerOutcome run = RunPicker(dir.path(), [] { ScriptedStop(); }, false);
  const ScenarioResult& s = run.screen;
  ASSERT_TRUE(s.stopped) << s.Dump();
  const std::string message = "No '*.tlb' files are located in " + HostToDosPath(dir.path());
  EXPECT_EQ(s.Text(1, 2, static_cast<int>(message.size())), message) << s.Dump();
  EXPECT_EQ(s.Attr(1, 2), kAttrNoFiles);
  EXPECT_EQ(s.Text(23, 2, 23), "Press enter to continue");
  EXPECT_EQ(s.Attr(23, 2), kAttrNormal);

  PickerOutcome done = RunPicker(dir.path(), [] { ScriptedKey(kKeyEnter); }, false);
  ASSERT_TRUE(done.screen.returned);
  EXPECT_EQ(done.picked, "");
  EXPECT_TRUE(LeftBehindIn(dir).empty()) << "no work file when nothing was found";
}

TEST(ArtFilePicker, ALongInputDirectoryKeepsTheHeadingOnTheTopRow) {
  TempDir dir;
  const std::string deep = "a_rather_long_name/dungeon/level1/walls";
  dir.MakeDir(deep);
  WriteArchives(dir, {"x.tlb"}, deep);
  // The heading's fixed part has 30 characters and starts at column 2, so 48 more fill the row to
  // column 79. A path above 48 would wrap onto row 1 if it were printed whole, which is the case
  // this test needs.
  ASSERT_GT(HostToDosPath(dir.File(deep)).size(), 48u);
  PickerOutcome run = RunPicker(dir.File(deep), nullptr, true);
  const ScenarioResult& s = run.screen;
  // The drive and the last whole directory names that fit in the 30 cells
  // before the page number.
  const std::string heading = "Imported art (*.tlb) files in C:\\..\\DUNGEON\\LEVEL1\\WALLS";
  EXPECT_EQ(s.Text(0, 2, static_cast<int>(heading.size())), heading) << s.Dump();
  // The heading's 56 characters end at column 57; the frame and the page number follow.
  ASSERT_EQ(heading.size(), 56u);
  // Columns 58 to 61 are frame, 62 to 73 the page number and 74 to 79 frame again: 4 + 12 + 6 = 22
  // cells, the rest of the row.
  EXPECT_EQ(s.Text(0, 58), Blocks(4) + "Page: 1 of 1" + Blocks(6));
  EXPECT_EQ(s.Row(1), std::string(1, kBlock) + std::string(78, ' ') + Blocks(1)) << "nothing wraps onto the frame";
}

// A result of 0 means the key is to be ignored. The extended flag must be looked at before the
// code is, or typing a letter would move the highlight.
TEST(PickerKeyCode, KeepsEnterEscAndExtendedKeysOnly) {
  EXPECT_EQ(PickerKeyCode(MakeKey(13)), 13);
  EXPECT_EQ(PickerKeyCode(MakeKey(27)), 27);
  EXPECT_EQ(PickerKeyCode(MakeKey(kScanDown, 1)), kScanDown);
  EXPECT_EQ(PickerKeyCode(MakeKey(kScanF1, 1)), kScanF1);
  EXPECT_EQ(PickerKeyCode(MakeKey('P')), 0) << "the letter whose code is Down's scan code";
  EXPECT_EQ(PickerKeyCode(MakeKey('1')), 0);
  // An event with nothing filled in must count as no key, too.
  EXPECT_EQ(PickerKeyCode(KeyEvent{}), 0);
}
