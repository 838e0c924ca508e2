// -j N: whole command-line runs of the real program with worker processes,
// against the same runs in one process.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

namespace {

TlbSet Images(int count, std::uint8_t format, int width, int height, int seed) {
  TlbSet set;
  for (int n = 0; n < count; ++n) {
    set.images.push_back(MakeTlbImage(format, PatternPixels(width, height, seed * 7 + n, format == kTlbSparseRuns),
                                      width, height));
  }
  return set;
}

std::string Single(int count, std::uint8_t format, int width, int height, int seed) {
  return AsString(BuildSingleSetTlb(Images(count, format, width, height, seed)));
}

// Every set kind and storage format, a multi-set file, and archives whose
// picture names meet: castle1, castle2 and CASTLE3 (stored in capitals) all
// begin with castl, like castl itself; abcdefgh's a_fgh is a_fgh's own; and
// castl's 101st picture takes castl1's first name.
void Corpus(const TempDir& dir) {
  dir.Write("alw1.tlb", Single(12, kTlbTransparentPlanar, 28, 24, 1));
  dir.Write("top2.tlb", Single(5, kTlbOpaquePlanar, 32, 16, 2));
  dir.Write("wil1.tlb", Single(6, kTlbLayeredPlanar, 24, 12, 3));
  dir.Write("bac1.tlb", Single(3, kTlbSparseRuns, 40, 20, 4));
  dir.Write("gen1.tlb", Single(2, kTlbPackedRows, 64, 32, 5));
  dir.Write("cbo1.tlb", Single(6, kTlbPackedRows, 20, 10, 6));
  dir.Write("spr1.tlb", Single(3, kTlbTransparentPlanar, 16, 16, 7));
  dir.Write("pic2.tlb", AsString(BuildMultiSetTlb({Images(2, kTlbPackedRows, 8, 4, 8), Images(3, kTlbOpaquePlanar, 8, 4, 9)}, true)));
  dir.Write("castle1.tlb", Single(3, kTlbPackedRows, 8, 4, 10));
  dir.Write("castle2.tlb", Single(2, kTlbPackedRows, 8, 4, 11));
  dir.Write("castl.tlb", Single(102, kTlbPackedRows, 4, 2, 12));
  dir.Write("castl1.tlb", Single(2, kTlbPackedRows, 8, 4, 19));
  dir.Write("CASTLE3.TLB", Single(2, kTlbPackedRows, 8, 4, 13));
  dir.Write("abcdefgh.tlb", Single(2, kTlbPackedRows, 8, 4, 14));
  dir.Write("a_fgh.tlb", Single(3, kTlbPackedRows, 8, 4, 15));
  dir.Write("averylongname.tlb", Single(2, kTlbSparseRuns, 8, 4, 18));
  for (int n = 0; n < 12; ++n) dir.Write("own" + std::to_string(10 + n) + ".tlb", Single(1 + n % 3, kTlbPackedRows, 8, 4, 20 + n));
}

std::map<std::string, std::string> Pictures(const TempDir& dir) {
  std::map<std::string, std::string> pictures;
  for (const std::string& name : dir.List()) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pcx") == 0) pictures[name] = dir.Read(name);
  }
  return pictures;
}

// Work directories, work files or anything else of a run's own.
std::vector<std::string> LeftBehind(const TempDir& dir) {
  std::vector<std::string> left;
  for (const std::string& name : dir.List()) {
    if (name.rfind(".nevrath-", 0) == 0 || (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)) {
      left.push_back(name);
    }
  }
  return left;
}

// The screens' words in order: the dots of progress and the line breaks
// depend on where each process's screen stood, the words do not.
std::string Words(const std::string& out) {
  std::string words;
  for (const char c : out) {
    if (c != '.' && c != '\n' && c != ' ') words += c;
  }
  return words;
}

std::vector<std::string> ArchiveNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : dir.List()) {
    if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".tlb") == 0 || name.compare(name.size() - 4, 4, ".TLB") == 0)) {
      names.push_back(name);
    }
  }
  return names;
}

struct Compared {
  ProgramRunResult one, four;
  std::map<std::string, std::string> pictures_one, pictures_four;
};

