// Packing within bounds: memory that does not grow with the archive or its
// pictures (the program run with its address space limited, so memory runs
// out where it would), memory that runs out ending in the error report, and
// the private directory locked while its run lives and removed by the next
// run once it is dead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "support/pcx_reader.h"
#include "support/picture_fixtures.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimits = false;  // the sanitizer's shadow memory takes terabytes
#else
constexpr bool kAddressSpaceLimits = true;
#endif

constexpr long kMiB = 1L << 20;

std::string SmallArchive() {
  TlbSet set;
  for (int n = 0; n < 2; ++n) set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(16, 8, n + 1), 16, 8));
  return AsString(BuildSingleSetTlb(set));
}

// count entries of images of 1020 x 32767, the largest an archive holds,
// each one colour (format 18: a few hundred kilobytes each). With four
// entries or more the entry table covers the palette test value at offset
// 30, so the last entry is read as the palette's: count - 1 images.
std::string LargeImagesArchive(int count) {
  const TlbImage image =
      MakeTlbImage(kTlbPackedRows, std::vector<std::uint8_t>(std::size_t{1020} * 32767, 7), 1020, 32767);
  TlbSet set;
  set.images.assign(static_cast<std::size_t>(count), image);
  return AsString(BuildSingleSetTlb(set));
}

void Convert(const TempDir& dir, const std::string& name, const char* format = "pcx") {
  ASSERT_EQ(RunProgram(dir.path(), {"-q", "--format", format, name}).status, 0);
}

// The first run of the picture's data: a run of 7 becomes a run of 9.
void EditFirstRun(const TempDir& dir, const std::string& picture) {
  std::string bytes = dir.Read(picture);
  ASSERT_GE(static_cast<unsigned char>(bytes[128]), 0xC0);
  bytes[129] = 9;
  dir.Write(picture, bytes);
}

ProgramRunSetup Limited(const TempDir& temporary, long address_space) {
  ProgramRunSetup setup;
  setup.address_space_limit = address_space;
  setup.time_limit_seconds = 120;
  setup.environment.push_back("TMPDIR=" + temporary.path());
  return setup;
}

struct LimitCase {
  const char* what;
  std::function<void(const TempDir& dir)> prepare;
  long address_space;
  int status;
  const char* out;
  const char* err;
  bool png = false;  // the pictures are PNG (--format png)
};

TEST(PackLimits, MemoryStaysBoundedAndRunningOutIsAnErrorReport) {
  if (!kAddressSpaceLimits) GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
  const std::vector<LimitCase> cases = {
      {"a picture file of 1 GB is refused before it is read",
       [](const TempDir& dir) {
         dir.Write("own1.tlb", SmallArchive());
         Convert(dir, "own1");
         ASSERT_EQ(truncate(dir.File("own10001.pcx").c_str(), 1L << 30), 0);
       },
       256 * kMiB, 1, "", "nevrath: own10001.pcx: the file is 1073741824 bytes, more than a picture of 16 x 8 can take\n"},
      {"seven images of 1020 x 32767 are packed one at a time",
       [](const TempDir& dir) {
         dir.Write("own.tlb", LargeImagesArchive(8));
         Convert(dir, "own");
       },
       64 * kMiB, 0, "own.tlb: 7 images kept, 0 re-encoded -> packed/own.tlb\n", ""},
      {"one of them edited is stored anew with the others held by none",
       [](const TempDir& dir) {
         dir.Write("own.tlb", LargeImagesArchive(8));
         Convert(dir, "own");
         EditFirstRun(dir, "own00003.pcx");
       },
       64 * kMiB, 0, "own.tlb: 6 images kept, 1 re-encoded -> packed/own.tlb\n", ""},
      {"their PNG pictures are each read a row at a time",
       [](const TempDir& dir) {
         dir.Write("own.tlb", LargeImagesArchive(8));
         Convert(dir, "own", "png");
       },
       64 * kMiB, 0, "own.tlb: 7 images kept, 0 re-encoded -> packed/own.tlb\n", "", true},
      {"memory that runs out names the archive",
       [](const TempDir& dir) {
         dir.Write("own.tlb", LargeImagesArchive(2));
         Convert(dir, "own");
         EditFirstRun(dir, "own00002.pcx");
       },
       40 * kMiB, 1, "", "own.tlb: not enough memory (error 8)\n"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TempDir temporary;
    c.prepare(dir);
    std::vector<std::string> arguments = {"--pack", "-q", "*"};
    if (c.png) arguments.insert(arguments.begin() + 1, {"--format", "png"});
    const ProgramRunResult run = RunProgram(dir.path(), arguments, Limited(temporary, c.address_space));
    EXPECT_EQ(run.signal_number, 0);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(temporary.List(), std::vector<std::string>{});
  }
}

// Pictures saved in the largest kinds the packer reads are within the
// bound of their size: a 32-bit PCX and a 16-bit RGBA PNG of a noisy image,
// unedited (every colour the one the conversion wrote), pack back byte for
// byte.
TEST(PackLimits, TheLargestKindsOfPictureAreWithinTheBoundOfTheirSize) {
  constexpr int kWidth = 1020;
  constexpr int kHeight = 2000;
  std::vector<std::uint8_t> noise(std::size_t{kWidth} * kHeight);
  unsigned seed = 7;
  for (std::uint8_t& pixel : noise) {
    seed = seed * 1103515245u + 12345u;
    pixel = static_cast<std::uint8_t>((seed >> 16) % 255);
  }
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbOpaquePlanar, noise, kWidth, kHeight));
  const std::string archive = AsString(BuildSingleSetTlb(set));
  for (const bool png : {false, true}) {
    SCOPED_TRACE(png ? "16-bit RGBA PNG" : "32-bit PCX");
    TempDir dir;
    dir.Write("own.tlb", archive);
    Convert(dir, "own");
    const PcxPicture picture = ReadPcx(dir.Read("own00001.pcx"));
    ASSERT_TRUE(picture.ok) << picture.error;
    const std::vector<std::uint8_t> indices = picture.Indices();
    std::vector<std::uint8_t> samples;
    for (const std::uint8_t index : indices) {
      for (int channel = 0; channel < 3; ++channel) {
        const std::uint8_t value = picture.palette[3 * index + channel];
        samples.push_back(value);
        if (png) samples.push_back(value);  // 16 bits: value x 257
      }
      samples.push_back(255);
      if (png) samples.push_back(255);
    }
    std::string saved;
    if (png) {
      PngFixture fixture;
      fixture.width = kWidth;
      fixture.height = kHeight;
      fixture.colour_type = 6;
      fixture.depth = 16;
      fixture.rows = samples;
      saved = PngFixtureBytes(fixture);
      dir.Write("own00001.png", saved);
    } else {
      saved = ColourPcxBytes(kWidth, kHeight, samples, 4);
      dir.Write("own00001.pcx", saved);
    }
    ASSERT_GT(saved.size(), 2u * (kWidth + 2) * kHeight) << "larger than a palette picture can be";
    std::vector<std::string> arguments = {"--pack", "-q", "own"};
    if (png) arguments.insert(arguments.begin() + 1, {"--format", "png"});
    const ProgramRunResult run = RunProgram(dir.path(), arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.Read("packed/own.tlb") == archive) << "packed back byte for byte";
  }
}

