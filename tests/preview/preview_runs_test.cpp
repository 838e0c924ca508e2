// --show and --contact-sheet as a script runs them: what each writes, the
// failure lines, -k and the exit statuses, and nothing left on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/options.h"
#include "support/program_run.h"
#include "support/script_archives.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "support/tlb_builder.h"

namespace {


const std::string kLastWords = "Error!  Code = 99, error occurred in section: 2. Program terminated prematurely..\n";

void GoodAndBadArchives(const TempDir& dir) {
  dir.Write("a_good.tlb", OwnSizeArchive(1));
  dir.Write("b_bad.tlb", TruncatedArchive());
  dir.Write("c_good.tlb", OwnSizeArchive(2));
}

// The name lines of a --show run ("name: W x H"), in order.
std::vector<std::string> NameLines(const std::string& out) {
  std::vector<std::string> names;
  for (const std::string& line : Lines(out)) {
    if (line.find('\x1b') == std::string::npos && line.find(" x ") != std::string::npos) names.push_back(line);
  }
  return names;
}

// Runs with TMPDIR in a directory of the test's own, so that what the run
// leaves in its temporary directory can be seen, and 80 columns of a
// 256-colour terminal named.
ProgramRunResult RunWithTemp(const TempDir& dir, const std::vector<std::string>& args,
                             const ProgramRunSetup& setup = {}) {
  if (!dir.Exists("tmp")) dir.MakeDir("tmp");
  setenv("TMPDIR", dir.File("tmp").c_str(), 1);
  setenv("COLUMNS", "80", 1);
  setenv("TERM", "xterm-256color", 1);
  unsetenv("COLORTERM");
  return RunProgram(dir.path(), args, setup);
}

// Twelve images of 160 x 120 pixels no compressor can shrink: one band of
// a contact sheet, far more bytes than the sheet file's buffer holds.
std::string NoiseArchive(unsigned seed) {
  TlbSet set;
  for (int n = 0; n < 12; ++n) {
    std::vector<std::uint8_t> pixels(160 * 120);
    for (std::uint8_t& pixel : pixels) {
      seed = seed * 1103515245u + 12345u;
      pixel = static_cast<std::uint8_t>((seed >> 16) % 255);
    }
    set.images.push_back(MakeTlbImage(kTlbOpaquePlanar, pixels, 160, 120));
  }
  return AsString(BuildSingleSetTlb(set));
}

// Cells a line of symbols takes: its characters outside escape sequences.
int Cells(const std::string& line) {
  int cells = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\x1b') {
      while (at < line.size() && line[at] != 'm') ++at;
      continue;
    }
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) ++cells;
  }
  return cells;
}

}  // namespace

TEST(PreviewRuns, ShowSymbolsInAPipeUnderNameLinesWritingNothing) {
  TempDir dir;
  dir.Write("art1.tlb", OwnSizeArchive(3, 28, 24));
  dir.Write("art2.tlb", OwnSizeArchive(1, 320, 200));
  const ProgramRunResult run = RunWithTemp(dir, {"--show=symbols", "art*"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(NameLines(run.out), (std::vector<std::string>{"art10001.pcx: 28 x 24", "art10002.pcx: 28 x 24",
                                                          "art10003.pcx: 28 x 24", "art20001.pcx: 320 x 200"}));
  // Symbols between the name lines, each line within the 80 columns.
  int symbol_lines = 0;
  for (const std::string& line : Lines(run.out)) {
    if (line.find('\x1b') == std::string::npos) continue;
    ++symbol_lines;
    EXPECT_LE(Cells(line), 80) << line;
  }
  // 28 x 24 in 14 columns of 1:2 cells is 6 rows; a 320 x 200 page at 4:3 in 80, 30.
  EXPECT_EQ(symbol_lines, 3 * 6 + 30);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"art1.tlb", "art2.tlb", "tmp"}));
  EXPECT_EQ(dir.List("tmp"), std::vector<std::string>{});
}

