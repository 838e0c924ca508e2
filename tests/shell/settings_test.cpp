/*
 * Checks which input directory LoadSettings settles on for different settings files, host files
 * and directories. Each case fills a temporary directory, and RunLookup then starts a child there,
 * which loads the settings and prints three values, one to a line. The parent splits that output
 * into a Lookup and compares it with the case. The child keeps the program-wide Dirs and Startup
 * records of one case from reaching the next. The printing order and the splitting order must be
 * changed together.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "files/dos_path.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

struct Lookup {
  std::string input_directory;
  // No case expects -1, so a child that prints nothing fails the test instead of passing as mode
  // 0.
  int host_mode = -1;
  std::string command_argument;
};

// Runs the settings lookup in a child started in dir and reads back what it found.
Lookup RunLookup(const std::string& dir) {
  ScenarioResult result = RunScenario(dir, nullptr, [] {
    OpenConsole();
    // Set before the lookup so that the test can see whether LoadSettings keeps the argument or
    // empties it.
    Startup.CommandArgument = "castle";
    LoadSettings();
    std::printf("%d\n%s\n%s\n", Dirs.HostMode, Startup.CommandArgument.c_str(), Dirs.InputDirectory.c_str());
  });
  Lookup lookup;
  // For "0\ncastle\n/tmp/a\n" the newlines are at 1, 8 and 15: the mode is the text before 1, the
  // argument is 6 characters from 2 and the directory 6 characters from 9. An emptied argument
  // leaves two newlines side by side and gives length 0.
  std::size_t first = result.child_output.find('\n');
  std::size_t second = result.child_output.find('\n', first + 1);
  std::size_t third = result.child_output.find('\n', second + 1);
  if (third == std::string::npos) return lookup;
  lookup.host_mode = std::stoi(result.child_output.substr(0, first));
  lookup.command_argument = result.child_output.substr(first + 1, second - first - 1);
  lookup.input_directory = result.child_output.substr(second + 1, third - second - 1);
  return lookup;
}

}  // namespace

TEST(SettingsLookup, FindsTheInputDirectory) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    // A function and not a string, because the path of the temporary directory is known only once
    // the case runs.
    std::function<std::string(const TempDir&)> expected;
    int host_mode;
  };
  // The fallback: the starting directory in its DOS form, expected wherever no usable directory is
  // named.
  auto start = [](const TempDir& d) { return HostToDosPath(d.path()); };
  std::string deep_suffix;
  // Ten parts of 15 characters and two of 16 make 182, so the line is longer than 80 whatever the
  // temporary path adds.
  for (int i = 0; i < 12; ++i) deep_suffix += "/level_number_" + std::to_string(i);
  const Case cases[] = {
      {"no settings file", [](const TempDir&) {}, start, 0},
      {"existing directory kept in its own case",
       [](const TempDir& d) {
         d.MakeDir("art/maps");
         d.Write("nevrath.ini", HostToDosPath(d.path()) + "\\Art\\Maps\r\n");
       },
       [](const TempDir& d) { return HostToDosPath(d.path()) + "\\Art\\Maps"; }, 0},
      {"LF-only line ends run lines together",
       [](const TempDir& d) {
         // art exists, so falling back to the starting directory shows that the first line was not
         // taken by itself.
         d.MakeDir("art");
         d.Write("nevrath.ini", d.path() + "/art\nsecond\n");
       },
       start, 0},
      {"single LF-ended line still works",
       [](const TempDir& d) {
         d.MakeDir("art");
         d.Write("nevrath.ini", d.path() + "/art\n");
       },
       [](const TempDir& d) { return d.path() + "/art"; }, 0},
      {"line longer than 80 naming a deep directory is used whole",
       [deep_suffix](const TempDir& d) {
         d.MakeDir(deep_suffix);
         d.Write("nevrath.ini", d.path() + deep_suffix + "\r\n");
       },
       [deep_suffix](const TempDir& d) { return d.path() + deep_suffix; }, 0},
      {"line naming a file",
       [](const TempDir& d) {
         d.Write("plain.txt", "x");
         d.Write("nevrath.ini", d.path() + "/plain.txt\r\n");
       },
       start, 0},
      {"empty line", [](const TempDir& d) { d.Write("nevrath.ini", "\r\n"); }, start, 0},
      {"line with bytes that are not text",
       [](const TempDir& d) { d.Write("nevrath.ini", std::string("\xff\xfe\x01zz\r\n", 6)); }, start, 0},
      {"settings file stored in upper case",
       [](const TempDir& d) {
         d.MakeDir("art");
         d.Write("NEVRATH.INI", d.path() + "/art\r\n");
       },
       [](const TempDir& d) { return d.path() + "/art"; }, 0},
      {"settings file that is a directory",
       [](const TempDir& d) { d.MakeDir("nevrath.ini"); }, start, 0},
      {"host mode takes the host file's directory in full form",
       [](const TempDir& d) {
         d.MakeDir("programs");
         d.MakeDir("data/Art");
         d.Write("programs/UASHELL.DAT", d.path() + "/data/art\r\nmore lines\r\n");
         // This names an existing directory too, yet the expected result comes from the host file,
         // which therefore goes first.
         d.Write("nevrath.ini", d.path() + "/programs\r\n");
       },
       [](const TempDir& d) { return HostToDosPath(d.path()) + "\\DATA\\ART"; }, 1},
      {"host mode with a host line that is no directory",
       [](const TempDir& d) {
         // The mode is 1 although the line is of no use: finding the host file decides the mode,
         // and the directory falls back separately.
         d.MakeDir("PROGRAMS");
         d.Write("PROGRAMS/uashell.dat", "C:\\NO\\SUCH\\PLACE\r\n");
       },
       start, 1},
      {"own executable present: host file not read",
       [](const TempDir& d) {
         d.MakeDir("PROGRAMS");
         d.MakeDir("art");
         d.Write("PROGRAMS/uashell.dat", d.path() + "/art\r\n");
         // The content is no real program; the file's presence under this name is enough to keep
         // the mode at 0.
         d.Write("nevrath", "binary");
       },
       start, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.prepare(dir);
    Lookup lookup = RunLookup(dir.path());
    EXPECT_EQ(lookup.input_directory, c.expected(dir)) << c.name;
    EXPECT_EQ(lookup.host_mode, c.host_mode) << c.name;
    // Host mode drops the command argument; otherwise it must come through unchanged.
    EXPECT_EQ(lookup.command_argument, c.host_mode == 1 ? "" : "castle") << c.name;
  }
}