Compared RunBoth(const std::function<void(const TempDir&)>& make, const std::function<std::vector<std::string>(const TempDir&)>& args,
                 const std::string& input = "") {
  // One directory for both, so the screens name the same paths.
  Compared c;
  TempDir dir;
  make(dir);
  ProgramRunSetup setup;
  setup.input = input;
  std::vector<std::string> one_args = {"-j", "1"};
  std::vector<std::string> four_args = {"-j", "4"};
  for (const std::string& arg : args(dir)) {
    one_args.push_back(arg);
    four_args.push_back(arg);
  }
  c.one = RunProgram(dir.path(), one_args, setup);
  c.pictures_one = Pictures(dir);
  EXPECT_EQ(LeftBehind(dir), std::vector<std::string>{});
  for (const auto& picture : c.pictures_one) unlink(dir.File(picture.first).c_str());
  c.four = RunProgram(dir.path(), four_args, setup);
  c.pictures_four = Pictures(dir);
  EXPECT_EQ(LeftBehind(dir), std::vector<std::string>{});
  return c;
}

// Good archives around a truncated one and a text file named like one.
void GoodAndBad(const TempDir& dir) {
  dir.Write("a_good.tlb", Single(1, kTlbPackedRows, 8, 2, 1));
  const std::string whole = Single(2, kTlbPackedRows, 16, 4, 2);
  dir.Write("b_bad.tlb", whole.substr(0, whole.size() - 9));
  dir.Write("c_good.tlb", Single(2, kTlbPackedRows, 8, 2, 3));
  dir.Write("d_text.tlb", "hello");
  for (int n = 0; n < 6; ++n) dir.Write("e" + std::to_string(n) + ".tlb", Single(1, kTlbPackedRows, 8, 2, 4 + n));
}

// Archives that each take a while, so that a stop finds workers busy.
void LongArchives(const TempDir& dir) {
  dir.Write("a.tlb", Single(1, kTlbPackedRows, 8, 2, 1));
  for (int n = 0; n < 12; ++n) dir.Write("l" + std::to_string(10 + n) + ".tlb", Single(1, kTlbPackedRows, 1020, 400, n));
}

// The pictures of the long archives converted by one process.
std::map<std::string, std::string> WholeLongPictures() {
  TempDir reference;
  LongArchives(reference);
  EXPECT_EQ(RunProgram(reference.path(), {"*"}).status, 0);
  return Pictures(reference);
}

// A stopped batch: fewer pictures, each of them whole.
void ExpectOnlyWholePictures(const std::map<std::string, std::string>& pictures,
                             const std::map<std::string, std::string>& whole) {
  EXPECT_LT(pictures.size(), whole.size()) << "the batch was stopped";
  for (const auto& [name, bytes] : pictures) {
    ASSERT_EQ(whole.count(name), 1u) << name;
    EXPECT_EQ(bytes, whole.at(name)) << name << ": no half picture";
  }
}

}  // namespace

TEST(WorkerRuns, PicturesNamesAndLinesAreThoseOfOneProcess) {
  const auto pattern = [](const TempDir&) { return std::vector<std::string>{"*"}; };
  // As a shell hands over *.tlb: one argument per archive, one run each.
  const auto expanded = [](const TempDir& dir) { return ArchiveNames(dir); };
  const std::function<std::vector<std::string>(const TempDir&)> kinds[] = {pattern, expanded};
  for (const auto& args : kinds) {
    const Compared c = RunBoth(Corpus, args);
    EXPECT_EQ(c.one.status, 0) << c.one.err;
    EXPECT_EQ(c.four.status, 0) << c.four.err;
    EXPECT_EQ(c.four.err, "");
    ASSERT_GT(c.pictures_one.size(), 40u);
    // In name order (the pattern) the later archives take the whole base
    // names; in the shell's byte order CASTLE3 comes first.
    const std::vector<std::string> collisions = {"castle2001.pcx", "castle3001.pcx", "abcdefgh001.pcx", "castl1001.pcx"};
    for (const std::string& name : collisions) {
      if (&args == &kinds[0]) {
        EXPECT_EQ(c.pictures_one.count(name), 1u) << name;
      }
    }
    EXPECT_EQ(c.pictures_four, c.pictures_one);
    EXPECT_EQ(Words(c.four.out), Words(c.one.out));
  }
}

