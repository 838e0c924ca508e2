// Bad input and faults met by a whole run, each told on standard error in
// one line that names what failed and why, with the status a script can
// trust: pipes where pictures and archives belong, two archives of one
// name, a full standard output, a cut archive, a page no PCX can hold, a
// directory that cannot be searched, a full temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "support/outside_readers.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

namespace {

std::string Archive(int images, int width, int height, int seed, std::int16_t dy = 0) {
  TlbSet set;
  for (int n = 0; n < images; ++n) {
    set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(width, height, seed + n), width, height, 0,
                                      n == 0 ? dy : std::int16_t{0}));
  }
  return AsString(BuildSingleSetTlb(set));
}

// Two images, cut short inside the second one's header.
std::string CutInSecondHeader() {
  const std::string whole = Archive(2, 16, 8, 3);
  const std::size_t second = 8 + EncodePackedRows(PatternPixels(16, 8, 4), 16, 8).size();
  return whole.substr(0, whole.size() - second + 3);
}

// The directory as the program's lines show it: its DOS path.
std::string DosPath(const std::string& host) {
  std::string dos = "C:";
  for (const char c : host) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return dos;
}

void Convert(const TempDir& dir, const std::string& name) {
  ASSERT_EQ(RunProgram(dir.path(), {"-q", name}).status, 0);
}

struct LineCase {
  const char* what;
  // Prepares the directory and gives the arguments and the setup.
  std::function<std::vector<std::string>(const TempDir& dir, const TempDir& temporary, ProgramRunSetup& setup)> prepare;
  int status;
  // What standard error holds ({dir} and {tmp}: the run's directory and
  // $TMPDIR, as the lines show them).
  const char* err;
  std::function<void(const TempDir& dir, const ProgramRunResult& run)> check;
  // The sanitizers' runtime needs descriptors of its own: a run with almost
  // none left is only run without them.
  bool few_descriptors = false;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const std::string kFullOutput = "nevrath: standard output cannot be written: no space left on the disk (error 255)\n";

std::vector<LineCase> Cases() {
  std::vector<LineCase> cases = {
      {"a picture that is a named pipe is refused at once",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup& setup) {
         dir.Write("own1.tlb", Archive(2, 16, 8, 1));
         Convert(dir, "own1");
         unlink(dir.File("own10001.pcx").c_str());
         mkfifo(dir.File("own10001.pcx").c_str(), 0600);
         setup.time_limit_seconds = 10;
         return std::vector<std::string>{"--pack", "own1"};
       },
       1, "nevrath: own10001.pcx: not a regular file\n", nullptr},
      {"a picture of --from that is a named pipe is refused at once",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup& setup) {
         dir.Write("own1.tlb", Archive(2, 16, 8, 1));
         dir.MakeDir("edited");
         mkfifo(dir.File("edited/own10002.pcx").c_str(), 0600);
         setup.time_limit_seconds = 10;
         return std::vector<std::string>{"--pack", "--from", "edited", "own1"};
       },
       1, "nevrath: own10002.pcx: not a regular file\n", nullptr},
      {"two archives of one name: the later is refused, the earlier packed",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup&) {
         dir.MakeDir("d1");
         dir.MakeDir("d2");
         dir.Write("d1/own.tlb", Archive(2, 16, 8, 1));
         dir.Write("d2/own.tlb", Archive(2, 16, 8, 5));
         Convert(dir, "d1/own");
         Convert(dir, "d2/own");
         return std::vector<std::string>{"--pack", "d1/own", "d2/own"};
       },
       1,
       "nevrath: d2/own.tlb: its new archive would be packed/own.tlb, which is already the new archive of "
       "d1/own.tlb (pack archives of one name into different -o directories)\n",
       [](const TempDir& dir, const ProgramRunResult& run) {
         EXPECT_EQ(run.out, "own.tlb: 2 images kept, 0 re-encoded -> packed/own.tlb\n");
         EXPECT_EQ(dir.Read("packed/own.tlb"), dir.Read("d1/own.tlb"));
         EXPECT_EQ(dir.List("packed"), std::vector<std::string>{"own.tlb"}) << "no temporary is left";
       }},
      {"a cut archive's words follow the file that ended, on a sheet",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup&) {
         dir.Write("alw1.tlb", CutInSecondHeader());
         return std::vector<std::string>{"-q", "alw1"};
       },
       1, "alw1.tlb: the archive ends inside image 2 (error 99)\n", nullptr},
      {"a page taller than a PCX can be fails its archive, naming the picture",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup&) {
         dir.Write("bac1.tlb", Archive(2, 4, 32767, 1, -32768));
         return std::vector<std::string>{"-q", "bac1"};
       },
       1,
       "bac1.tlb: bac10001.pcx would be 320 x 65551 pixels, taller than a PCX can be (65535 rows at most; "
       "--format png writes it)\n",
       [](const TempDir& dir, const ProgramRunResult&) { EXPECT_FALSE(dir.Exists("bac10001.pcx")); }},
      {"the listing says which picture cannot be a PCX",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup&) {
         dir.Write("bac1.tlb", Archive(2, 4, 32767, 1, -32768));
         return std::vector<std::string>{"--list", "bac1"};
       },
       0, "",
       [](const TempDir&, const ProgramRunResult& run) {
         EXPECT_NE(run.out.find("    picture bac10001.pcx: 320 x 65551, too large for a PCX (--format png writes it)\n"),
                   std::string::npos)
             << run.out;
         EXPECT_NE(run.out.find("    picture bac10002.pcx: 320 x 32783\n"), std::string::npos) << run.out;
       }},
      {"a search in a directory that is a file says so",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup&) {
         dir.Write("art", std::string("not a directory"));
         return std::vector<std::string>{"--list", "art/own"};
       },
       1, "nevrath: art/own.tlb: the directory art cannot be read: no such directory (error 3)\n", nullptr},
      {"a conversion without descriptors left says so",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup& setup) {
         dir.Write("own1.tlb", Archive(1, 16, 8, 1));
         setup.open_files_limit = 4;
         return std::vector<std::string>{"-q", "*"};
       },
       1, "*.tlb: too many open files (error 4)\n", nullptr, true},
      // A listing takes one descriptor at a time, as the loader does, so a
      // limit on them cannot stop it; a directory it may not read can.
      {"a listing of a directory it may not read names the directory",
       [](const TempDir& dir, const TempDir&, ProgramRunSetup& setup) {
         dir.MakeDir("closed");
         dir.Write("closed/own1.tlb", Archive(1, 16, 8, 1));
         chmod(dir.File("closed").c_str(), 0);
         // Root reads every directory, but not one whose owner its user
         // namespace does not know.
         if (geteuid() == 0) setup.wrapper = {"unshare", "-U"};
         return std::vector<std::string>{"--list", "closed/*"};
       },
       1, "nevrath: closed/*.tlb: the directory closed cannot be read: permission denied (error 5)\n",
       [](const TempDir& dir, const ProgramRunResult&) { chmod(dir.File("closed").c_str(), 0700); }},
      {"a pack whose temporary directory is full names the archive and the cause",
       [](const TempDir& dir, const TempDir& temporary, ProgramRunSetup& setup) {
         dir.Write("own1.tlb", Archive(2, 64, 64, 1));
         Convert(dir, "own1");
         setup.environment.push_back("TMPDIR=" + temporary.path());
         setup.file_size_limit = 1000;
         return std::vector<std::string>{"--pack", "own1"};
       },
       1, "nevrath: own1.tlb: no copy for the work could be made in {tmp}: no space left on the disk (error 255)\n",
       [](const TempDir& dir, const ProgramRunResult&) { EXPECT_FALSE(dir.Exists("packed/own1.tlb")); }},
  };
  // Standard output on a full disk, for each kind of output.
  const std::vector<std::pair<const char*, std::vector<std::string>>> full_outputs = {
      {"the JSON listing", {"--list", "--json", "own1"}}, {"the listing", {"--list", "own1"}},
      {"--help", {"--help"}},                              {"--version", {"--version"}},
      {"the pack summary", {"--pack", "own1"}},            {"a conversion's screens", {"own1"}},
      {"--show's pictures", {"--show=symbols", "own1"}},   {"the contact sheet's line", {"--contact-sheet=s.png", "own1"}},
  };
  for (const auto& [what, arguments] : full_outputs) {
    cases.push_back({what,
                     [arguments = arguments](const TempDir& dir, const TempDir&, ProgramRunSetup& setup) {
                       dir.Write("own1.tlb", Archive(2, 16, 8, 1));
                       Convert(dir, "own1");
                       setup.output_file = "/dev/full";
                       return arguments;
                     },
                     1, kFullOutput.c_str(), nullptr});
  }
  return cases;
}

