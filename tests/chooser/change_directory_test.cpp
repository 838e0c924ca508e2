/*
 * Runs the change-directory dialog from opening to its end on scripted keys and clicks, and checks
 * the screen, the directories reported and the settings file left behind. RunDialog hands a
 * scenario the input and a body that opens the console, loads the settings, runs the dialog and
 * prints its results, which the tests read back through Reported. The fixture gives each test a
 * fresh directory holding art/maps and docs. A scenario either returns, ends with a status or is
 * stopped by the script, and each test asserts the way it expects before trusting the rest.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "chooser/change_directory.h"
#include "chooser/dialog_drawing.h"
#include "chooser/dialog_loop.h"
#include "chooser/dialog_state.h"
#include "chooser/entry_file.h"
#include "chooser/list_round.h"
#include "chooser_test_support.h"
#include "files/fs_ops.h"
#include "program/program.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/temp_dir.h"
#include "terminal/key_event.h"

namespace {

// Keys and clicks for a scenario: text is typed as is; "v" in `keys`
// stands for the Down arrow.
std::function<void()> Type(const std::string& keys) {
  // keys is captured by value because the function is called later, when the argument may be gone.
  // Down goes out as an extended key, so a literal "v" cannot be typed through this helper.
  return [keys] {
    for (char c : keys) {
      if (c == 'v') {
        ScriptedKey(kScanDown, true);
      } else {
        ScriptedText(std::string(1, c));
      }
    }
  };
}

// Starts the program's settings lookup in dir, lets prepare adjust the
// state, opens the dialog and reports where it left the directories.
ScenarioResult RunDialog(const std::string& dir, const std::function<void()>& input,
                         const std::function<void()>& prepare = nullptr) {
  // prepare runs after LoadSettings and before the dialog opens, so the directory it sets is the
  // one the dialog starts from. The directories are printed after the dialog returns; a program
  // that ends inside it prints none.
  return RunScenario(dir, input, [prepare] {
    OpenConsole();
    LoadSettings();
    if (prepare) prepare();
    ChangeInputDirectory();
    PrintDirectories();
    std::printf("companion=%d\n", Startup.CompanionState);
  });
}

class ChangeDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    top.MakeDir("art/maps");
    top.MakeDir("docs");
  }
  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? top.path() : top.path() + "/" + relative;
  }
  TempDir top;
};

}  // namespace

TEST_F(ChangeDirectory, EnteringAndAcceptingSavesTheUpperCaseDirectory) {
  // An older, longer settings line that names nothing.
  top.Write("nevrath.ini", std::string(120, 'x') + "\r\nsecond line\r\n");
  // Down and Enter go into art. There ".." is on row 9 and maps on row 10, which is the row
  // clicked.
  ScenarioResult result = RunDialog(top.path(), [] {
    ScriptedKey(kScanDown, true);
    ScriptedKey(13);
    ScriptedClick(10, 20);  // maps, entered with one click
    ScriptedKey('O');
  });
  ASSERT_TRUE(result.returned) << result.Dump();
  const std::string chosen = Dos(Path("art/maps"));
  // The directory kept is the upper-case DOS form, while the process's own directory has the
  // host's spelling, so the two are compared separately.
  EXPECT_EQ(Reported(result, "input"), chosen);
  EXPECT_EQ(Reported(result, "cwd"), Path("art/maps"));
  EXPECT_EQ(Reported(result, "companion"), "0");
  // The whole file is compared, so anything left of the 120 characters or of the second line would
  // fail here.
  EXPECT_EQ(top.Read("nevrath.ini"), chosen + "\r\n");
  // The work files are gone from every directory the walk went through.
  for (const std::string& dir : {std::string(), std::string("art/"), std::string("art/maps/")}) {
    EXPECT_FALSE(top.Exists(dir + "art.tmp")) << dir;
    EXPECT_FALSE(top.Exists(dir + "f1.tmp")) << dir;
  }
  // C:\TMP\NEVRATH-TEST-XXXXXX\ART\MAPS has 35 characters: the field shows
  // its short form.
  ASSERT_EQ(chosen.size(), 35u) << chosen;
  EXPECT_EQ(result.Text(6, 19, 30), "C:\\..\\ART\\MAPS" + std::string(16, ' '));
  EXPECT_EQ(result.Text(9, 19, 13), "..           ");
}

TEST_F(ChangeDirectory, DotDotGoesUpAndAtTheRootListsTheRootAgain) {
  // The dialog opens with ".." highlighted, so Enter alone goes up from art to its parent before
  // "o" accepts.
  ScenarioResult up = RunDialog(Path("art"), Type("\ro"));
  EXPECT_EQ(Reported(up, "input"), Dos(Path()));
  EXPECT_EQ(Reported(up, "cwd"), Path());
  // The settings file goes to the start directory, wherever the walk ended.
  EXPECT_EQ(top.Read("art/nevrath.ini"), Dos(Path()) + "\r\n");

  // Two Enters on ".." at the root must both stay there. prepare moves the process's directory as
  // well as the input directory, yet the settings file is still expected in the start directory.
  ScenarioResult root = RunDialog(Path(), Type("\r\ro"), [] {
    Dirs.InputDirectory = "C:\\";
    FsChangeDirectory("C:\\");
  });
  EXPECT_EQ(Reported(root, "input"), "C:\\");
  EXPECT_EQ(Reported(root, "cwd"), "/");
  EXPECT_EQ(root.Text(6, 19, 30), "C:\\" + std::string(27, ' '));
  EXPECT_EQ(top.Read("nevrath.ini"), "C:\\\r\n");
}

TEST_F(ChangeDirectory, CancelAfterSeveralMovesRestoresTheOpeningTextAndWritesNothing) {
  // This spelling differs from what the dialog would produce itself: a lower-case drive, forward
  // slashes and a detour through "..". Getting it back character for character shows that
  // cancelling restores the saved text and not a normalised path.
  const std::string odd = "c:" + Path("art") + "/../art/";
  ScenarioResult result = RunDialog(
      Path(), [] { Type("\rv\rdcvv")(); ScriptedKey(27); },
      [odd] { Dirs.InputDirectory = odd; });
  // The script went up by "..", down into art again, through the drive prompt to drive C and two
  // entries down before Esc.
  ASSERT_TRUE(result.returned) << result.Dump();
  EXPECT_EQ(Reported(result, "input"), odd);
  EXPECT_EQ(Reported(result, "cwd"), Path("art"));
  EXPECT_FALSE(top.Exists("nevrath.ini"));
}

// The directory in the host file is the only mention of art here, and "o" accepts it at once. The
// OLD line in the start directory's nevrath.ini shows that this second file is left alone.
TEST_F(ChangeDirectory, HostModeSavesBesideTheHostFile) {
  top.MakeDir("PROGRAMS");
  top.Write("PROGRAMS/uashell.dat", Dos(Path("art")) + "\r\n");
  top.Write("nevrath.ini", "OLD\r\n");
  ScenarioResult result = RunDialog(Path(), Type("o"));
  ASSERT_TRUE(result.returned) << result.Dump();
  EXPECT_EQ(top.Read("PROGRAMS/nevrath.ini"), Dos(Path("art")) + "\r\n");
  EXPECT_EQ(top.Read("nevrath.ini"), "OLD\r\n");
  EXPECT_EQ(Reported(result, "companion"), "0");
}

TEST_F(ChangeDirectory, DrivePromptMovesOnlyToDriveC) {
  struct Case {
    const char* name;
    std::function<void()> answer;
    std::string input;
    std::string field;  // the Path field's 30 cells
  };
  // C:\TMP\NEVRATH-TEST-XXXXXX has 26 characters, its art directory 30.
  const std::string top_dos = Dos(Path()), art_dos = Dos(Path("art"));
  // The expected field texts depend on these lengths: 26 characters need four blanks to fill the
  // 30 cells, while art's 30 fill them exactly. A temporary directory with a longer path would be
  // shown in short form.
  ASSERT_EQ(top_dos.size(), 26u) << top_dos;
  const Case cases[] = {
      {"c", Type("c"), Path(), top_dos + "    "},
      {"C", Type("C"), Path(), top_dos + "    "},
      {"@ is the current drive", Type("@"), Path(), top_dos + "    "},
      {"another drive letter", Type("x"), Path("art"), art_dos},
      {"a digit", Type("1"), Path("art"), art_dos},
      {"an arrow", [] { ScriptedKey(kScanDown, true); }, Path("art"), art_dos},
  };
  // Each script clicks a list cell between "d" and the answer. In the list that click would enter
  // maps; the expected results hold only if the prompt passes over it and waits for a key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog shows art while the drive's current directory is top.
    ScenarioResult result = RunDialog(
        Path(), [&c] { ScriptedKey('d'); ScriptedClick(10, 20); c.answer(); ScriptedKey('o'); },
        [this] { Dirs.InputDirectory = Dos(Path("art")); });
    ASSERT_TRUE(result.returned) << result.Dump();
    EXPECT_EQ(Reported(result, "input"), Dos(c.input));
    // The list comes back with ".." highlighted and the Path field redrawn.
    EXPECT_EQ(result.Attr(9, 19), kAttrHighlight);
    EXPECT_EQ(result.Text(6, 19, 30), c.field);
    // These 26 cells held the prompt's second line, so blanks here mean that it was erased.
    EXPECT_EQ(result.Text(7, 21, 26), std::string(26, ' '));
    EXPECT_EQ(result.Text(8, 52, 10), " Drives  \xDC");
  }
}

TEST_F(ChangeDirectory, NamesThatAreLongOrNotTextAreEnteredByTheirBytes) {
  struct Case {
    const char* dir;
    std::string shown;
  };
  // Each shown text fills the entry's 13 cells: longer names are cut, shorter ones padded. A byte
  // that is not valid UTF-8 shows as "?", and an accented letter as its single glyph, \x82.
  const Case cases[] = {
      {"a_directory_name_longer_than_13", "a_directory_n"},
      {" spaced ", " spaced      "},
      {"caf\xE9", "caf?         "},
      {"\xC3\xA9t\xC3\xA9", "\x82t\x82          "},
      {"with.a.dot.far.beyond.twelve", "with.a.dot.fa"},
  };
  // Each name is run twice: once stopped with the entry highlighted, to read the screen, and once
  // entered and accepted. The second run must reach the directory by its full name, since the 13
  // cells shown may have lost part of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    TempDir dir;
    dir.MakeDir(c.dir);
    ScenarioResult shown = RunDialog(dir.path(), [] { ScriptedKey(kScanDown, true); ScriptedStop(); });
    ASSERT_TRUE(shown.stopped) << shown.Dump();
    EXPECT_EQ(shown.Text(10, 19, 13), c.shown);
    EXPECT_EQ(shown.Attr(10, 19), kAttrHighlight);

    ScenarioResult entered = RunDialog(dir.path(), Type("v\ro"));
    ASSERT_TRUE(entered.returned) << entered.Dump();
    EXPECT_EQ(Reported(entered, "cwd"), dir.path() + "/" + c.dir);
    EXPECT_EQ(dir.Read("nevrath.ini"), Dos(dir.path() + "/" + c.dir) + "\r\n");
  }
}

TEST_F(ChangeDirectory, AMissingDirectoryListsNothingAndDotDotStillLeadsOut) {
  ScenarioResult result = RunDialog(Path(), [] { ScriptedStop(); },
                                    [this] { Dirs.InputDirectory = Dos(Path("gone")); });
  ASSERT_TRUE(result.stopped) << result.Dump();
  EXPECT_EQ(result.Text(9, 19, 13), "..           ");
  EXPECT_EQ(result.Text(10, 19, 13), std::string(13, ' '));
  // With no entries the thumb rests in its leftmost cell.
  EXPECT_EQ(result.Text(19, 19, 1), "\xFE");

  // Enter on ".." must lead to the parent even though the directory it starts from does not exist.
  ScenarioResult out = RunDialog(Path(), Type("\ro"), [this] { Dirs.InputDirectory = Dos(Path("gone")); });
  EXPECT_EQ(Reported(out, "input"), Dos(Path()));
}

TEST_F(ChangeDirectory, ADirectoryRemovedWhileShownLeavesTheDirectoryAsItWas) {
  top.MakeDir("empty");
  const std::string removed = Path("empty");
  // The steps of a round are called one by one here so that rmdir can fall between building the
  // list and choosing from it. Three Downs and Enter then pick "empty", which is still listed but
  // no longer on disk.
  ScenarioResult result = RunScenario(top.path(), Type("vvv\r"), [removed] {
    OpenConsole();
    LoadSettings();
    DrawDirectoryDialog();
    Chooser.SavedInputDirectory = Dirs.InputDirectory;
    ChooseWorkDirectory();
    BuildEntryList();  // .., art, docs, empty
    rmdir(removed.c_str());
    const DialogOutcome outcome = RunDialogLoop();
    std::printf("relist=%d\n", outcome == DialogOutcome::Relist ? 1 : 0);
    EndListRound(outcome);
    PrintDirectories();
    BuildEntryList();
    std::printf("entries=%d\n", Chooser.EntryCount);
  });
  ASSERT_TRUE(result.returned) << result.Dump();
  EXPECT_EQ(Reported(result, "relist"), "1");
  EXPECT_EQ(Reported(result, "input"), Dos(Path()));
  EXPECT_EQ(Reported(result, "cwd"), Path());
  // ".." is not counted, so the new list holds art and docs.
  EXPECT_EQ(Reported(result, "entries"), "2");
}

TEST_F(ChangeDirectory, WorkFilesStayWhereTheDialogOpened) {
  // Names the work files would take in art are taken by directories there;
  // they are listed like any other.
  top.MakeDir("art/art.tmp");
  // A work file cannot be created under a name that a directory holds, so going into art would go
  // wrong if the work files followed the walk.
  top.MakeDir("art/f1.tmp");
  ScenarioResult result = RunDialog(Path(), [] { Type("v\r")(); ScriptedStop(); });
  ASSERT_TRUE(result.stopped) << result.Dump();
  EXPECT_EQ(result.Text(10, 19, 13), "maps         ");
  EXPECT_EQ(result.Text(11, 19, 13), "art.tmp      ");
  EXPECT_EQ(result.Text(12, 19, 13), "f1.tmp       ");
}

TEST_F(ChangeDirectory, ASettingsFileThatCannotBeWrittenEndsWithTheErrorReport) {
  // A directory cannot be opened for writing as a file, so taking the name this way makes the save
  // fail.
  top.MakeDir("nevrath.ini");
  ScenarioResult report = RunDialog(Path(), [] { Type("v\ro")(); ScriptedStop(); });
  ASSERT_TRUE(report.stopped) << report.Dump();
  EXPECT_EQ(report.Text(1, 2, 14), "Error!  Code =") << report.Dump();
  EXPECT_EQ(report.Text(23, 2, 23), "Press enter to continue");

  // The same failure again, with one more Enter to answer the report, after which the program ends
  // with status 1.
  ScenarioResult ending = RunDialog(Path(), Type("v\ro\r"));
  EXPECT_TRUE(ending.ended) << ending.Dump();
  EXPECT_EQ(ending.status, 1);
  // The program ended inside the dialog, before PrintDirectories could run, so there is no such
  // line in its output.
  EXPECT_EQ(Reported(ending, "input"), "<none>");
  EXPECT_TRUE(top.Exists("nevrath.ini/"));
}

TEST_F(ChangeDirectory, TheMainMenuShowsTheChosenDirectory) {
  // "2" opens the dialog from the main menu; the remaining keys choose art and accept. The stop
  // then catches the menu as it is drawn afterwards.
  ScenarioResult result = RunWholeProgram(Path(), {}, [] {
    Type("2v\ro")();
    ScriptedStop();
  });
  ASSERT_TRUE(result.stopped) << result.Dump();
  EXPECT_NE(result.Row(5).find("Current Input directory is " + Dos(Path("art"))), std::string::npos)
      << result.Dump();
  EXPECT_EQ(top.Read("nevrath.ini"), Dos(Path("art")) + "\r\n");
}

TEST_F(ChangeDirectory, AButtonHeldDownLooksPressed) {
  struct Case {
    int row;
    std::string label;
  };
  for (const Case& c : {Case{5, "   OK    "}, Case{8, " Drives  "}, Case{11, " Cancel  "}}) {
    SCOPED_TRACE(c.label);
    ScenarioResult held = RunDialog(Path(), [&c] {
      // Column 56 lies within each of the three buttons. No release follows, so the script stops
      // with the button still held.
      ScriptedPointer(1, c.row, 56);
      ScriptedPointer(1, c.row, 56);
      ScriptedStop();
    });
    ASSERT_TRUE(held.stopped) << held.Dump();
    // A pressed button moves one cell to the right: column 52 turns blank and the nine label cells
    // take columns 53-61, covering the shadow at 61.
    EXPECT_EQ(held.Text(c.row, 52, 10), " " + c.label);
    EXPECT_EQ(held.Attr(c.row, 52), kAttrButtonShadow);
    for (int col = 53; col <= 61; ++col) EXPECT_EQ(held.Attr(c.row, col), kAttrHighlight) << col;
    EXPECT_EQ(held.Text(c.row + 1, 53, 9), std::string(9, ' '));
    // The other buttons stay at rest, the cursor on the highlighted entry.
    for (int other : {5, 8, 11}) {
      // At rest column 61 shows the shadow's half block, which a pressed button would have
      // covered.
      if (other != c.row) {
        EXPECT_EQ(held.Text(other, 61, 1), "\xDC") << other;
      }
    }
    EXPECT_EQ(held.cursor_row, 9);
    EXPECT_EQ(held.cursor_col, 19);
  }
}
