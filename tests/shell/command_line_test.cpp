/*
 * Runs the whole program with command-line arguments in a fresh temporary directory and judges it
 * by its exit status, the screen it leaves and the pictures on the disk. RunWholeProgram takes an
 * optional script of keys: a run that ends by itself gets none, while ScriptedStop halts a run
 * where it would wait for a key, so that the screen can be read there. SmallArchive supplies the
 * input, and Matching picks the resulting pictures out of a directory.
 */
#include <gtest/gtest.h>

#include "files/dos_path.h"
#include "scripted/scripted_console.h"
#include "support/scenario.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"
#include "support/work_dir.h"

namespace {

// A one-image own-size archive (set code of "castle" matches no family).
std::string SmallArchive() {
  // Eight by two pixels are enough, as these tests look at picture names and places, not at
  // picture contents.
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(8, 2), 8, 2));
  return AsString(BuildSingleSetTlb(set));
}

// Names come back in the order List gives them, and an empty result means that nothing has the
// ending.
std::vector<std::string> Matching(const TempDir& dir, const std::string& where, const std::string& ending) {
  std::vector<std::string> names;
  for (const std::string& name : dir.List(where)) {
    // The length is tested first because the subtraction is unsigned and would wrap for a name
    // shorter than the ending.
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

TEST(CommandLineRun, ConvertsTheNamedArchivesAndEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> archives;   // paths below the start directory
    std::vector<std::string> args;       // "@" stands for the start directory
    std::string where;                   // where the pictures are expected
    // A picture number fills the name up to eight characters: "castle" leaves room for two digits,
    // castle01.pcx, and "alw1" for four, alw10001.pcx.
    std::vector<std::string> pictures;
  } cases[] = {
      {"a name without extension", {"castle.tlb"}, {"castle"}, "", {"castle01.pcx"}},
      {"upper case and .TLB", {"castle.tlb"}, {"CASTLE.TLB"}, "", {"castle01.pcx"}},
      {"archive stored in upper case", {"ALW1.TLB"}, {"alw1"}, "", {"alw10001.pcx"}},
      {"star converts every archive", {"castle.tlb", "keep.tlb", "notes.txt"}, {"*"}, "",
       {"castle01.pcx", "keep0001.pcx"}},
      {"each argument is one run", {"castle.tlb", "keep.tlb", "other.tlb"}, {"castle.tlb", "keep.tlb"}, "",
       {"castle01.pcx", "keep0001.pcx"}},
      {"relative directory: pictures beside the archive", {"art/alw1.tlb"}, {"art/alw1"}, "art",
       {"alw10001.pcx"}},
      {"relative directory with backslash", {"art/castle/hall.tlb"}, {"art\\castle\\hall"}, "art/castle",
       {"hall0001.pcx"}},
      {"absolute Linux path", {"deep/er/castle.tlb"}, {"@/deep/er/castle"}, "deep/er", {"castle01.pcx"}},
      {"two directories, each run from the start", {"a/one.tlb", "b/two.tlb"}, {"a/one", "b/two"}, "a",
       {"one00001.pcx"}},
  };
  // Each case gets its own directory, so pictures of an earlier case can't satisfy a later one.
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& archive : c.archives) {
      // The directory part has to exist before the archive is written into it.
      std::size_t slash = archive.rfind('/');
      if (slash != std::string::npos) dir.MakeDir(archive.substr(0, slash));
      // A .txt name gets plain text instead of an archive, which gives the "*" case a file it must
      // pass over.
      dir.Write(archive, archive.size() > 4 && archive.substr(archive.size() - 4) == ".txt" ? "text" : SmallArchive());
    }
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      // The path of the temporary directory is known only now, so "@/deep/er/castle" becomes
      // absolute here. The loop variable is a copy, and the case table stays as written.
      if (arg[0] == '@') arg = dir.path() + arg.substr(1);
      args.push_back(arg);
    }
    ScenarioResult result = RunWholeProgram(dir.path(), args, nullptr);
    ASSERT_TRUE(result.ended) << c.name << "\n" << result.Dump();
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(Matching(dir, c.where, ".pcx"), c.pictures) << c.name << "\n" << result.Dump();
    EXPECT_TRUE(LeftBehindIn(dir).empty()) << c.name;
    EXPECT_TRUE(LeftBehindIn(dir, c.where).empty()) << c.name;
    EXPECT_EQ(result.Text(11, 23, 32), std::string(32, ' ')) << c.name << ": a normal end shows no message";
  }
}

