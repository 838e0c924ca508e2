// The real program beside other runs, other users' tricks and a hostile
// environment: links planted at every name it writes, runs side by side in
// one directory, closed standard descriptors, a file-size limit, a read-only
// picture, a run killed in the middle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "extract/convert_archive.h"
#include "files/dos_path.h"
#include "output/pcx_writer.h"
#include "output/picture_writer.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "support/conversion_fixture.h"
#include "support/tlb_builder.h"

namespace {

// An own-size archive of `images` images (one picture each), its pixels
// varied by seed. The names give 5-character prefixes of their own.
std::string Archive(int images, int seed, int width = 8, int height = 4) {
  TlbSet set;
  for (int n = 0; n < images; ++n) {
    // The pattern number differs for each image: seed 1 gives 31, 32, 33 and seed 2 starts at 62.
    // Archives with neighbouring seeds stay distinct up to 31 images each, so a picture made from
    // the wrong archive can show up in a comparison of bytes.
    set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(width, height, seed * 31 + n), width, height));
  }
  return AsString(BuildSingleSetTlb(set));
}

// Counting from 10 keeps the number at two digits for n up to 89, so "arc10" is exactly five
// characters. Archives whose first five characters agree would compete for picture names, as
// castle1 and castle2 do in the last test.
std::string ArchiveName(int n) { return "arc" + std::to_string(10 + n) + ".tlb"; }

void WriteArchives(const TempDir& dir, int count) {
  // The image counts cycle through 1, 2, 3, so 40 archives hold 79 images: 13 rounds of 6, and one
  // more for n = 39.
  for (int n = 0; n < count; ++n) dir.Write(ArchiveName(n), Archive(1 + n % 3, n));
}

// The pictures of dir by name with their bytes.
std::map<std::string, std::string> Pictures(const TempDir& dir) {
  std::map<std::string, std::string> pictures;
  for (const std::string& name : PicturesIn(dir)) pictures[name] = dir.Read(name);
  return pictures;
}

// Runs the program through the shell in dir: `prefix` goes before it (ulimit,
// redirections), args are passed quoted. Returns the exit status; output
// (stdout and stderr) in *output when asked.
int RunProgramIn(const TempDir& dir, const std::string& args, const std::string& prefix = "",
        std::string* output = nullptr, const std::string& input = "") {
  // The input and output files live in a directory of their own, because callers compare the
  // listing of dir and would find them there.
  TempDir results;
  const std::string out = results.File("out");
  results.Write("in", input);
  // The whole command ends up inside double quotes for bash -c, so args and prefix must not
  // contain double quotes. Single quotes around a pattern such as '*' keep the shell from
  // expanding it, so the program gets it as typed. With exec the program takes the shell's place,
  // under any limit the prefix has set.
  const std::string command = "cd '" + dir.path() + "' && " + (prefix.empty() ? "" : prefix + "; ") + "exec " +
                              NEVRATH_BINARY + " " + args + " <'" + results.File("in") + "' >'" + out + "' 2>&1";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  if (output != nullptr) *output = results.Read("out");
  // -1 stands for a shell that did not exit normally; no exit status can equal it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pictures of a lone run over the same archives in a fresh directory.
template <typename Make>
std::map<std::string, std::string> LoneRun(Make make_archives, const std::string& args = "'*'") {
  TempDir alone;
  make_archives(alone);
  EXPECT_EQ(RunProgramIn(alone, args), 0);
  return Pictures(alone);
}

}  // namespace

