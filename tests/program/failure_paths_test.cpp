// A failure raised at each kind of place, met by each of its catchers: the
// batch under -k, the program's ending, the listing, the packer and a
// worker of -j. For each, the run goes on or ends as it should, and nothing
// it held is left: no descriptor, no open slot, no work file, no private
// directory (and, in the sanitizer pass, no allocation).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/file_slots.h"
#include "files/file_store.h"
#include "files/memory_files.h"
#include "files/memory_work_files.h"
#include "files/work_directory.h"
#include "frontend/batch_archive.h"
#include "listing/archive_walk.h"
#include "output/picture_writer.h"
#include "pack/pack_archives.h"
#include "program/program.h"
#include "program/run_options.h"
#include "scripted/scripted_console.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/conversion_fixture.h"
#include "support/ending_trap.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"
#include "support/work_dir.h"

namespace {

int OpenDescriptors() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  while (const dirent* entry = readdir(fds)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(fds);
  return count - 1;  // the listing's own
}

std::string OwnSizeArchive(int images, int width, int height, int seed) {
  TlbSet set;
  for (int n = 0; n < images; ++n) {
    set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(width, height, seed + n), width, height));
  }
  return AsString(BuildSingleSetTlb(set));
}

// Two images, cut short inside the second one's pixels.
std::string CutArchive() {
  const std::string whole = OwnSizeArchive(2, 16, 8, 3);
  return whole.substr(0, whole.size() - 20);
}

// Two images, cut short inside the second one's header (the last thing in
// the file is that image: its 8-byte header and its pixels).
std::string CutInSecondHeader() {
  const std::string whole = OwnSizeArchive(2, 16, 8, 3);
  const std::size_t second = 8 + EncodePackedRows(PatternPixels(16, 8, 4), 16, 8).size();
  return whole.substr(0, whole.size() - second + 3);
}

// One image of 1020 x 321 pixels no compressor can shrink, stored raw
// (format 16): its PixelFile is 327,420 bytes, and its picture as large.
std::string IncompressibleArchive() {
  std::mt19937 random(7);
  std::vector<std::uint8_t> pixels(1020 * 321);
  for (std::uint8_t& pixel : pixels) pixel = static_cast<std::uint8_t>(random() % 255);
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbOpaquePlanar, pixels, 1020, 321));
  return AsString(BuildSingleSetTlb(set));
}

// Files are cut at limit bytes while it lives (a write past it fails like a
// full disk); SIGXFSZ is ignored so the write fails instead of the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

bool AnySlotOpen() {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (SlotModeOf(slot) != SlotMode::Closed) return true;
  }
  return false;
}

// What one archive of a batch left of its work files, in memory or in the
// run's work directory.
std::vector<std::string> WorkFilesLeft() {
  std::vector<std::string> left;
  const std::string directory = WorkDirectoryPath();
  for (const char* name : {kF1Tmp, kF2Tmp, kBigTmp}) {
    if (MemoryWorkFileHeld(name) || (!directory.empty() && access((directory + "/" + name).c_str(), F_OK) == 0)) {
      left.push_back(name);
    }
  }
  return left;
}

struct Place {
  const char* what;
  const char* archive;
  std::string (*bytes)();
  rlim_t file_size_limit;  // 0: none
  std::uint8_t code;       // the error report's
  std::int16_t section;
  std::vector<std::string> pictures;  // what the archive's conversion left in place
  bool work_files_on_disk = false;    // else held in memory, as a run has them
};

const Place kPlaces[] = {
    {"a decoder (the archive ends inside image 2)", "cut.tlb", CutArchive, 0, 99, 2, {"cut00001.pcx"}},
    {"a work file (the PixelFile past the file-size limit)", "big.tlb", IncompressibleArchive, 200000, 255, 9, {},
     true},
    {"the picture (past the file-size limit, its work files in memory)", "big.tlb", IncompressibleArchive, 200000,
     255, 12, {}},
};

// The work files where a place puts them: on the disk where the failure
// meets a work file there, else held in memory as a run holds them.
class WorkFilesWhere {
 public:
  explicit WorkFilesWhere(bool on_disk) {
    if (on_disk) {
      on_disk_.emplace();
    } else {
      in_memory_.emplace();
    }
  }

 private:
  std::optional<WorkFilesOnTheDisk> on_disk_;
  std::optional<WorkFilesInMemory> in_memory_;
};

}  // namespace