TEST(CommandLineRun, APatternMatchingNothingShowsTheMessageThenTheMenu) {
  TempDir dir;
  dir.Write("castle.tlb", SmallArchive());
  // With no key scripted before the stop, the run halts while the message is still up. The second
  // run below answers it with Enter to get one screen further.
  ScenarioResult message = RunWholeProgram(dir.path(), {"nothing*"}, [] { ScriptedStop(); });
  ASSERT_TRUE(message.stopped) << message.Dump();
  // The message shows the pattern with .tlb added and the directory in its DOS form.
  std::string expected = "No 'nothing*.tlb' files are located in " + HostToDosPath(dir.path());
  EXPECT_EQ(message.Text(1, 2, static_cast<int>(expected.size())), expected) << message.Dump();
  // 132 is 4 + 16 * 8, foreground 4 on background 8.
  EXPECT_EQ(message.Attr(1, 2), 132);
  EXPECT_EQ(message.Text(23, 2, 23), "Press enter to continue");

  ScenarioResult menu = RunWholeProgram(dir.path(), {"nothing*"}, [] {
    ScriptedKey(13);
    ScriptedStop();
  });
  ASSERT_TRUE(menu.stopped) << menu.Dump();
  EXPECT_EQ(menu.Text(9, 2, 37), "1)  Convert TLB files to PCX images..") << menu.Dump();
  EXPECT_TRUE(Matching(dir, "", ".pcx").empty());
}

// The one scripted Enter answers the message; after it the program ends with status 1 instead of
// going on to the menu, and the missing directories are not created.
TEST(CommandLineRun, ADirectoryThatCannotBeEnteredEndsAfterTheMessage) {
  TempDir dir;
  ScenarioResult result = RunWholeProgram(dir.path(), {"no/such/place/castle"}, [] { ScriptedKey(13); });
  ASSERT_TRUE(result.ended) << result.Dump();
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(dir.List().empty());
}

// A PROGRAMS/uashell.dat below the start directory, holding the input directory, puts the program
// in host mode. castle.tlb lies in that very directory, so the absence of a picture shows that the
// argument was ignored and not merely unmatched.
TEST(CommandLineRun, AnArgumentIsIgnoredInHostMode) {
  TempDir dir;
  dir.MakeDir("PROGRAMS");
  dir.MakeDir("art");
  dir.Write("PROGRAMS/uashell.dat", dir.path() + "/art\r\n");
  dir.Write("art/castle.tlb", SmallArchive());
  ScenarioResult menu = RunWholeProgram(dir.path(), {"castle"}, [] { ScriptedStop(); });
  ASSERT_TRUE(menu.stopped) << menu.Dump();
  EXPECT_EQ(menu.Text(5, 2, 27), "Current Input directory is ");
  EXPECT_TRUE(Matching(dir, "art", ".pcx").empty());
}

// Both texts are looked for in the child's output, not on the scripted screen.
TEST(CommandLineRun, HelpAndVersionPrintAndEnd) {
  TempDir dir;
  ScenarioResult help = RunWholeProgram(dir.path(), {"--help"}, nullptr);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.child_output.find("Usage: nevrath"), std::string::npos) << help.child_output;
  ScenarioResult version = RunWholeProgram(dir.path(), {"--version"}, nullptr);
  EXPECT_EQ(version.status, 0);
  // The version number is spelled out, so it has to be changed here along with the program's.
  EXPECT_NE(version.child_output.find("nevrath 1.20"), std::string::npos) << version.child_output;
}
