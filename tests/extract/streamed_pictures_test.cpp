// A picture of one image alone is encoded band by band as its image is
// decoded, without the PixelFile; here each such picture is held against the
// same conversion through the PixelFile (forced by watching the
// composition, as the packer does): the same picture bytes, the same screen
// (dots, "Compressing", the counter left), and, where the archive fails in
// the middle of the image, the same error report after the same dots.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "extract/convert_archive.h"
#include "files/file_store.h"
#include "files/memory_files.h"
#include "output/composition_observer.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/conversion_fixture.h"
#include "support/tlb_builder.h"
#include "terminal/screen_model.h"

namespace {

void NothingToWatch() {}

struct Converted {
  ScenarioResult screen;
  std::string picture;
  std::string counter;  // the progress counter left, as the body wrote it
};

// Converts the archive in dir; through_pixel_file forces the PixelFile.
Converted Convert(const TempDir& dir, const std::string& name, std::int16_t interval, bool through_pixel_file) {
  const std::string counter_file = dir.File("counter.txt");
  Converted out;
  out.screen = RunScenario(dir.path(), {}, [&] {
    OpenConsole();
    Startup.TickInterval = interval;
    if (through_pixel_file) CompositionObserver.ImageDecoded = NothingToWatch;
    Frontend.ArchiveName = name;
    ConvertArchive();
    DeleteWorkFiles();
    WriteWholeFile(counter_file, std::to_string(Screen.tick_counter));
  });
  for (const std::string& picture : PicturesIn(dir)) out.picture += dir.Read(picture);
  out.counter = dir.Exists("counter.txt") ? dir.Read("counter.txt") : "";
  return out;
}

std::vector<std::uint8_t> RandomPixels(int width, int height, std::mt19937& random) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Runs of a few pixels, and every value (255 and 0 among them).
  for (std::size_t n = 0; n < pixels.size();) {
    const std::uint8_t value = static_cast<std::uint8_t>(random() % 256);
    for (std::size_t run = 1 + random() % 5; run > 0 && n < pixels.size(); --run) pixels[n++] = value;
  }
  return pixels;
}

TEST(StreamedPictures, EveryPlanarFormatAndLayoutGivesWhatThePixelFileGives) {
  std::mt19937 random(2024);
  struct Case {
    const char* name;  // its first letters choose the layout
    std::uint8_t format;
    int width, height;
    std::int16_t interval;
  };
  const Case cases[] = {
      {"own1.tlb", kTlbOpaquePlanar, 1020, 600, 64},     {"own2.tlb", kTlbTransparentPlanar, 64, 40, 1},
      {"own3.tlb", kTlbLayeredPlanar, 1020, 301, 64},    {"big1.tlb", kTlbOpaquePlanar, 252, 100, 7},
      {"gen1.tlb", kTlbTransparentPlanar, 1020, 300, 64}, {"bac1.tlb", kTlbLayeredPlanar, 36, 60, 1},
      {"bac2.tlb", kTlbOpaquePlanar, 400, 250, 64},      {"own4.tlb", kTlbSparseRuns, 1020, 300, 64},
      {"gen2.tlb", kTlbSparseRuns, 64, 40, 1},           {"bac3.tlb", kTlbSparseRuns, 36, 600, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(c.format));
    TlbSet set;
    const std::vector<std::uint8_t> layer2 = RandomPixels(c.width, c.height, random);
    for (int n = 0; n < 2; ++n) {
      set.images.push_back(MakeTlbImage(c.format, RandomPixels(c.width, c.height, random), c.width, c.height,
                                        static_cast<std::int16_t>(3 * n), static_cast<std::int16_t>(5 - n),
                                        &layer2));
    }
    Converted ways[2];
    for (int way = 0; way < 2; ++way) {
      TempDir dir;
      dir.Write(c.name, BuildSingleSetTlb(set));
      ways[way] = Convert(dir, c.name, c.interval, way == 1);
      EXPECT_TRUE(ways[way].screen.returned) << ways[way].screen.Dump();
      EXPECT_EQ(WorkFilesIn(dir), std::vector<std::string>{});
    }
    EXPECT_FALSE(ways[0].picture.empty());
    EXPECT_TRUE(ways[0].picture == ways[1].picture) << "the pictures differ";
    EXPECT_EQ(ways[0].screen.rows, ways[1].screen.rows) << ways[0].screen.Dump() << ways[1].screen.Dump();
    EXPECT_EQ(ways[0].counter, ways[1].counter);
  }
}

