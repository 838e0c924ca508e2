#include "frontend/conversion_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "frontend/art_list.h"
#include "frontend_fixtures.h"
#include "platform/dos_path.h"
#include "platform/key_event.h"
#include "platform/scripted_console.h"
#include "shell/console.h"
#include "shell/startup.h"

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
  for (int row = 0; row < 25; ++row) {
    if (screen.Row(row).find(text) != std::string::npos) return row;
  }
  return -1;
}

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
  for (const Line& line : lines) {
    EXPECT_EQ(s.Text(line.row, 0, line.col), std::string(line.col, ' ')) << line.row;
    EXPECT_EQ(TrimRight(s.Text(line.row, line.col)), TrimRight(line.text)) << s.Dump();
    EXPECT_EQ(s.Attr(line.row, line.col), kAttrNormal) << line.row;
  }
  EXPECT_EQ(s.cursor_row, 13);
  EXPECT_EQ(s.cursor_col, 10);
}

TEST(ConversionMenu, EveryKeyButOneAndTwoReturnsAtOnce) {
  TempDir dir;
  WriteArchives(dir, {"a.tlb"});
  ScenarioResult menu = RunMenu(dir.path(), [] { ScriptedStop(); });
  for (auto [code, extended] : std::vector<std::pair<int, bool>>{
           {'3', false}, {kKeyEsc, false}, {'x', false}, {'0', false}, {kKeyEnter, false}, {kScanDown, true}}) {
    ScenarioResult s = RunMenu(dir.path(), [code, extended] {
      ScriptedKey(code, extended);
      ScriptedKey('1');  // would be read by a second chance
    });
    ASSERT_TRUE(s.returned) << code << "\n" << s.Dump();
    EXPECT_EQ(s.rows, menu.rows) << "key " << code << " draws nothing";
    EXPECT_FALSE(dir.Exists("art.tmp")) << "no list is built for key " << code;
  }
}

TEST(ConversionMenu, EscInThePickerReturnsWithoutAQuestion) {
  TempDir dir;
  WriteArchives(dir, {"a.tlb", "b.tlb"});
  ScenarioResult s = RunMenu(dir.path(), [] {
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
