/*
 * Checks the text console: cursor movement, scrolling, colours, number fields, key input and
 * progress dots. The ConsoleTest cases draw on a scripted console in this process and read Screen
 * and the scripted rows directly. Cases that need keys or ticks go through RunScenario, which
 * takes a script of keys and a body, and they inspect the result it returns. Those bodies call
 * OpenConsole before anything else.
 */
#include <gtest/gtest.h>

#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "support/scenario.h"
#include "support/temp_dir.h"
#include "terminal/screen_model.h"

class ConsoleTest : public ::testing::Test {
 protected:
  // Runs before each ConsoleTest case, so the cases can draw without calling OpenConsole.
  void SetUp() override { UseScriptedConsoleInProcess(); }
};

TEST_F(ConsoleTest, PrintTextWrapsAndScrollsOnlyOffTheBottomRow) {
  // Eighty characters fill row 23 exactly; the cursor wraps to row 24, which still exists, so
  // nothing moves.
  MoveCursor(23, 0);
  PrintText("A" + std::string(79, 'x'));
  EXPECT_EQ(Screen.cursor_row, 24);
  EXPECT_EQ(Screen.cursor_col, 0);
  EXPECT_EQ(ScriptedRow(23)[0], 'A');  // no scroll yet

  // The same text length on the last row has no row to wrap to, so the screen moves up by one: A
  // goes from row 23 to 22, B lands on 23 and row 24 is blank.
  MoveCursor(24, 0);
  PrintText("B" + std::string(79, 'y'));
  EXPECT_EQ(Screen.cursor_row, 24);
  EXPECT_EQ(Screen.cursor_col, 0);
  EXPECT_EQ(ScriptedRow(22)[0], 'A');  // scrolled once
  EXPECT_EQ(ScriptedRow(23)[0], 'B');
  EXPECT_EQ(ScriptedRow(24), std::string(80, ' '));
}

TEST_F(ConsoleTest, EndLineScrollsOnlyOnTheLastRow) {
  // "top" on row 0 is the marker: it survives the line end on row 10 and is lost once row 24
  // scrolls.
  MoveCursor(0, 5);
  PrintText("top");
  MoveCursor(10, 7);
  EndLine();
  EXPECT_EQ(Screen.cursor_row, 11);
  EXPECT_EQ(Screen.cursor_col, 0);
  EXPECT_EQ(ScriptedRow(0).substr(5, 3), "top");
  MoveCursor(24, 7);
  EndLineIndented();
  EXPECT_EQ(Screen.cursor_row, 24);
  EXPECT_EQ(Screen.cursor_col, 2);
  EXPECT_EQ(ScriptedRow(0), std::string(80, ' '));  // "top" scrolled away
}

TEST_F(ConsoleTest, ControlBytesAreDrawnAsGlyphsInTheCurrentColour) {
  // Colour code 27 stands for attribute 3. Carriage return and line feed must take a cell each,
  // moving the cursor from column 4 to 7 on the same row.
  SetTextColour(27);
  MoveCursor(3, 4);
  PrintText(std::string("\x0d\x0a\xdb", 3));
  EXPECT_EQ(ScriptedRow(3).substr(4, 3), std::string("\x0d\x0a\xdb", 3));
  EXPECT_EQ(ScriptedAttr(3, 4), 3);
  EXPECT_EQ(Screen.cursor_col, 7);
}

TEST(ColourCodes, AttributeIsForegroundPlusSixteenTimesBackground) {
  // For example, code 138 gives 63, which is 15 + 16 * 3.
  struct Case { int code; int attr; } cases[] = {
      {44, 132}, {63, 7}, {138, 63}, {18, 2}, {27, 3}, {28, 19}, {12, 49}, {64, 23}, {1, 16}, {137, 47}};
  for (const Case& c : cases) EXPECT_EQ(AttributeForColourCode(c.code), c.attr) << "code " << c.code;
}

