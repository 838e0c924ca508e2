/*
 * Drives the conversion menu with scripted keys and looks at the screen and the .pcx files that
 * result. RunMenu enters the menu directly, while other tests start the whole program with a
 * pattern or call the list builder and the converter themselves. Key 1 leads through the picker to
 * one conversion and a question that can start it over; key 2 converts the whole list without
 * asking. A queued ScriptedStop serves two purposes: it freezes a screen for checking, or it
 * proves that nothing waited for another key, because the run then counts as returned and not as
 * stopped.
 */
#include "frontend/conversion_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "files/dos_path.h"
#include "frontend/art_list.h"
#include "frontend_fixtures.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "terminal/key_event.h"

namespace {

// The conversion menu as the main menu enters it (cyan on black current).
ScenarioResult RunMenu(const std::string& work_dir, const std::function<void()>& input) {
  return RunScenario(work_dir, input, [] {
    StartAsProgram();
    SetTextColour(27);
    ConversionMenu();
  });
}

// The row of the screen that holds a text, or -1.
int RowHolding(const ScenarioResult& screen, const std::string& text) {
  // Looks at each row by itself, from the top, and gives the first match. A text that wraps onto
  // the next row is not found.
  for (int row = 0; row < 25; ++row) {
    if (screen.Row(row).find(text) != std::string::npos) return row;
  }
  return -1;
}

// Returns the names in the order that List gives them, and the tests rely on that order when they
// check pictures[0] and pictures[1]. The extension is compared in lower case only, so a picture
// written as .PCX would not be counted.
std::vector<std::string> Pictures(const TempDir& dir, const std::string& under = "") {
  std::vector<std::string> pictures;
  for (const std::string& name : dir.List(under)) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".pcx") pictures.push_back(name);
  }
  return pictures;
}

}  // namespace

TEST(ConversionMenu, ShowsTheThreeMethods) {
  TempDir dir;
  ScenarioResult s = RunMenu(dir.path(), [] { ScriptedStop(); });
  ASSERT_TRUE(s.stopped) << s.Dump();
  struct Line { int row, col; std::string text; } lines[] = {
      {1, 21, "NEVRATH Conversion Program, V1.20"},
      {2, 32, "By: Ostrevik"},
      {5, 2, "Which method would you like to use?"},
      {7, 2, " 1) Convert a single file..."},
      {9, 2, " 2) Convert all of the TLB files..."},
      {11, 2, " 3) Return to main menu..."},
      {13, 2, "Number: "},
  };
  // The cells to the left must be blank and the text must start exactly at its column. Blanks at
  // the end are trimmed on both sides, as the screen row is filled up to column 79.
  for (const Line& line : lines) {
    EXPECT_EQ(s.Text(line.row, 0, line.col), std::string(line.col, ' ')) << line.row;
    EXPECT_EQ(TrimRight(s.Text(line.row, line.col)), TrimRight(line.text)) << s.Dump();
    EXPECT_EQ(s.Attr(line.row, line.col), kAttrNormal) << line.row;
  }
  EXPECT_EQ(s.cursor_row, 13);
  // The prompt "Number: " takes 8 characters from column 2, so the cursor waits at column 10.
  EXPECT_EQ(s.cursor_col, 10);
}

TEST(ConversionMenu, EveryKeyButOneAndTwoReturnsAtOnce) {
  TempDir dir;
  WriteArchives(dir, {"a.tlb"});
  // The untouched menu, kept for comparison: after each of the keys below, the whole screen must
  // still be equal to it.
  ScenarioResult menu = RunMenu(dir.path(), [] { ScriptedStop(); });
  // Covers digits next to the valid ones, a letter, Enter, Esc and an extended key.
  for (const std::pair<int, bool>& key : std::vector<std::pair<int, bool>>{
           {'3', false}, {kKeyEsc, false}, {'x', false}, {'0', false}, {kKeyEnter, false}, {kScanDown, true}}) {
    const int code = key.first;
    const bool extended = key.second;
    ScenarioResult s = RunMenu(dir.path(), [code, extended] {
      ScriptedKey(code, extended);
      ScriptedKey('1');  // would be read by a second chance
    });
    ASSERT_TRUE(s.returned) << code << "\n" << s.Dump();
    EXPECT_EQ(s.rows, menu.rows) << "key " << code << " draws nothing";
    EXPECT_TRUE(LeftBehindIn(dir).empty()) << "no list is built for key " << code;
  }
}