TEST(PreviewRuns, ShowNamesFollowTheFormatAndTellANarrowTerminal) {
  TempDir dir;
  dir.Write("wide.tlb", OwnSizeArchive(1, 1020, 8));
  ProgramRunResult run = RunWithTemp(dir, {"--format", "png", "--show=symbols", "wide"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "wide0001.png: 1020 x 8");
  EXPECT_EQ(lines[1], "(drawn smaller: the terminal is 80 columns wide, one symbol per 4 pixels needs 255)");
  run = RunWithTemp(dir, {"-q", "--show=symbols", "wide"});
  EXPECT_EQ(Lines(run.out).at(1).find("(drawn smaller"), std::string::npos);
}

// A page taller than a PCX can be (a window image far up: 320 x 65551) is
// drawn and put on the sheet as a PNG would hold it, not left out unsaid.
TEST(PreviewRuns, APageTallerThanAPcxIsShownAndPutOnTheSheet) {
  TempDir dir;
  TlbSet set;
  for (int n = 0; n < 2; ++n) {
    set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(4, 32767, n), 4, 32767, 0,
                                      n == 0 ? std::int16_t{-32768} : std::int16_t{0}));
  }
  dir.Write("bac1.tlb", AsString(BuildSingleSetTlb(set)));
  ProgramRunResult run = RunWithTemp(dir, {"--show=symbols", "bac1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(NameLines(run.out), (std::vector<std::string>{"bac10001.pcx: 320 x 65551", "bac10002.pcx: 320 x 32783"}));
  run = RunWithTemp(dir, {"--contact-sheet=sheet.png", "bac1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "sheet.png: 2 pictures\n");
  EXPECT_EQ(dir.List("tmp"), std::vector<std::string>{});
}

TEST(PreviewRuns, ShowOutsideATerminalIsAUsageError) {
  TempDir dir;
  dir.Write("art1.tlb", OwnSizeArchive(1));
  const ProgramRunResult run = RunWithTemp(dir, {"--show", "art1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "nevrath: --show draws in a terminal, and standard output is none (--show=symbols draws anyway)\n");
}

// The terminal-picture library is loaded only by a run that draws: where
// it cannot be loaded (here an empty file bound over it, in a mount
// namespace of the test's), --show ends at one line naming it, and a
// conversion runs as ever.
TEST(PreviewRuns, OnlyShowNeedsTheTerminalPictureLibrary) {
  if (!OwnMountsPossible()) GTEST_SKIP() << "no mount namespace to hide the library in (unshare -Urm)";
  TempDir dir;
  dir.Write("art1.tlb", OwnSizeArchive(1));
  ProgramRunSetup setup;
  setup.wrapper = {"unshare", "-Urm", "sh", "-c",
                   "lib=$(ldconfig -p | awk '$1 == \"libchafa.so.0\" { print $NF; exit }') && "
                   "mount --bind /dev/null \"$(readlink -f \"$lib\")\" && exec \"$@\"",
                   "sh"};
  const ProgramRunResult show = RunWithTemp(dir, {"--show=symbols", "art1"}, setup);
  EXPECT_EQ(show.status, 1) << show.err;
  EXPECT_EQ(show.out, "");
  EXPECT_EQ(show.err.rfind("nevrath: --show needs libchafa.so.0, which cannot be loaded: ", 0), 0u) << show.err;
  EXPECT_EQ(Lines(show.err).size(), 1u) << show.err;
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"art1.tlb", "tmp"}));
  EXPECT_EQ(dir.List("tmp"), std::vector<std::string>{});

  const ProgramRunResult convert = RunWithTemp(dir, {"-q", "art1"}, setup);
  EXPECT_EQ(convert.status, 0) << convert.err;
  EXPECT_TRUE(dir.Exists("art10001.pcx"));
}

TEST(PreviewRuns, FailuresAsAConversionHasThem) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::vector<std::string> names;  // the pictures shown, in order
  } cases[] = {
      // The error report's words come after the line, as the last words of
      // a run that ended unfinished.
      {{"--show=symbols", "*"}, 1,
       "b_bad.tlb: the archive ends inside image 2 (error 99)\n" + kLastWords, {"a_good01.pcx", "b_bad001.pcx"}},
      {{"-k", "--show=symbols", "*"}, 1,
       "b_bad.tlb: the archive ends inside image 2 (error 99)\n"
       "nevrath: 2 archives converted, 1 failed: b_bad.tlb\n",
       {"a_good01.pcx", "b_bad001.pcx", "c_good01.pcx", "c_good02.pcx"}},
      {{"-k", "--show=symbols", "nothere", "a_good"}, 1,
       "nothere.tlb: no archive matches\nnevrath: 1 archive converted, 1 failed: nothere.tlb\n", {"a_good01.pcx"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    GoodAndBadArchives(dir);
    const ProgramRunResult run = RunWithTemp(dir, c.args);
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    std::vector<std::string> names;
    for (const std::string& line : NameLines(run.out)) names.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"a_good.tlb", "b_bad.tlb", "c_good.tlb", "tmp"}));
    EXPECT_EQ(dir.List("tmp"), std::vector<std::string>{});
  }
}