TEST(FailurePaths, UnderKeepGoingEachPlaceGivesUpItsArchiveAloneLeavingNothing) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const WorkFilesWhere work_files(place.work_files_on_disk);
    TempDir dir;
    dir.Write(place.archive, place.bytes());
    dir.Write("good.tlb", OwnSizeArchive(2, 8, 4, 9));
    const int descriptors = OpenDescriptors();
    {
      InDirectory in(dir);
      Startup.KeepGoing = true;
      Startup.TickInterval = 64;
      ScriptedKey(13);  // past the error report's prompt
      Frontend.ArchiveName = place.archive;
      RunReport.Argument = place.archive;
      {
        const FileSizeLimit limit(place.file_size_limit != 0 ? place.file_size_limit : RLIM_INFINITY);
        const TrappedRun failed = RunTrappingTheEnding([] { ConvertBatchArchive(); });
        EXPECT_FALSE(failed.ended) << "the batch goes on";
      }
      // The archive was given up where the failure met it.
      EXPECT_EQ(RunReport.Failed, std::vector<std::string>{place.archive});
      EXPECT_FALSE(AnySlotOpen());
      EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
      Frontend.ArchiveName = "good.tlb";
      RunReport.Argument = "good.tlb";
      const TrappedRun good = RunTrappingTheEnding([] { ConvertBatchArchive(); });
      EXPECT_FALSE(good.ended);
      EXPECT_EQ(RunReport.Converted, 1);
      DeleteWorkFiles();
      ResetProgramState();
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    std::vector<std::string> expected = {place.archive, "good.tlb", "good0001.pcx", "good0002.pcx"};
    expected.insert(expected.end(), place.pictures.begin(), place.pictures.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.List(), expected) << "only whole pictures, no work directory";
  }
}

TEST(FailurePaths, WithoutKeepGoingEachPlaceEndsTheRunThroughItsEnding) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const WorkFilesWhere work_files(place.work_files_on_disk);
    TempDir dir;
    dir.Write(place.archive, place.bytes());
    const int descriptors = OpenDescriptors();
    {
      InDirectory in(dir);
      Startup.TickInterval = 64;
      ScriptedKey(13);
      Frontend.ArchiveName = place.archive;
      RunReport.Argument = place.archive;
      const FileSizeLimit limit(place.file_size_limit != 0 ? place.file_size_limit : RLIM_INFINITY);
      const TrappedRun run = RunTrappingTheEnding([] { ConvertBatchArchive(); });
      EXPECT_TRUE(run.ended);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.error_words, "Error!  Code = " + std::to_string(place.code) + ", error occurred in section: " +
                                     std::to_string(place.section) + ". ")
          << "the report names the code and the stage that failed";
      EXPECT_FALSE(AnySlotOpen());
      ResetProgramState();
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    std::vector<std::string> expected = {place.archive};
    expected.insert(expected.end(), place.pictures.begin(), place.pictures.end());
    EXPECT_EQ(dir.List(), expected) << "only whole pictures, no work directory";
  }
}

// A disk that fills while libpng writes: the failure is met inside libpng's
// frames (its write callback), leaves them by libpng's own jump and unwinds
// from ours, so the batch goes on as after any other failure.
namespace {

int big_picture = -1;

std::uint8_t FullDiskOpen(const std::string& name, int open_flags, int& handle) {
  const std::uint8_t code = MemoryFileOpen(name, open_flags, handle);
  if (code == 0 && name == kBigTmp) big_picture = handle;
  return code;
}

ssize_t FullDiskWriteAt(int handle, const void* buffer, std::size_t count, off_t offset) {
  if (handle == big_picture && offset + static_cast<off_t>(count) > 100000) {
    errno = ENOSPC;
    return -1;
  }
  return kMemoryFileStorage.WriteAt(handle, buffer, count, offset);
}

const SlotStorage kFullDiskHandles = {kMemoryFileStorage.ReadAt, FullDiskWriteAt, kMemoryFileStorage.Truncate,
                                      kMemoryFileStorage.Status, kMemoryFileStorage.Close};
const FileStore kFullDiskStore = {&kFullDiskHandles, FullDiskOpen, MemoryFileDelete, MemoryFileRename};

}  // namespace