TEST(ConversionMenu, EscInThePickerReturnsWithoutAQuestion) {
  TempDir dir;
  WriteArchives(dir, {"a.tlb", "b.tlb"});
  ScenarioResult s = RunMenu(dir.path(), [] {
    // Key 1 opens the picker and Esc leaves it without a name. The menu must take the empty name
    // as the end, with neither a conversion nor the question about another file.
    ScriptedKey('1');
    ScriptedKey(kKeyEsc);
    ScriptedStop();  // never reached: nothing more is asked
  });
  ASSERT_TRUE(s.returned) << s.Dump();
  EXPECT_EQ(RowHolding(s, "convert another"), -1);
  EXPECT_TRUE(Pictures(dir).empty());
}

TEST(ConversionMenu, NoArchiveShowsTheMessageBelowTheMenuForEitherMethod) {
  for (int choice : {'1', '2'}) {
    TempDir dir;
    ScenarioResult s = RunMenu(dir.path(), [choice] {
      ScriptedKey(choice);
      ScriptedStop();
    });
    ASSERT_TRUE(s.stopped) << s.Dump();
    const std::string message = "No '*.tlb' files are located in " + HostToDosPath(dir.path());
    // The menu leaves the cursor on row 13, and the message goes on the row below it. The picker's
    // own test finds the same message on row 1, so its place follows from where the cursor was.
    EXPECT_EQ(s.Text(14, 2, static_cast<int>(message.size())), message) << s.Dump();
    EXPECT_EQ(s.Attr(14, 2), kAttrNoFiles);
    EXPECT_EQ(s.Text(23, 2, 23), "Press enter to continue");
    ScenarioResult done = RunMenu(dir.path(), [choice] {
      ScriptedKey(choice);
      ScriptedKey(kKeyEnter);
    });
    EXPECT_TRUE(done.returned) << done.Dump();
  }
}

TEST(ConversionMenu, SingleFileAsksForAnotherAndYesOpensThePickerAtTheFirstEntry) {
  TempDir dir;
  WriteArchives(dir, NumberedNames(3));
  ScenarioResult asked = RunMenu(dir.path(), [] {
    ScriptedKey('1');
    ScriptedKey(kScanDown, true);
    ScriptedKey(kKeyEnter);
    ScriptedStop();
  });
  ASSERT_TRUE(asked.stopped) << asked.Dump();
  // The row is searched for instead of fixed, because it depends on what the conversion has
  // printed before.
  const int row = RowHolding(asked, "Would you like to convert another file? (Y)es or (N)o:");
  ASSERT_GE(row, 0) << asked.Dump();
  EXPECT_EQ(asked.Text(row, 0, 2), "  ");
  EXPECT_EQ(asked.Attr(row, 2), kAttrNormal);
  // One choice must give one picture, although the directory holds three archives.
  EXPECT_EQ(Pictures(dir).size(), 1u);

  ScenarioResult again = RunMenu(dir.path(), [] {
    ScriptedKey('1');
    ScriptedKey(kScanDown, true);
    ScriptedKey(kKeyEnter);
    ScriptedKey('Y');
    ScriptedStop();
  });
  ASSERT_TRUE(again.stopped) << again.Dump();
  EXPECT_EQ(again.Text(0, 62, 12), "Page: 1 of 1") << again.Dump();
  // The first round chose a001.tlb, so a000.tlb here shows that the picker starts at the first
  // entry again and does not remember its last position.
  EXPECT_EQ(again.Text(23, 16, 12), "a000.tlb    ");
  EXPECT_EQ(again.Attr(2, 2), kAttrHighlight);

  // A new directory, since the runs above have left a picture in the other one and the count of 2
  // below must come from this run alone.
  TempDir fresh;
  WriteArchives(fresh, NumberedNames(3));
  ScenarioResult done = RunMenu(fresh.path(), [] {
    ScriptedKey('1');
    ScriptedKey(kKeyEnter);
    // The lower-case answer has to be accepted as well. It opens the picker again, where End
    // selects a002.tlb.
    ScriptedKey('y');
    ScriptedKey(kScanEnd, true);
    ScriptedKey(kKeyEnter);
    ScriptedKey('q');  // any key but Y ends the loop
    ScriptedStop();
  });
  ASSERT_TRUE(done.returned) << done.Dump();
  const std::vector<std::string> pictures = Pictures(fresh);
  ASSERT_EQ(pictures.size(), 2u) << done.Dump();
  // Just the first four characters are compared, so the test does not depend on how the rest of a
  // picture's name is made.
  EXPECT_EQ(pictures[0].substr(0, 4), "a000");
  EXPECT_EQ(pictures[1].substr(0, 4), "a002");
}