// A preview killed while it ran leaves its private directory; the next run
// of its kind removes it once its lock can be taken, and leaves the others.
TEST(PreviewRuns, ThePrivateDirectoryOfAKilledRunIsRemovedByTheNext) {
  for (const std::string kind : {"show", "sheet"}) {
    SCOPED_TRACE(kind);
    TempDir dir;
    dir.Write("art1.tlb", OwnSizeArchive(1));
    dir.MakeDir("tmp");
    for (const std::string left : {"show", "sheet", "pack"}) {
      const std::string name = "tmp/nevrath-" + left + "-dead01";
      dir.MakeDir(name);
      dir.Write(name + "/lock", std::string());
      dir.Write(name + "/art10001.pcx", std::string(100, 'x'));
    }
    const ProgramRunResult run =
        RunWithTemp(dir, kind == "show" ? std::vector<std::string>{"--show=symbols", "art1"}
                                        : std::vector<std::string>{"--contact-sheet=sheet.png", "art1"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> left = {"nevrath-pack-dead01", "nevrath-sheet-dead01", "nevrath-show-dead01"};
    left.erase(std::find(left.begin(), left.end(), "nevrath-" + kind + "-dead01"));
    EXPECT_EQ(dir.List("tmp"), left);
  }
}

TEST(PreviewRuns, ContactSheetWrittenWholeOrNotAtAll) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    bool sheet;
  } cases[] = {
      {{"--contact-sheet", "out/sheet.png", "a_good", "c_good"}, 0, "out/sheet.png: 3 pictures\n", "", true},
      {{"-q", "--contact-sheet", "out/sheet.png", "a_good"}, 0, "", "", true},
      // Without -k a failure leaves no sheet, as it leaves no picture.
      {{"--contact-sheet", "out/sheet.png", "*"}, 1, "",
       "b_bad.tlb: the archive ends inside image 2 (error 99)\n" + kLastWords, false},
      {{"-k", "--contact-sheet", "out/sheet.png", "*"}, 1, "out/sheet.png: 4 pictures\n",
       "b_bad.tlb: the archive ends inside image 2 (error 99)\n"
       "nevrath: 2 archives converted, 1 failed: b_bad.tlb\n",
       true},
      {{"--contact-sheet", "nodir/sheet.png", "a_good"}, 1, "",
       "nodir/sheet.png: cannot be made: no such directory (error 3)\n", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    GoodAndBadArchives(dir);
    dir.MakeDir("out");
    const ProgramRunResult run = RunWithTemp(dir, c.args);
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.List("out"), c.sheet ? std::vector<std::string>{"sheet.png"} : std::vector<std::string>{});
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"a_good.tlb", "b_bad.tlb", "c_good.tlb", "out", "tmp"}));
    EXPECT_EQ(dir.List("tmp"), std::vector<std::string>{});
    if (c.sheet) {
      EXPECT_EQ(dir.Read("out/sheet.png").substr(1, 3), "PNG");
    }
  }
}

TEST(PreviewRuns, OptionsThatDoNotGoTogether) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--show", "--list", "a"}, "nevrath: --show and --list do not go together (see 'nevrath --help')"},
      {{"--show", "-o", "x", "a"}, "nevrath: --show and --output-dir do not go together (see 'nevrath --help')"},
      {{"--contact-sheet", "s.png", "--pack", "a"},
       "nevrath: --contact-sheet and --pack do not go together (see 'nevrath --help')"},
      {{"--show", "--contact-sheet", "s.png", "a"},
       "nevrath: --show and --contact-sheet do not go together (see 'nevrath --help')"},
      {{"--show"}, "nevrath: --show needs an archive or a pattern (see 'nevrath --help')"},
      {{"--contact-sheet", "s.png"}, "nevrath: --contact-sheet needs an archive or a pattern (see 'nevrath --help')"},
      {{"--show=sixel", "a"}, "nevrath: --show takes no value but symbols, not 'sixel' (see 'nevrath --help')"},
      {{"--contact-sheet"}, "nevrath: missing value for option '--contact-sheet' (see 'nevrath --help')"},
      {{"--show=symbols", "a"}, ""},
      // The value is only ever given with "=": the next argument is an archive.
      {{"--show", "symbols"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const ProgramOptions options = ParseProgramOptions(static_cast<int>(args.size()), argv.data());
    EXPECT_EQ(options.UsageError, c.error) << c.args[0];
  }
}

// A disk that fills while the sheet is compressed: the failure is met in
// libpng's write callback, leaves libpng by its own jump, and ends the run
// with the sheet's own line, -k or not; nothing of the sheet is left.
TEST(PreviewRuns, ASheetThatCannotBeWrittenEndsTheRunNamingIt) {
  for (const bool keep_going : {false, true}) {
    TempDir dir;
    dir.Write("noise1.tlb", NoiseArchive(1));
    dir.Write("noise2.tlb", NoiseArchive(2));
    dir.MakeDir("out");
    ProgramRunSetup setup;
    setup.file_size_limit = 100000;
    std::vector<std::string> args = {"--contact-sheet", "out/sheet.png", "noise*"};
    if (keep_going) args.insert(args.begin(), "-k");
    const ProgramRunResult run = RunWithTemp(dir, args, setup);
    SCOPED_TRACE(keep_going ? "-k" : "without -k");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "out/sheet.png: cannot be written: no space left on the disk (error 255)\n"
                       "Program terminated prematurely..\n");
    EXPECT_EQ(dir.List("out"), std::vector<std::string>{});
    EXPECT_EQ(dir.List("tmp"), std::vector<std::string>{});
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"noise1.tlb", "noise2.tlb", "out", "tmp"}));
  }
}