TEST(FailurePaths, AFailureInsideLibpngLeavesItByItsOwnJump) {
  TempDir dir;
  const std::string archive = IncompressibleArchive();
  const int descriptors = OpenDescriptors();
  {
    InDirectory in(dir);
    Startup.KeepGoing = true;
    Startup.TickInterval = 64;
    ScriptedKey(13);
    ASSERT_TRUE(SetPictureFormat("png"));
    MemoryFilesBegin();
    MemoryFileView("big.tlb", reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size());
    InstallFileStore(&kFullDiskStore);
    Frontend.ArchiveName = "big.tlb";
    RunReport.Argument = "big.tlb";
    ::testing::internal::CaptureStderr();
    const TrappedRun run = RunTrappingTheEnding([] { ConvertBatchArchive(); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(err, "big.tlb: no space left on the disk (error 255)\n");
    EXPECT_EQ(ScriptedRow(3).substr(2, 33), "Error occurred in section:      3") << "while the rows were encoded";
    EXPECT_EQ(RunReport.Failed, std::vector<std::string>{"big.tlb"});
    EXPECT_FALSE(AnySlotOpen());
    std::size_t size = 0;
    EXPECT_EQ(MemoryFileBytes(kBigTmp, size), nullptr) << "the half-made picture is gone";
    EXPECT_EQ(MemoryFileBytes("big00001.png", size), nullptr);
    InstallFileStore(nullptr);
    MemoryFilesEnd();
    ResetProgramState();
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(FailurePaths, TheListingNamesTheFailureAndGoesOnLeavingNothingOpen) {
  TempDir dir;
  dir.Write("cut.tlb", CutInSecondHeader());
  const int descriptors = OpenDescriptors();
  {
    InDirectory in(dir);
    ArchiveListing cut;
    EXPECT_FALSE(WalkArchive(dir.path(), "cut.tlb", cut));
    EXPECT_EQ(cut.FailureCode, 99);
    ASSERT_EQ(cut.Sets.size(), 1u);
    EXPECT_EQ(cut.Sets[0].Images.size(), 1u) << "what was read before the failure is kept";
    EXPECT_TRUE(Ending.ReportsFailures) << "the listing's own lines end with its walk";
    EXPECT_FALSE(AnySlotOpen());
    ResetProgramState();
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"cut.tlb"});
}

// Two archives, alw00 converted (its pictures are as written) and zbad cut
// short, for packing.
void WritePackPair(const TempDir& dir) {
  dir.Write("alw00.tlb", OwnSizeArchive(2, 8, 4, 5));
  dir.Write("zbad.tlb", CutArchive());
  ASSERT_EQ(RunProgram(dir.path(), {"alw00"}).status, 0);
}

// A conversion that fails inside --pack refuses its archive alone: the
// archives before and after it are packed and put in place, its line names
// it, and the private directory goes.
TEST(FailurePaths, PackingGoodAndBadPutsGoodInPlaceAndNamesBad) {
  TempDir dir;
  TempDir temporary;
  WritePackPair(dir);
  setenv("TMPDIR", temporary.path().c_str(), 1);
  const ProgramRunResult run = RunProgram(dir.path(), {"--pack", "alw00", "zbad"});
  unsetenv("TMPDIR");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zbad.tlb: the archive ends inside image 2 (error 99)\n");
  EXPECT_EQ(run.out, "alw00.tlb: 2 images kept, 0 re-encoded -> packed/alw00.tlb\n");
  EXPECT_EQ(dir.Read("packed/alw00.tlb"), dir.Read("alw00.tlb"));
  EXPECT_EQ(dir.List("packed"), std::vector<std::string>{"alw00.tlb"});
  EXPECT_EQ(temporary.List(), std::vector<std::string>{}) << "the private directory is gone";
  EXPECT_EQ(LeftBehindIn(dir), std::vector<std::string>{});
}

// The packer in this process: the failed conversion's files, the private
// directory and every descriptor are released before the next archive.
TEST(FailurePaths, APackThatFailsMidConversionLeavesNothingOpen) {
  TempDir dir;
  TempDir temporary;
  WritePackPair(dir);
  setenv("TMPDIR", temporary.path().c_str(), 1);
  const int descriptors = OpenDescriptors();
  {
    InDirectory in(dir);
    Startup.TickInterval = 64;
    LoadSettings();
    ScriptedKey(13);
    ::testing::internal::CaptureStderr();
    const int status = PackArchives({"zbad", "alw00"}, PackOptions{});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "zbad.tlb: the archive ends inside image 2 (error 99)\n");
    EXPECT_FALSE(AnySlotOpen());
    ResetProgramState();
  }
  unsetenv("TMPDIR");
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(temporary.List(), std::vector<std::string>{});
  EXPECT_EQ(dir.Read("packed/alw00.tlb"), dir.Read("alw00.tlb"));
}

// A worker of -j meets the failure: under -k it goes on with its next
// archive, without -k its ending ends its process; either way the run's
// lines name the archive and no work directory is left anywhere.
TEST(FailurePaths, AWorkerReportsTheFailureAndGoesOnOrEnds) {
  TempDir dir;
  dir.Write("aaa.tlb", OwnSizeArchive(1, 8, 4, 1));
  dir.Write("cut.tlb", CutArchive());
  dir.Write("zzz.tlb", OwnSizeArchive(1, 8, 4, 2));
  const ProgramRunResult going = RunProgram(dir.path(), {"-q", "-k", "-j", "2", "*"});
  EXPECT_EQ(going.status, 1);
  EXPECT_EQ(going.err,
            "cut.tlb: the archive ends inside image 2 (error 99)\n"
            "nevrath: 2 archives converted, 1 failed: cut.tlb\n");
  EXPECT_EQ(PicturesIn(dir), (std::vector<std::string>{"aaa00001.pcx", "cut00001.pcx", "zzz00001.pcx"}));
  EXPECT_EQ(LeftBehindIn(dir), std::vector<std::string>{});

  const ProgramRunResult ending = RunProgram(dir.path(), {"-q", "-j", "2", "cut", "aaa"});
  EXPECT_EQ(ending.status, 1);
  EXPECT_EQ(ending.err, "cut.tlb: the archive ends inside image 2 (error 99)\n");
  EXPECT_EQ(LeftBehindIn(dir), std::vector<std::string>{});
}