TEST(WorkerRuns, AFailureEndsWithItsReportAndKeepGoingSumsUpInOrder) {
  const auto pattern = [](const TempDir&) { return std::vector<std::string>{"*"}; };
  {
    const Compared c = RunBoth(GoodAndBad, pattern);
    EXPECT_EQ(c.four.status, 1);
    EXPECT_EQ(c.four.err, c.one.err);
    EXPECT_EQ(c.four.err, "b_bad.tlb: the archive ends inside image 2 (error 99)\n");
    // Archives already running finish; none after the failure is shown, and
    // the run ends with the failed archive's report.
    EXPECT_EQ(c.pictures_four.at("a_good01.pcx"), c.pictures_one.at("a_good01.pcx"));
    EXPECT_EQ(c.pictures_four.at("b_bad001.pcx"), c.pictures_one.at("b_bad001.pcx"));
    for (const auto& [name, bytes] : c.pictures_four) {
      if (c.pictures_one.count(name) == 0) continue;
      EXPECT_EQ(bytes, c.pictures_one.at(name)) << name;
    }
    const std::string words = Words(c.four.out);
    EXPECT_EQ(words.substr(words.size() - Words(" Error occurred in section:  6").size() - 60).find("c_good"),
              std::string::npos);
    EXPECT_EQ(words.find("Error!Code=99"), words.rfind("Error!Code=99")) << c.four.out;
    EXPECT_NE(words.find("Error!Code=99"), std::string::npos);
    EXPECT_EQ(words.substr(words.size() - Words("Program terminated prematurely..").size()), "Programterminatedprematurely")
        << c.four.out;
  }
  {
    const Compared c = RunBoth(GoodAndBad, [](const TempDir&) { return std::vector<std::string>{"-k", "*"}; });
    EXPECT_EQ(c.four.status, 1);
    EXPECT_EQ(c.four.err,
              "b_bad.tlb: the archive ends inside image 2 (error 99)\n"
              "d_text.tlb: the archive ends before its first image (error 99)\n"
              "nevrath: 8 archives converted, 2 failed: b_bad.tlb, d_text.tlb\n");
    EXPECT_EQ(c.four.err, c.one.err);
    EXPECT_EQ(c.pictures_four, c.pictures_one);
    EXPECT_EQ(Words(c.four.out), Words(c.one.out));
  }
  {
    // An argument that matches nothing takes its turn among the archives.
    const Compared c = RunBoth(GoodAndBad, [](const TempDir&) {
      return std::vector<std::string>{"-k", "a_good", "nothere", "c_good"};
    });
    EXPECT_EQ(c.four.status, 1);
    EXPECT_EQ(c.four.err, "nothere.tlb: no archive matches\nnevrath: 2 archives converted, 1 failed: nothere.tlb\n");
    EXPECT_EQ(c.pictures_four, c.pictures_one);
    EXPECT_EQ(Words(c.four.out), Words(c.one.out));
  }
}

TEST(WorkerRuns, EscEndsEveryWorkerAndLeavesNothingBehind) {
  const std::map<std::string, std::string> whole = WholeLongPictures();

  TempDir dir;
  LongArchives(dir);
  ProgramRunSetup setup;
  setup.input = "\x1b";
  const ProgramRunResult run = RunProgram(dir.path(), {"-j", "4", "*"}, setup);
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.err.size() > 0 ? run.err.substr(run.err.find(':')) : "", ": stopped by Esc\n") << run.err;
  EXPECT_EQ(LeftBehind(dir), std::vector<std::string>{});
  const std::map<std::string, std::string> pictures = Pictures(dir);
  ExpectOnlyWholePictures(pictures, whole);
}

TEST(WorkerRuns, ASignalToTheParentEndsEveryWorker) {
  const std::map<std::string, std::string> whole = WholeLongPictures();

  TempDir dir;
  LongArchives(dir);
  const pid_t child = fork();
  if (child == 0) {
    const int null_device = open("/dev/null", O_RDWR);
    dup2(null_device, 0);
    dup2(null_device, 1);
    dup2(null_device, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    execl(NEVRATH_BINARY, NEVRATH_BINARY, "-j", "4", "*", static_cast<char*>(nullptr));
    _exit(98);
  }
  // Once the workers have begun: a work directory of one of them.
  bool busy = false;
  for (int wait = 0; wait < 1000 && !busy; ++wait) {
    busy = !LeftBehind(dir).empty();
    if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  // The workers ended before the parent did: nothing of theirs is left, and
  // nothing more is written.
  const std::map<std::string, std::string> pictures = Pictures(dir);
  EXPECT_EQ(LeftBehind(dir), std::vector<std::string>{});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Pictures(dir), pictures);
  ExpectOnlyWholePictures(pictures, whole);
}