// A directory of the kind a packing run makes, as a run that was killed
// left it: its copy, its lock, the work directory of its conversion.
void LeaveDeadRun(const TempDir& temporary, const std::string& name) {
  temporary.MakeDir(name);
  temporary.Write(name + "/own.tlb", SmallArchive());
  temporary.Write(name + "/lock", std::string());
  temporary.MakeDir(name + "/.nevrath-AbCdEf");
  temporary.Write(name + "/.nevrath-AbCdEf/lock", std::string());
  temporary.Write(name + "/.nevrath-AbCdEf/f1.tmp", std::string(100, 'x'));
}

// Dead runs' directories go, a live run's stays: the next run takes the
// lock of each to know.
TEST(PackLimits, ThePrivateDirectoriesOfDeadRunsAreRemoved) {
  TempDir dir;
  TempDir temporary;
  dir.Write("own1.tlb", SmallArchive());
  Convert(dir, "own1");
  LeaveDeadRun(temporary, "nevrath-pack-dead01");
  LeaveDeadRun(temporary, "nevrath-pack-live01");
  const int live_lock = open(temporary.File("nevrath-pack-live01/lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(live_lock, LOCK_EX | LOCK_NB), 0);
  ProgramRunSetup setup;
  setup.environment.push_back("TMPDIR=" + temporary.path());
  const ProgramRunResult run = RunProgram(dir.path(), {"--pack", "own1"}, setup);
  close(live_lock);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(temporary.List(), std::vector<std::string>{"nevrath-pack-live01"});
}

// While a packing run lives its directory has mode 0700 and its lock is
// held; killed, it leaves the directory, which the next run removes.
TEST(PackLimits, ARunsPrivateDirectoryIsLockedWhileItLives) {
  TempDir dir;
  TempDir temporary;
  dir.Write("own.tlb", LargeImagesArchive(2));
  Convert(dir, "own");
  ProgramRunSetup setup;
  setup.time_limit_seconds = 120;
  setup.environment.push_back("TMPDIR=" + temporary.path());
  StartedProgram started = StartProgram(dir.path(), {"--pack", "own"}, setup);
  std::string made;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (made.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : temporary.List()) {
      if (name.rfind("nevrath-pack-", 0) == 0 && temporary.Exists(name + "/lock")) made = name;
    }
    if (made.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(made.empty()) << "no private directory with a lock was made";
  struct stat info {};
  ASSERT_EQ(stat(temporary.File(made).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const int lock = open(temporary.File(made + "/lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  EXPECT_NE(flock(lock, LOCK_EX | LOCK_NB), 0) << "the lock is held while the run lives";
  close(lock);
  kill(started.pid, SIGKILL);
  WaitForProgram(started);
  ASSERT_EQ(temporary.List(), std::vector<std::string>{made}) << "a killed run leaves its directory";

  dir.Write("own1.tlb", SmallArchive());
  Convert(dir, "own1");
  const ProgramRunResult next = RunProgram(dir.path(), {"--pack", "own1"}, setup);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(temporary.List(), std::vector<std::string>{}) << "the next run removed it";
}

}  // namespace
