#include <gtest/gtest.h>

#include "files/dos_path.h"
#include "scripted/scripted_console.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

std::string DosForm(const std::string& host) { return HostToDosPath(host); }

// The menu as Part of the start-up draws it, stopped at its key wait.
ScenarioResult MenuShownIn(const std::string& dir, const std::function<void()>& keys = nullptr) {
  return RunWholeProgram(dir, {}, [keys] {
    if (keys) keys();
    ScriptedStop();
  });
}

}  // namespace

TEST(MainMenu, ShowsTitleDirectoryAndChoicesInTheirColours) {
  TempDir dir;
  ScenarioResult menu = MenuShownIn(dir.path());
  ASSERT_TRUE(menu.stopped) << menu.Dump();
  struct Line { int row, col, colour_attr; std::string text; } lines[] = {
      {1, 21, 2, "NEVRATH Conversion Program, V1.20"},
      {2, 32, 2, "By: Ostrevik"},
      {5, 2, 3, "Current Input directory is " + DosForm(dir.path())},
      {7, 2, 3, "Select a number, 1 to 3"},
      {9, 2, 3, "1)  Convert TLB files to PCX images.."},
      {10, 2, 3, "2)  Change Input directory.."},
      {11, 2, 3, "3)  Quit.."},
      {13, 2, 3, "Number: "},
  };
  for (const Line& line : lines) {
    EXPECT_EQ(menu.Text(line.row, line.col, static_cast<int>(line.text.size())), line.text) << menu.Dump();
    EXPECT_EQ(menu.Attr(line.row, line.col), line.colour_attr) << "row " << line.row;
    EXPECT_EQ(menu.Text(line.row, 0, line.col), std::string(line.col, ' '));
  }
  EXPECT_EQ(menu.cursor_row, 13);
  EXPECT_EQ(menu.cursor_col, 10);
  EXPECT_EQ(menu.Row(0), std::string(80, ' '));
}

TEST(MainMenu, InputDirectoryIsTheUpperCaseDosFormOfTheStartDirectory) {
  TempDir dir;
  dir.MakeDir("Ann/Art");
  ScenarioResult menu = MenuShownIn(dir.File("Ann/Art"));
  std::string expected = "C:" + DosForm(dir.path()).substr(2) + "\\ANN\\ART";
  EXPECT_EQ(menu.Text(5, 29, static_cast<int>(expected.size())), expected) << menu.Dump();
}

TEST(MainMenu, OtherKeysChangeNothing) {
  TempDir dir;
  ScenarioResult before = MenuShownIn(dir.path());
  ScenarioResult after = MenuShownIn(dir.path(), [] {
    ScriptedText("x4 q");
    ScriptedKey(72, true);   // Up
    ScriptedKey(59, true);   // F1
  });
  ASSERT_TRUE(after.stopped);
  EXPECT_EQ(before.rows, after.rows);
  EXPECT_EQ(before.attrs, after.attrs);
  EXPECT_EQ(after.cursor_col, 10);
}

TEST(MainMenu, QuitByThreeOrEscClearsTheScreenWithoutAMessage) {
  for (int key : {int{'3'}, 27}) {
    TempDir dir;
    dir.Write("f1.tmp", "left over");
    dir.Write("art.tmp", "left over");
    dir.Write("big.tmp", "x");
    dir.Write("f2.tmp", "x");
    ScenarioResult result = RunWholeProgram(dir.path(), {}, [key] { ScriptedKey(key); });
    ASSERT_TRUE(result.ended) << result.Dump();
    EXPECT_EQ(result.status, 0);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(result.Row(row), std::string(80, ' ')) << row;
    // The user's own files named like work files are never touched (they
    // were once deleted as left-overs of an earlier run).
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"art.tmp", "big.tmp", "f1.tmp", "f2.tmp"}));
    EXPECT_EQ(dir.Read("f1.tmp"), "left over");
  }
}

TEST(MainMenu, LongInputDirectoryWrapsAndPushesLaterLinesDown) {
  TempDir dir;
  // "Current Input directory is " starts at column 2 and is 27 long, so a
  // directory of 51 characters reaches the last column and wraps.
  std::string base = DosForm(dir.path());
  std::string deep = dir.path();
  std::string shown = base;
  int n = 0;
  while (shown.size() < 51) {
    deep += "/d" + std::to_string(n);
    shown += "\\D" + std::to_string(n);
    ++n;
  }
  // Each step adds 3 characters: the directory has 51 to 53, so the line
  // takes two rows and the later lines move down by one.
  ASSERT_LE(shown.size(), 53u) << shown;
  dir.MakeDir(deep.substr(dir.path().size() + 1));
  ScenarioResult menu = MenuShownIn(deep);
  EXPECT_EQ(menu.Text(8, 2, 23), "Select a number, 1 to 3") << menu.Dump();
  EXPECT_EQ(menu.Text(14, 2, 8), "Number: ");
}
