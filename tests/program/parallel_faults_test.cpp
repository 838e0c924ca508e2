// A batch of -j meets faults that end a worker's archive from outside: a
// worker killed while it converts, and an archive whose pictures go to a
// full disk. Each archive's lines are shown in archive order with its
// reason, the status is a failure's, and nothing is left in any work
// directory, beside the pictures or under $TMPDIR.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"
#include "support/script_archives.h"
#include "support/work_dir.h"

namespace {

std::string SmallArchive(int seed) {
  TlbSet set;
  for (int n = 0; n < 2; ++n) set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(16, 8, seed + n), 16, 8));
  return AsString(BuildSingleSetTlb(set));
}

// A few KB of archive whose picture takes 130 KB (and its PixelFile 65 KB),
// more than the full disk has room for wherever the work files are kept.
std::string FillingArchive() { return LargePictureArchive(1020, 64); }

// Forty images of 1020 x 32767, every pixel left out (format 23): a small
// archive whose conversion writes 44 MB of pictures, long enough to be
// caught in the middle.
std::string SlowArchive() {
  const TlbImage image =
      MakeTlbImage(kTlbSparseRuns, std::vector<std::uint8_t>(std::size_t{1020} * 32767, 255), 1020, 32767);
  TlbSet set;
  set.images.assign(40, image);
  return AsString(BuildSingleSetTlb(set));
}

// Kills the worker converting the archive once its first picture is
// there; false when none was caught at it.
bool KillWorkerConverting(const TempDir& dir, const std::string& archive, const std::string& first_picture,
                          const StartedProgram& run) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (dir.Exists(first_picture)) {
      const std::vector<pid_t> holders = ProcessesHolding(dir.File(archive));
      if (holders.size() == 1 && holders[0] != run.pid) {
        kill(holders[0], SIGKILL);
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The whole run: -j 4 -k over six archives, the first of them in a
// directory on a file system of its own (tmpfs, in a mount namespace of
// the test's) with room for its list and work directory but not for its
// pictures, so its worker fills the disk before it reports; one worker
// killed in the middle of its archive.
TEST(ParallelFaults, AKilledWorkerAndAFullDiskAreEachReportedInOrder) {
  if (!OwnMountsPossible()) GTEST_SKIP() << "no mount namespace for a full file system (unshare -Urm)";
  TempDir dir;
  TempDir temporary;
  dir.MakeDir("full");
  dir.Write("fill.src", FillingArchive());
  dir.Write("a.tlb", SmallArchive(3));
  dir.Write("slow.tlb", SlowArchive());
  // Its pictures could take slow.tlb's names: the same worker converts it after.
  dir.Write("slow2.tlb", SmallArchive(5));
  dir.Write("b.tlb", SmallArchive(7));
  dir.Write("z.tlb", SmallArchive(9));
  ProgramRunSetup setup;
  setup.time_limit_seconds = 120;
  setup.environment.push_back("TMPDIR=" + temporary.path());
  setup.wrapper = {"unshare", "-Urm", "sh", "-c",
                   "mount -t tmpfs -o size=256k tmpfs full && cp fill.src full/fill.tlb && "
                   "head -c 229376 /dev/zero >full/filler && "
                   "\"$@\"; status=$?; ls -A full >full.listing; exit $status",
                   "sh"};
  StartedProgram started =
      StartProgram(dir.path(), {"-q", "-k", "-j", "4", "full/fill", "a", "slow", "slow2", "b", "z"}, setup);
  const bool killed = KillWorkerConverting(dir, "slow.tlb", "slow0001.pcx", started);
  const ProgramRunResult run = WaitForProgram(started);
  ASSERT_TRUE(killed) << "no worker was caught converting slow.tlb";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "full/fill.tlb: no space left on the disk (error 255)\n"
            "slow.tlb: the worker converting it ended by signal 9\n"
            "slow2.tlb: not converted: the worker converting slow.tlb ended by signal 9 first\n"
            "nevrath: 3 archives converted, 3 failed: full/fill.tlb, slow.tlb, slow2.tlb\n");
  for (const char* picture : {"a0000001.pcx", "b0000001.pcx", "z0000001.pcx"}) {
    EXPECT_TRUE(dir.Exists(picture)) << picture;
  }
  EXPECT_FALSE(dir.Exists("slow2001.pcx"));
  EXPECT_EQ(Lines(dir.Read("full.listing")), (std::vector<std::string>{"fill.tlb", "filler"}))
      << "nothing is left on the full disk";
  EXPECT_EQ(LeftBehindIn(dir), std::vector<std::string>{});
  EXPECT_EQ(temporary.List(), std::vector<std::string>{});
}

// Without -k the killed worker's archive is the first failure: its line,
// status 1, and no work directory of the dead worker is left.
TEST(ParallelFaults, AKilledWorkerEndsTheBatchWithItsArchiveNamed) {
  TempDir dir;
  TempDir temporary;
  dir.Write("a.tlb", SmallArchive(3));
  dir.Write("slow.tlb", SlowArchive());
  dir.Write("z.tlb", SmallArchive(9));
  ProgramRunSetup setup;
  setup.time_limit_seconds = 120;
  setup.environment.push_back("TMPDIR=" + temporary.path());
  StartedProgram started = StartProgram(dir.path(), {"-q", "-j", "4", "a", "slow", "z"}, setup);
  const bool killed = KillWorkerConverting(dir, "slow.tlb", "slow0001.pcx", started);
  const ProgramRunResult run = WaitForProgram(started);
  ASSERT_TRUE(killed) << "no worker was caught converting slow.tlb";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "slow.tlb: the worker converting it ended by signal 9\n");
  EXPECT_EQ(LeftBehindIn(dir), std::vector<std::string>{});
  EXPECT_EQ(temporary.List(), std::vector<std::string>{});
}

}  // namespace
