/*
 * Checks the list of archive names that BuildArtList writes to the work file art.tmp, and the
 * state it leaves in Frontend, Startup and Dirs. BuildIn runs the builder inside a scenario, saves
 * what it finds to files in a separate directory, and reads them back into a ListOutcome for the
 * test to compare. Batch mode gives plain zero-terminated names, while picker mode puts a table of
 * offsets before them. The later tests cover what happens when nothing is found, the directory
 * cannot be read or the list cannot be created.
 */
#include "frontend/art_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/dos_path.h"
#include "files/file_slots.h"
#include "files/work_directory.h"
#include "frontend_fixtures.h"
#include "scripted/scripted_console.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "terminal/key_event.h"

namespace {

// The defaults of the numbers are values that no test here expects. They remain when a run ends
// before it has saved its results, so such a run cannot pass for one that reported a real count or
// state.
struct ListOutcome {
  ScenarioResult screen;
  bool built = false;
  int last_index = -99;
  int use_full_paths = -1;
  int companion_state = -99;
  std::string input_directory;
  std::string art_list;        // the list's bytes, read in the run
  std::string work_directory;  // where the run's work files lay
};

// Builds a list in a scenario started in work_dir. prepare runs after the
// settings lookup (to change InputDirectory or the host-mode state).
ListOutcome BuildIn(const std::string& work_dir, const std::string& pattern, int mode,
                    const std::function<void()>& prepare = nullptr,
                    const std::function<void()>& input = [] { ScriptedKey(kKeyEnter); }) {
  // Kept apart from work_dir, so the saved results can neither be listed as input nor be counted
  // among the work files left behind there.
  TempDir results;
  const std::string result_file = results.File("list");
  ListOutcome outcome;
  outcome.screen = RunScenario(work_dir, input, [&] {
    StartAsProgram();
    if (prepare) prepare();
    const bool built = BuildArtList(pattern, mode);
    // Closed before art.tmp is read back below. The same path is taken when no list was built.
    SlotClose(kArtListSlot);
    WriteWholeFile(result_file + ".art", ReadWorkFile("art.tmp"));
    WriteWholeFile(result_file + ".where", WorkDirectoryPath());
    // Four numbers on the first line, then the directory. Reading back takes everything after the
    // first line break as the directory, so blanks in a path do no harm.
    WriteWholeFile(result_file, std::to_string(built) + " " + std::to_string(Frontend.LastIndex) + " " +
                                    std::to_string(Frontend.UseFullPaths) + " " +
                                    std::to_string(Startup.CompanionState) + "\n" + Dirs.InputDirectory);
  });
  const std::string text = ReadWholeFile(result_file);
  const std::size_t line_end = text.find('\n');
  // Without a line break the run never got as far as saving its results, as when it stops in the
  // error report, and the defaults stay.
  if (line_end != std::string::npos) {
    std::sscanf(text.c_str(), "%d %d %d %d", reinterpret_cast<int*>(&outcome.built), &outcome.last_index,
                &outcome.use_full_paths, &outcome.companion_state);
    outcome.input_directory = text.substr(line_end + 1);
  }
  outcome.art_list = ReadWholeFile(result_file + ".art");
  outcome.work_directory = ReadWholeFile(result_file + ".where");
  return outcome;
}

// Writes the low byte first, whatever the byte order of the host: 41 becomes the bytes 29 00 00 00
// in hexadecimal.
std::string Le32(unsigned value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string Names(const std::vector<std::string>& names) {
  std::string bytes;
  // Adding the character '\0' makes the terminator part of the string, so the comparison with the
  // file covers each name's closing zero byte.
  for (const std::string& name : names) bytes += name + '\0';
  return bytes;
}

}  // namespace

TEST(BuildArtList, BatchListHoldsTheMatchingNamesInNameOrder) {
  TempDir dir;
  WriteArchives(dir, {"b.tlb", "A.TLB", "c.Tlb", "a_very_long_archive_name.tlb"});
  dir.Write("d.pcx", "x");
  dir.MakeDir("e.tlb");
  ListOutcome list = BuildIn(dir.path(), "*.tlb", kListModeBatch);
  ASSERT_TRUE(list.screen.returned) << list.screen.Dump();
  EXPECT_TRUE(list.built);
  // In batch mode last_index holds the count, 4 for four names. In picker mode it is the index of
  // the last name, one less than the count.
  EXPECT_EQ(list.last_index, 4) << "the number of names";
  EXPECT_EQ(list.use_full_paths, 0);
  EXPECT_EQ(list.art_list, Names({"A.TLB", "a_very_long_archive_name.tlb", "b.tlb", "c.Tlb"}));
}

TEST(BuildArtList, PickerListHasAnOffsetTableBeforeTheNames) {
  TempDir dir;
  // The order tells how case is folded: '_' (0x5F) comes before 'l' (0x6C) but after 'L' (0x4C),
  // so the names must compare as lower case for "a_very..." to come before "ALPHA".
  WriteArchives(dir, {"beta.tlb", "ALPHA.TLB", "a_very_long_archive_name.tlb"});
  ListOutcome list = BuildIn(dir.path(), "*.tlb", kListModePicker);
  EXPECT_TRUE(list.built);
  EXPECT_EQ(list.last_index, 2) << "the last index";
  // "a_" sorts before "al": names compare with A-Z folded.
  const std::string expected = Le32(12) + Le32(41) + Le32(51) +
                               Names({"a_very_long_archive_name.tlb", "ALPHA.TLB", "beta.tlb"});
  // Offsets count from the start of the file. The table takes 3 * 4 = 12 bytes, the first name 28
  // + 1 bytes and ALPHA.TLB 9 + 1, which gives 12, 41 and 51.
  EXPECT_EQ(list.art_list, expected);
}

TEST(BuildArtList, PatternsMatchWithoutRegardToCase) {
  TempDir dir;
  WriteArchives(dir, {"castle.tlb", "CASTLE2.TLB", "forest.tlb"});
  ListOutcome list = BuildIn(dir.path(), "CAST*.tlb", kListModeBatch);
  // '.' sorts before '2', so castle.tlb comes first although both names match the same prefix.
  EXPECT_EQ(list.art_list, Names({"castle.tlb", "CASTLE2.TLB"}));
  EXPECT_EQ(list.last_index, 2);
}

TEST(BuildArtList, SearchesTheInputDirectoryByFullPathWhenItIsNotCurrent) {
  TempDir dir;
  dir.MakeDir("work");
  dir.MakeDir("Art");
  WriteArchives(dir, {"x.tlb", "y.tlb"}, "Art");
  // An archive in the current directory as a decoy: it must not appear once InputDirectory points
  // elsewhere.
  WriteArchives(dir, {"here.tlb"}, "work");
  const std::string art = dir.File("art");  // typed in lower case
  ListOutcome list = BuildIn(dir.File("work"), "*.tlb", kListModeBatch, [&] {
    Dirs.InputDirectory = art;
    // Set to 1 so that the 0 expected below shows a change made by the builder and not a starting
    // value.
    Startup.CompanionState = 1;
  });
  EXPECT_TRUE(list.built) << list.screen.Dump();
  // The list holds bare names even here. That they lie in another directory is told by
  // use_full_paths alone.
  EXPECT_EQ(list.art_list, Names({"x.tlb", "y.tlb"}));
  // rfind with position 0 compares at the start only, so this asks whether the path begins with
  // the given text.
  EXPECT_EQ(list.work_directory.rfind(dir.File("work") + "/.nevrath-", 0), 0u)
      << "the work files lie in the current directory, where the pictures go: " << list.work_directory;
  EXPECT_EQ(list.use_full_paths, 1);
  EXPECT_EQ(list.companion_state, 0);
  EXPECT_EQ(list.input_directory, UpperAscii(art)) << "InputDirectory is upper-cased in place";
}

TEST(BuildArtList, NothingFoundShowsTheMessageAndBuildsNoList) {
  TempDir dir;
  dir.Write("castle.dif", "x");
  struct Case {
    const char* what;
    std::string input_directory;  // "" : the start directory
    // A start directory is shown in its DOS form, but a directory that was set is shown as it was
    // typed, in upper case.
    std::string shown;
  } cases[] = {
      {"empty directory", "", HostToDosPath(dir.path())},
      {"missing directory", dir.File("missing"), UpperAscii(dir.File("missing"))},
      {"file as directory", dir.File("castle.dif"), UpperAscii(dir.File("castle.dif"))},
  };
  for (const Case& c : cases) {
    ListOutcome list = BuildIn(dir.path(), "*.tlb", kListModePicker, [&c] {
      if (!c.input_directory.empty()) Dirs.InputDirectory = c.input_directory;
    });
    const ScenarioResult& s = list.screen;
    ASSERT_TRUE(s.returned) << c.what << "\n" << s.Dump();
    EXPECT_FALSE(list.built) << c.what;
    // Together with the false result, 0 says that there is no entry.
    EXPECT_EQ(list.last_index, 0) << c.what;
    const std::string message = "No '*.tlb' files are located in " + c.shown;
    EXPECT_EQ(s.Text(1, 2, static_cast<int>(message.size())), message) << c.what << "\n" << s.Dump();
    EXPECT_EQ(s.Attr(1, 2), kAttrNoFiles) << c.what;
    EXPECT_EQ(s.Text(23, 2, 23), "Press enter to continue") << c.what;
    EXPECT_TRUE(LeftBehindIn(dir).empty()) << c.what << ": no work file is made";
  }
}

TEST(BuildArtList, ANoFilesMessageReachingThePromptRowScrollsAboveIt) {
  TempDir dir;
  // 35 + 1725 = 1760 characters from row 1, column 2: the last two reach row 23.
  ListOutcome list = BuildIn(dir.path(), "*.tlb", kListModeBatch, [] {
    Dirs.InputDirectory = "C:\\" + std::string(1725, 'Q');
  });
  const ScenarioResult& s = list.screen;
  EXPECT_FALSE(list.built);
  EXPECT_EQ(s.Text(23, 0, 25), "  Press enter to continue") << s.Dump();
  // Row 1 takes 78 characters from column 2 and rows 2 to 22 take 21 * 80 = 1680, together 1758 of
  // the 1760. The last two fall on row 23, where the prompt goes, so the screen must scroll by
  // one: they end up on row 22 and the full row before them on row 21.
  EXPECT_EQ(s.Row(22), "QQ" + std::string(78, ' ')) << "the message's last row is not covered";
  EXPECT_EQ(s.Row(21), std::string(80, 'Q'));
}

TEST(BuildArtList, AnArtListThatCannotBeCreatedEndsInTheErrorReport) {
  // On the disk, where a directory can stand in the list's way.
  const WorkFilesOnTheDisk on_disk;
  TempDir dir;
  WriteArchives(dir, {"a.tlb"});
  // A directory stands where the list would be created.
  const auto block = [] {
    // The work directory has to exist first, since the obstacle is created inside it and under the
    // list's own name.
    WorkDirectoryReady();
    mkdir((WorkDirectoryPath() + "/art.tmp").c_str(), 0700);
  };
  ListOutcome report = BuildIn(dir.path(), "*.tlb", kListModeBatch, block, [] { ScriptedStop(); });
  ASSERT_TRUE(report.screen.stopped) << report.screen.Dump();
  EXPECT_EQ(report.screen.Text(1, 2, 14), "Error!  Code =") << report.screen.Dump();
  EXPECT_EQ(report.screen.Text(3, 2, 33), "Error occurred in section:     15");
  // The same failure again, now with the default Enter, which leaves the report and lets the
  // program end with status 1.
  ListOutcome ended = BuildIn(dir.path(), "*.tlb", kListModeBatch, block);
  ASSERT_TRUE(ended.screen.ended) << ended.screen.Dump();
  EXPECT_EQ(ended.screen.status, 1);
}

TEST(BuildArtList, AnUnreadableInputDirectoryFindsNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any directory";
  TempDir dir;
  dir.MakeDir("locked");
  WriteArchives(dir, {"a.tlb"}, "locked");
  // Locked after the archive has been written, because nothing could be created in the directory
  // afterwards.
  chmod(dir.File("locked").c_str(), 0);
  const std::string locked = dir.File("locked");
  ListOutcome list = BuildIn(dir.path(), "*.tlb", kListModeBatch, [&] { Dirs.InputDirectory = locked; });
  EXPECT_FALSE(list.built) << list.screen.Dump();
  EXPECT_EQ(list.screen.Text(1, 2, 31), "No '*.tlb' files are located in");
}
