// The in-process convert harness, held to what it promises: a thousand
// inputs, ending every way a conversion can end, leave no descriptor, file,
// memory or program-wide state behind.
#include "convert_in_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "chooser/dialog_state.h"
#include "extract/image_decoders.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/file_store.h"
#include "files/name_cache.h"
#include "fuzz_seeds.h"
#include "output/page_encoding.h"
#include "output/page_layouts.h"
#include "output/pcx_writer.h"
#include "output/picture_writer.h"
#include "output/pixel_reader.h"
#include "output/read_buffer.h"
#include "processes/process.h"
#include "program/program.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/temp_dir.h"
#include "terminal/screen_model.h"
#include "work_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#else
#include <cstdlib>

// Without a leak checker the test counts what is allocated and not yet freed
// itself: every allocation of the program goes through these.
namespace {
long live_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size > 0 ? size : 1);
  if (block == nullptr) std::abort();
  ++live_allocations;
  return block;
}
void operator delete(void* block) noexcept {
  if (block != nullptr) --live_allocations;
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
#endif

namespace {

// Every program-wide record, and what the platform keeps between calls.
struct ProgramState {
  StartupRecord startup = Startup;
  DirectoryRecord dirs = Dirs;
  EndingRecord ending = Ending;
  EndingStepsRecord ending_steps = EndingSteps;
  std::uint8_t error_code = ErrorCode;
  FrontendRecord frontend = Frontend;
  SetSettingsRecord set_settings = SetSettings;
  ArchiveLayoutRecord archive_layout = ArchiveLayout;
  ImageHeaderRecord image_header = ImageHeader;
  ConversionRecord conversion = Conversion;
  PixelReaderRecord pixel_reader = PixelReader;
  PixelCursorRecord pixel_cursor = PixelCursor;
  ReadBufferRecord read_buffer = ReadBuffer;
  PcxWriterRecord pcx_writer = PcxWriter;
  PageRecord page = Page;
  PicturePlanRecord picture_plan = PicturePlan;
  PictureOutputRecord picture_output = PictureOutput;
  ChooserRecord chooser = Chooser;
  ScreenModel screen = Screen;
  SlotMode slots[kSlotCount] = {SlotModeOf(1), SlotModeOf(2), SlotModeOf(3)};
  const FileStore* file_store = InstalledFileStore();
  int pending_signal = ProcessPendingSignal();

  // The names of the records that differ from other's.
  std::string Differences(const ProgramState& other) const {
    std::string names;
    const auto note = [&names](bool same, const char* name) {
      if (!same) names += std::string(names.empty() ? "" : ", ") + name;
    };
    note(startup == other.startup, "Startup");
    note(dirs == other.dirs, "Dirs");
    note(ending == other.ending, "Ending");
    note(ending_steps == other.ending_steps, "EndingSteps");
    note(error_code == other.error_code, "ErrorCode");
    note(frontend == other.frontend, "Frontend");
    note(set_settings == other.set_settings, "SetSettings");
    note(archive_layout == other.archive_layout, "ArchiveLayout");
    note(image_header == other.image_header, "ImageHeader");
    note(conversion == other.conversion, "Conversion");
    note(pixel_reader == other.pixel_reader, "PixelReader");
    note(pixel_cursor == other.pixel_cursor, "PixelCursor");
    note(read_buffer == other.read_buffer, "ReadBuffer");
    note(pcx_writer == other.pcx_writer, "PcxWriter");
    note(page == other.page, "Page");
    note(picture_plan == other.picture_plan, "PicturePlan");
    note(picture_output == other.picture_output, "PictureOutput");
    note(chooser == other.chooser, "Chooser");
    note(screen == other.screen, "Screen");
    note(std::equal(slots, slots + kSlotCount, other.slots), "the slots");
    note(file_store == other.file_store, "the file store");
    note(pending_signal == other.pending_signal, "the pending signal");
    return names;
  }
};

std::vector<std::string> OpenDescriptors() {
  std::vector<std::string> names = WorkDirNames("/proc/self/fd");
  std::sort(names.begin(), names.end());
  return names;
}

std::string CurrentDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) != nullptr ? path : "";
}

// The seeds, then mutants of them: bytes flipped or set to values the
// format cares about, the archive cut short, another name (and layout).
std::vector<std::vector<std::uint8_t>> Inputs(int count) {
  std::vector<std::vector<std::uint8_t>> inputs;
  const std::vector<FuzzSeed> seeds = MakeFuzzSeeds();
  for (const FuzzSeed& seed : seeds) inputs.push_back(seed.ConvertInput());
  std::mt19937 random(17);
  static const std::uint8_t kTelling[] = {0, 1, 4, 16, 17, 18, 21, 23, 127, 128, 254, 255};
  while (static_cast<int>(inputs.size()) < count) {
    std::vector<std::uint8_t> input = seeds[random() % seeds.size()].ConvertInput();
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int n = 0; n < changes && input.size() > 1; ++n) {
      const std::size_t at = 1 + random() % (input.size() - 1);
      switch (random() % 4) {
        case 0: input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        case 1: input[at] = kTelling[random() % sizeof kTelling]; break;
        case 2: input.resize(at); break;
        default: input[0] = static_cast<std::uint8_t>(random()); break;
      }
    }
    inputs.push_back(input);
  }
  return inputs;
}

TEST(InProcessConvert, AThousandInputsLeaveNothingBehind) {
  TempDir work;
  const std::vector<std::vector<std::uint8_t>> inputs = Inputs(1000);
  ResetProgramState();
  const ProgramState fresh;

  // One pass over the seeds first: what the process sets up once (the
  // console, the name cache's watch) belongs to the baseline.
  for (int n = 0; n < 32; ++n) ConvertInProcess(work.path(), inputs[n].data(), inputs[n].size());
  // The names kept for case look-ups (a few directories, as current as the
  // disk) stay for the whole run, as in the program: measured without them.
  ForgetCaseVariants();
  const std::vector<std::string> descriptors = OpenDescriptors();
  const std::string directory = CurrentDirectory();
  const std::vector<std::string> files_here = WorkDirNames(directory);
#if !defined(__SANITIZE_ADDRESS__)
  const long allocations = live_allocations;
#endif

  int ended = 0, returned = 0, pictures = 0;
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    const InProcessConversion run = ConvertInProcess(work.path(), inputs[n].data(), inputs[n].size());
    ASSERT_EQ(run.finding, "") << "input " << n;
    (run.ended ? ended : returned) += 1;
    pictures += run.pictures;
  }
  EXPECT_GT(ended, 100) << "error reports taken back";
  EXPECT_GT(returned, 100) << "conversions that returned";
  EXPECT_GT(pictures, 1000);

  ForgetCaseVariants();
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(CurrentDirectory(), directory);
  EXPECT_EQ(WorkDirNames(directory), files_here);
  EXPECT_TRUE(work.List().empty());
  EXPECT_EQ(ProgramState().Differences(fresh), "") << "records that differ from their reset state";
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
  EXPECT_EQ(live_allocations, allocations) << "blocks still allocated";
#endif
}

}  // namespace