// A sparse list whose literal run goes on past the end of its row paints
// the next row: such an image is decoded pixel by pixel into the PixelFile,
// and its picture is the one that gives.
TEST(StreamedPictures, ASparseRunPastItsRowIsDecodedThroughThePixelFile) {
  TlbSet set;
  TlbImage image = MakeTlbImage(kTlbSparseRuns, std::vector<std::uint8_t>(8 * 2, 255), 8, 2);
  // Plane 0: row 0 holds three literals (a plane row is two), row 1 none;
  // planes 1 to 3 nothing.
  image.data = {3, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0};
  set.images.push_back(image);
  Converted ways[2];
  for (int way = 0; way < 2; ++way) {
    TempDir dir;
    dir.Write("own1.tlb", BuildSingleSetTlb(set));
    ways[way] = Convert(dir, "own1.tlb", 1, way == 1);
  }
  ASSERT_FALSE(ways[0].picture.empty());
  EXPECT_TRUE(ways[0].picture == ways[1].picture);
  EXPECT_EQ(ways[0].screen.rows, ways[1].screen.rows);
  // The third literal is pixel 0 of row 1.
  const PcxPicture picture = ReadPcx(ways[0].picture);
  ASSERT_TRUE(picture.ok) << picture.error;
  ASSERT_EQ(picture.rows.size(), 2u);
  EXPECT_EQ(picture.rows[1][0], 12);
}

// The archive's reads fail from a position on (a medium that gives up), in
// the middle of an image of several bands, with every file in memory.
constexpr std::uint32_t kFailFrom = 560000;  // within the second band of plane 3
int archive_handle = -1;

std::uint8_t FailingOpen(const std::string& name, int open_flags, int& handle) {
  const std::uint8_t code = MemoryFileOpen(name, open_flags, handle);
  if (code == 0 && name == "own1.tlb") archive_handle = handle;
  return code;
}

ssize_t FailingReadAt(int handle, void* buffer, std::size_t count, off_t offset) {
  if (handle == archive_handle && offset + static_cast<off_t>(count) > kFailFrom) {
    errno = EIO;
    return -1;
  }
  return kMemoryFileStorage.ReadAt(handle, buffer, count, offset);
}

const SlotStorage kFailingHandles = {FailingReadAt, kMemoryFileStorage.WriteAt, kMemoryFileStorage.Truncate,
                                     kMemoryFileStorage.Status, kMemoryFileStorage.Close};
const FileStore kFailingStore = {&kFailingHandles, FailingOpen, MemoryFileDelete, MemoryFileRename};

TEST(StreamedPictures, AnArchiveThatFailsInTheMiddleShowsTheSameDotsAndReport) {
  std::mt19937 random(7);
  for (const std::uint8_t format : {kTlbOpaquePlanar, kTlbSparseRuns}) {
    SCOPED_TRACE(int{format});
    TlbSet set;
    set.images.push_back(MakeTlbImage(format, RandomPixels(1020, 600, random), 1020, 600));
    const std::vector<std::uint8_t> archive = BuildSingleSetTlb(set);
    ScenarioResult ways[2];
    for (int way = 0; way < 2; ++way) {
      TempDir dir;
      ways[way] = RunScenario(dir.path(), [] { ScriptedStop(); }, [&] {
        OpenConsole();
        Startup.TickInterval = 64;
        if (way == 1) CompositionObserver.ImageDecoded = NothingToWatch;
        MemoryFilesBegin();
        MemoryFileView("own1.tlb", archive.data(), archive.size());
        InstallFileStore(&kFailingStore);
        Frontend.ArchiveName = "own1.tlb";
        ConvertArchive();
      });
      ASSERT_TRUE(ways[way].stopped) << ways[way].Dump();
    }
    EXPECT_EQ(ways[0].Text(3, 2, 33), "Error occurred in section:      2") << ways[0].Dump();
    EXPECT_EQ(ways[0].rows, ways[1].rows) << ways[0].Dump() << ways[1].Dump();
  }
}

}  // namespace