TEST(NumberTexts, FieldIsSevenCharactersRightJustified) {
  // The extremes matter: -32768 has six characters and still leaves one blank in the field of
  // seven.
  struct Case { std::int16_t value; const char* field; const char* text; } cases[] = {
      {5, "      5", "5"},   {0, "      0", "0"},           {-5, "     -5", "-5"},
      {-32768, " -32768", "-32768"}, {32767, "  32767", "32767"}, {15, "     15", "15"}};
  for (const Case& c : cases) {
    EXPECT_EQ(NumberField(c.value), c.field);
    EXPECT_EQ(NumberText(c.value), c.text);
  }
  EXPECT_EQ(TrimText("  a b  "), "a b");
  EXPECT_EQ(TrimText("\ta "), "\ta");  // only blanks are trimmed
  EXPECT_EQ(TrimText("   "), "");
}

TEST(ConsoleKeys, KeyPressedDuringWorkIsConsumedByProgressTick) {
  TempDir dir;
  ScenarioResult result = RunScenario(
      dir.path(),
      [] {
        // The tick swallows this key, so WaitForKey returns the z queued behind it.
        ScriptedKey('q', false, true);  // typed while work runs
        ScriptedKey('z');
      },
      [] {
        OpenConsole();
        ProgressTick();
        KeyEvent key = WaitForKey();
        PrintText(key.text);
      });
  ASSERT_TRUE(result.returned) << result.Dump();
  EXPECT_EQ(result.Text(0, 0, 1), "z");
}

TEST(ConsoleKeys, ProgressTickPrintsADotEverySixtyFourUnits) {
  TempDir dir;
  ScenarioResult result = RunScenario(dir.path(), nullptr, [] {
    OpenConsole();
    Startup.TickInterval = 64;
    // 202 ticks make three full units of 64 and ten left over, which must not show as a fourth
    // dot.
    for (int i = 0; i < 64 * 3 + 10; ++i) ProgressTick();
  });
  ASSERT_TRUE(result.returned) << result.Dump();
  EXPECT_EQ(result.Text(0, 0, 4), "... ");
}

TEST(ConsoleKeys, LineInputEchoesAndTakesBackspace) {
  TempDir dir;
  // Key 8 takes back the x, so the 3 lands in its column and the line reads 123.
  ScenarioResult result = RunScenario(
      dir.path(), [] { ScriptedText("12x"); ScriptedKey(8); ScriptedText("3\n"); },
      [] {
        OpenConsole();
        MoveCursor(4, 10);
        std::string line = ReadLineInput(79);
        MoveCursor(6, 0);
        PrintText("[" + line + "]");
      });
  ASSERT_TRUE(result.returned) << result.Dump();
  EXPECT_EQ(result.Text(4, 10, 4), "123 ");
  EXPECT_EQ(result.Text(6, 0, 5), "[123]");
}

TEST(ConsoleKeys, ManyTicksAtOnceShowTheSameDotsAsOneByOne) {
  for (int count : {0, 1, 63, 64, 65, 200, 1000}) {
    TempDir dir;
    // The inner lambda captures by value because it runs after this call has returned and its
    // parameter is gone.
    auto run = [count](bool at_once) {
      return [count, at_once] {
        OpenConsole();
        Startup.TickInterval = 64;
        // Starting at 17 lets a batch shorter than 64 cross a dot: 17 + 63 = 80.
        for (int i = 0; i < 17; ++i) ProgressTick();  // a counter already under way
        if (at_once) {
          ProgressTicks(count);
        } else {
          for (int i = 0; i < count; ++i) ProgressTick();
        }
        // These ticks expose a wrong remainder left by the batch. For 1000 the total is 1087, or
        // 16 * 64 + 63, so a counter one too high would show a seventeenth dot.
        for (int i = 0; i < 70; ++i) ProgressTick();
      };
    };
    ScenarioResult one_by_one = RunScenario(dir.path(), nullptr, run(false));
    ScenarioResult at_once = RunScenario(dir.path(), nullptr, run(true));
    EXPECT_EQ(one_by_one.rows, at_once.rows) << count;
    EXPECT_EQ(one_by_one.cursor_col, at_once.cursor_col) << count;
  }
}