std::string Filled(std::string text, const TempDir& dir, const TempDir& temporary) {
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{dir}", DosPath(dir.path())},
                                    std::pair<std::string, std::string>{"{tmp}", temporary.path()}}) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}

TEST(FailureLines, EachFaultIsOneLineNamingWhatFailedAndWhy) {
  for (const LineCase& c : Cases()) {
    if (c.few_descriptors && kSanitized) continue;
    SCOPED_TRACE(c.what);
    TempDir dir;
    TempDir temporary;
    ProgramRunSetup setup;
    const std::vector<std::string> arguments = c.prepare(dir, temporary, setup);
    const ProgramRunResult run = RunProgram(dir.path(), arguments, setup);
    EXPECT_EQ(run.signal_number, 0) << "the run did not end by itself";
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, Filled(c.err, dir, temporary));
    if (c.check) c.check(dir, run);
    EXPECT_EQ(temporary.List(), std::vector<std::string>{});
  }
}

// A PNG holds the page a PCX cannot: 65,551 rows, as Pillow reads it.
TEST(FailureLines, APageTooTallForAPcxIsWrittenAsPng) {
  TempDir dir;
  dir.Write("bac1.tlb", Archive(2, 4, 32767, 1, -32768));
  const ProgramRunResult run = RunProgram(dir.path(), {"-q", "--format", "png", "bac1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(dir.Exists("bac10001.png"));
  if (!PillowAvailable()) GTEST_SKIP() << "Pillow is not installed";
  EXPECT_EQ(ReadWithPillow(dir, {dir.File("bac10001.png")}), "");
  EXPECT_EQ(dir.Read("bac10001.png.txt").substr(0, 16), "PNG P 320 65551 ");
}

}  // namespace