TEST(SafeBesideOthers, LinksAtEveryNameWrittenAreReplacedNeverWrittenThrough) {
  TempDir outside;
  outside.Write("precious", "precious");
  const std::string target = outside.File("precious");
  const auto make = [](const TempDir& dir) {
    dir.Write("castle.tlb", Archive(1, 1));
    dir.Write("keep.tlb", Archive(2, 2));
  };
  // The lone run also supplies the picture names, which the links below are planted at: one
  // picture from castle and two from keep.
  const std::map<std::string, std::string> expected = LoneRun(make);
  ASSERT_EQ(expected.size(), 3u);

  TempDir dir;
  make(dir);
  const std::vector<std::string> links = {"art.tmp", "f1.tmp", "f2.tmp", "big.tmp", "nevrath.ini"};
  for (const std::string& name : links) ASSERT_EQ(symlink(target.c_str(), dir.File(name).c_str()), 0);
  for (const auto& [name, bytes] : expected) ASSERT_EQ(symlink(target.c_str(), dir.File(name).c_str()), 0);

  EXPECT_EQ(RunProgramIn(dir, "'*'"), 0);
  // The dialog accepted at once: the settings file is written.
  std::string menu;
  EXPECT_EQ(RunProgramIn(dir, "", "", &menu, "2o"), 0);
  EXPECT_EQ(outside.Read("precious"), "precious");
  EXPECT_EQ(Pictures(dir), expected);
  struct stat info {};
  // lstat looks at the name itself. stat would follow a link that was still there to the regular
  // file behind it, and the check would pass wrongly.
  ASSERT_EQ(lstat(dir.File("nevrath.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode)) << "the settings file replaced the link";
  EXPECT_EQ(dir.Read("nevrath.ini"), HostToDosPath(dir.path()) + "\r\n") << menu;
  for (const char* name : {"art.tmp", "f1.tmp", "f2.tmp", "big.tmp"}) {
    ASSERT_EQ(lstat(dir.File(name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << name << ": the user's own names are left alone";
  }
  EXPECT_EQ(LeftBehindIn(dir).size(), 4u) << "only the planted links";
}

TEST(SafeBesideOthers, FourRunsAtOnceAndARunMatchingNothingGiveTheLoneRunsPictures) {
  const auto make = [](const TempDir& dir) { WriteArchives(dir, 40); };
  const std::map<std::string, std::string> expected = LoneRun(make);
  ASSERT_GE(expected.size(), 40u);

  TempDir dir;
  make(dir);
  for (const char* name : {"art.tmp", "f1.tmp", "f2.tmp", "big.tmp"}) dir.Write(name, std::string("mine: ") + name);
  std::vector<std::thread> runs;
  // Sized before the threads start and not resized after, so each thread can store into its own
  // element without a lock. A run that stores nothing leaves -1 and fails the check.
  std::vector<int> statuses(5, -1);
  // n is captured by value, since the loop changes it while the thread may still be starting.
  for (int n = 0; n < 4; ++n) runs.emplace_back([&, n] { statuses[n] = RunProgramIn(dir, "'*'"); });
  // Gives the four runs a head start, so that the fifth is likely to come and go while they work.
  // The checks do not depend on this timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  runs.emplace_back([&] { statuses[4] = RunProgramIn(dir, "'nothing*'"); });
  for (std::thread& run : runs) run.join();
  for (int n = 0; n < 4; ++n) EXPECT_EQ(statuses[n], 0) << "run " << n;
  EXPECT_EQ(Pictures(dir), expected);
  for (const char* name : {"art.tmp", "f1.tmp", "f2.tmp", "big.tmp"}) {
    EXPECT_EQ(dir.Read(name), std::string("mine: ") + name) << "the user's own file is untouched";
  }
  EXPECT_EQ(LeftBehindIn(dir).size(), 4u) << "no work directory is left";
}

TEST(SafeBesideOthers, ClosedStandardDescriptorsLeaveNoConsoleTextInAnyFile) {
  const auto make = [](const TempDir& dir) { WriteArchives(dir, 3); };
  const std::map<std::string, std::string> expected = LoneRun(make);
  TempDir dir;
  make(dir);
  // RunProgramIn would redirect all three descriptors to files, so the command is built here. With
  // 0, 1 and 2 closed, the next files opened get those numbers, and console text written to 1 or 2
  // could land in a picture or work file.
  const std::string command = "cd '" + dir.path() + "' && exec " + NEVRATH_BINARY + " '*' <&- >&- 2>&-";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_EQ(Pictures(dir), expected);
  EXPECT_EQ(dir.List().size(), 3u + expected.size()) << "nothing but the archives and the pictures";
}

TEST(SafeBesideOthers, AnArchiveReplacedDuringItsConversionIsConvertedAsItWasOpened) {
  const auto make = [](const TempDir& dir) { dir.Write("first.tlb", Archive(3, 5)); };
  const std::map<std::string, std::string> expected = LoneRun(make, "first");
  ASSERT_EQ(expected.size(), 3u);

  TempDir dir;
  make(dir);
  dir.Write("second.tlb", Archive(3, 9));
  // After the first picture, another archive is put in the first's place.
  static std::string swap_from, swap_to;
  swap_from = dir.File("second.tlb");
  swap_to = dir.File("first.tlb");
  // Writes the picture as usual and then swaps the archives. The lambda captures nothing and
  // reaches the two paths because they are static.
  static const PictureWriter swapping = {".pcx", [](const FinishedPage& page) {
                                           const bool written = kPcxPictureWriter.WritePicture(page);
                                           // The rename changes which file the name leads to; a
                                           // descriptor already open still reads the old contents.
                                           // Reopening first.tlb by name would bring in the images
                                           // of seed 9 instead of seed 5.
                                           if (!swap_from.empty()) rename(swap_from.c_str(), swap_to.c_str());
                                           // The empty path marks the swap as done, so later
                                           // pictures do not try it again.
                                           swap_from.clear();
                                           return written;
                                         }};
  ScenarioResult run = RunScenario(dir.path(), nullptr, [] {
    OpenConsole();
    PictureOutput.Writer = &swapping;
    Frontend.ArchiveName = "first.tlb";
    ConvertArchive();
  });
  ASSERT_TRUE(run.returned) << run.Dump();
  EXPECT_EQ(Pictures(dir), expected);
}

TEST(SafeBesideOthers, AFileSizeLimitEndsInTheErrorReportLeavingNothing) {
  TempDir dir;
  dir.Write("wide.tlb", Archive(1, 3, 400, 40));
  std::string output;
  // bash counts this limit in units of 1024 bytes, so no file may grow past 4096 bytes, while the
  // image has 400 * 40 = 16000 pixels. The limit holds for that shell and the program, not for the
  // test, which wrote the archive itself.
  EXPECT_EQ(RunProgramIn(dir, "wide", "ulimit -f 4", &output), 1) << output;
  // The code is right-aligned in seven columns: four spaces before 255, six before a single digit.
  EXPECT_NE(output.find("Error!  Code =    255"), std::string::npos) << output;
  EXPECT_EQ(dir.List(), std::vector<std::string>{"wide.tlb"}) << "no picture, no work directory";
}

TEST(SafeBesideOthers, AReadOnlyPictureIsErrorFiveAndStaysAsItWas) {
  TempDir dir;
  dir.Write("castle.tlb", Archive(1, 1));
  dir.Write("castle01.pcx", "old picture");
  // Renaming a new file over this one would need write permission on the directory only, so the
  // file's own mode has to be respected by the program for this test to pass.
  chmod(dir.File("castle01.pcx").c_str(), 0444);
  std::string output;
  EXPECT_EQ(RunProgramIn(dir, "castle", "", &output), 1);
  EXPECT_NE(output.find("Error!  Code =      5"), std::string::npos) << output;
  EXPECT_NE(output.find("Error occurred in section:     12"), std::string::npos) << output;
  EXPECT_EQ(dir.Read("castle01.pcx"), "old picture");
  EXPECT_TRUE(LeftBehindIn(dir).empty());
}

TEST(SafeBesideOthers, TheNextRunRemovesTheWorkDirectoryOfARunKilledInTheMiddle) {
  const auto make = [](const TempDir& dir) { WriteArchives(dir, 2); };
  const std::map<std::string, std::string> expected = LoneRun(make);
  TempDir dir;
  make(dir);
  // A run in the picker (its work directory made and locked; the art list is
  // held in memory), then killed.
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(input[0], 0);
    const int null_device = open("/dev/null", O_WRONLY);
    dup2(null_device, 1);
    dup2(null_device, 2);
    close(input[1]);
    // _exit leaves without running the exit handlers or flushing the buffers copied from the test
    // process.
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    execl(NEVRATH_BINARY, NEVRATH_BINARY, static_cast<char*>(nullptr));
    _exit(98);
  }
  close(input[0]);
  // The first 1 is the menu's convert choice. The write end stays open afterwards, so the program
  // waits for another key instead of meeting the end of its input.
  ASSERT_EQ(write(input[1], "11", 2), 2);
  bool listed = false;
  // Waits up to 500 * 10 ms, five seconds, for the lock file to appear in the work directory.
  for (int wait = 0; wait < 500 && !listed; ++wait) {
    for (const std::string& name : LeftBehindIn(dir)) listed = listed || dir.Exists(name + "/lock");
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // SIGKILL cannot be caught, so the program gets no chance to clean up after itself.
  kill(child, SIGKILL);
  // Once this returns the process is gone and its descriptors are closed, so the next run cannot
  // find it still alive. The assertions come after it, so that a failure leaves no child running.
  waitpid(child, nullptr, 0);
  close(input[1]);
  ASSERT_TRUE(listed) << "the run made its work directory";
  ASSERT_EQ(LeftBehindIn(dir).size(), 1u) << "the dead run's directory is left";
  // Killed while it put a picture in place over an old one.
  dir.Write(LeftBehindIn(dir).front() + ".new", "half put in place");

  EXPECT_EQ(RunProgramIn(dir, "'*'"), 0);
  EXPECT_TRUE(LeftBehindIn(dir).empty()) << "the next run removed it";
  EXPECT_EQ(Pictures(dir), expected);
}

TEST(SafeBesideOthers, ALaterArchiveWhoseNamesAreTakenUsesItsWholeBaseName) {
  TempDir dir;
  dir.Write("castle1.tlb", Archive(2, 1));
  dir.Write("castle2.tlb", Archive(2, 2));
  dir.Write("castl002.pcx", "left by an earlier run");
  std::string output;
  EXPECT_EQ(RunProgramIn(dir, "'*'", "", &output), 0) << output;
  // castle1 comes first and takes castl001 and castl002. castle2 shortens to the same five
  // characters, so it falls back to its whole name. The castl002 already on disk does not count as
  // taken, because no archive of this run made it.
  const std::vector<std::string> names = {"castl001.pcx", "castl002.pcx", "castle2001.pcx", "castle2002.pcx"};
  EXPECT_EQ(PicturesIn(dir), names);
  EXPECT_NE(dir.Read("castl002.pcx"), "left by an earlier run") << "an earlier run's picture is replaced";
  EXPECT_NE(dir.Read("castl001.pcx"), dir.Read("castle2001.pcx"));
  std::string joined;  // the console wraps the line at 80 columns
  for (char c : output) {
    if (c != '\n') joined += c;
  }
  EXPECT_NE(joined.find("Success! Named castle2001.pcx: castl001.pcx is castle1.tlb's"), std::string::npos)
      << output;
  // Each archive alone gives its usual names.
  TempDir alone;
  alone.Write("castle2.tlb", Archive(2, 2));
  EXPECT_EQ(RunProgramIn(alone, "castle2"), 0);
  // The same images give the same bytes under either name; only the naming depends on the other
  // archives in the run.
  EXPECT_EQ(alone.Read("castl001.pcx"), dir.Read("castle2001.pcx"));
}