TEST(ConversionMenu, ChoiceTwoConvertsEveryArchiveWithoutAQuestion) {
  TempDir dir;
  // The upper-case name in the middle must be converted in its turn, and its picture is expected
  // to start with a lower-case 'b'.
  WriteArchives(dir, {"a.tlb", "B.TLB", "c.tlb"});
  dir.Write("notes.txt", "x");
  ScenarioResult s = RunMenu(dir.path(), [] {
    ScriptedKey('2');
    ScriptedStop();  // nothing waits for a key
  });
  ASSERT_TRUE(s.returned) << s.Dump();
  const std::vector<std::string> pictures = Pictures(dir);
  ASSERT_EQ(pictures.size(), 3u) << s.Dump();
  EXPECT_EQ(pictures[0][0], 'a');
  EXPECT_EQ(pictures[1][0], 'b');
  EXPECT_EQ(pictures[2][0], 'c');
}

TEST(ConversionMenu, TheBatchInHostModeConvertsTheCompanionFilesToo) {
  TempDir root;
  root.MakeDir("ART");
  root.MakeDir("DISK2");
  WriteArchives(root, {"a.tlb"}, "ART");
  root.Write("ART/CASTLE.DIF", "host file");
  // Has no archive in a disk folder, so it must be passed over without a picture and without
  // ending the batch.
  root.Write("ART/forest.dif", "no archive");
  WriteArchives(root, {"castle.tlb"}, "DISK2");
  // Written out instead of using RunMenu, because CompanionState has to be set between
  // StartAsProgram and the menu.
  ScenarioResult s = RunScenario(root.File("ART"), [] { ScriptedKey('2'); }, [] {
    StartAsProgram();
    Startup.CompanionState = 1;
    SetTextColour(27);
    ConversionMenu();
  });
  ASSERT_TRUE(s.returned) << s.Dump();
  const std::vector<std::string> pictures = Pictures(root, "ART");
  ASSERT_EQ(pictures.size(), 2u) << s.Dump();
  EXPECT_EQ(pictures[0][0], 'a');
  EXPECT_EQ(pictures[1].substr(0, 4), "cast") << "named from the archive, without its folder";
  // The archive is read from DISK2, but its picture belongs in the input directory, next to the
  // one made from a.tlb.
  EXPECT_TRUE(Pictures(root, "DISK2").empty());
}

TEST(ConversionMenu, ACommandLinePatternConvertsTheMatchingArchivesAndEnds) {
  TempDir dir;
  WriteArchives(dir, {"a1.tlb", "A2.TLB", "b1.tlb"});
  // The pattern has no extension and is in upper case, and it must still find a1.tlb as well as
  // A2.TLB. No input is given: with a pattern the program converts and ends with status 0 without
  // waiting for a key.
  ScenarioResult s = RunWholeProgram(dir.path(), {"A*"}, nullptr);
  ASSERT_TRUE(s.ended) << s.Dump();
  EXPECT_EQ(s.status, 0);
  const std::vector<std::string> pictures = Pictures(dir);
  ASSERT_EQ(pictures.size(), 2u) << s.Dump();
  EXPECT_EQ(pictures[0].substr(0, 2), "a1");
  EXPECT_EQ(pictures[1].substr(0, 2), "a2");
  EXPECT_TRUE(LeftBehindIn(dir).empty()) << "the work files are deleted at the end";
}

TEST(ConversionMenu, AnArchiveThatVanishesAfterTheListingEndsInTheErrorReport) {
  TempDir dir;
  WriteArchives(dir, {"a.tlb", "b.tlb", "c.tlb"});
  const std::string vanishing = dir.File("b.tlb");
  auto run = [&](const std::function<void()>& input) {
    return RunScenario(dir.path(), input, [&] {
      StartAsProgram();
      SetTextColour(27);
      // The order of these three calls is the point of the test: the list must already name b.tlb
      // when the file is removed, so that the converter meets a name with nothing behind it.
      ASSERT_TRUE(BuildArtList("*.tlb", kListModeBatch));
      std::remove(vanishing.c_str());
      ConvertListedArchives();
    });
  };
  ScenarioResult report = run([] { ScriptedStop(); });
  ASSERT_TRUE(report.stopped) << report.Dump();
  EXPECT_EQ(report.Text(1, 2, 14), "Error!  Code =") << report.Dump();
  EXPECT_EQ(report.Text(23, 2, 23), "Press enter to continue");

  // The first run has deleted b.tlb, so it is put back for the second run to list and remove
  // again.
  WriteArchives(dir, {"b.tlb"});
  ScenarioResult ended = run(nullptr);
  ASSERT_TRUE(ended.ended) << ended.Dump();
  EXPECT_FALSE(ended.crashed);
  EXPECT_EQ(ended.status, 1);
  const std::vector<std::string> pictures = Pictures(dir);
  // Both runs reach a.tlb before the missing file, and still one picture is expected in the
  // directory. None for c.tlb shows that the batch ends at the failure and does not go on with the
  // next name.
  ASSERT_EQ(pictures.size(), 1u) << "the archive before the vanished one was converted";
  EXPECT_EQ(pictures[0][0], 'a');
}
