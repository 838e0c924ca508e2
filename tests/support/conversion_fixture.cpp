/*
 * Lets tests run the conversion engine at two levels and check what it draws. ConvertInScenario
 * converts a whole archive in a child process, while StartDecoding and FinishDecoding surround a
 * single DecodeImage call in the test's own process. The in-process way works on shared file
 * slots, the global ImageHeader and relative file names, so it needs a live InDirectory around it.
 * For the pictures, a test paints a PictureGrid and DiffPicture reports the first difference.
 */
#include "support/conversion_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "extract/convert_archive.h"
#include "files/file_slots.h"
#include "output/work_files.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

ScenarioResult ConvertInScenario(const TempDir& dir, const std::string& name, bool ask,
                                 const std::function<void()>& keys) {
  return ConvertInScenario(dir.path(), name, ask, keys);
}

ScenarioResult ConvertInScenario(const std::string& work_dir, const std::string& name, bool ask,
                                 const std::function<void()>& keys) {
  // The Frontend fields are set inside the child, so the test's own process keeps its values and
  // one conversion cannot affect the next.
  return RunScenario(work_dir, keys, [name, ask] {
    OpenConsole();
    Frontend.ArchiveName = name;
    Frontend.AskAboutSets = ask ? 1 : 0;
    ConvertArchive();
  });
}

namespace {

std::vector<std::string> NamesEndingIn(const TempDir& dir, const std::string& ending) {
  std::vector<std::string> names;
  for (const std::string& name : dir.List()) {
    // The length is compared first so that the subtraction cannot wrap around; a name equal to the
    // ending counts as a match.
    if (name.size() >= ending.size() &&
        name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

std::vector<std::string> PicturesIn(const TempDir& dir) { return NamesEndingIn(dir, ".pcx"); }
std::vector<std::string> WorkFilesIn(const TempDir& dir) { return LeftBehindIn(dir); }

InDirectory::InDirectory(const TempDir& dir) {
  char here[4096];
  // Must be read before chdir. If it fails, previous_ stays empty and the destructor leaves the
  // directory as it is.
  if (getcwd(here, sizeof here) != nullptr) previous_ = here;
  // Going on would let the test create its files in the wrong directory, so the process ends here.
  if (chdir(dir.path().c_str()) != 0) std::abort();
  UseScriptedConsoleInProcess();
}

InDirectory::~InDirectory() {
  // The slots are shared by the whole process; closing them here keeps a test that stopped halfway
  // from leaving files open for the next one.
  SlotsCloseAll();
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
}

std::vector<std::uint8_t> Solid(int width, int height, std::uint8_t value) {
  // The cast comes before the multiplication so that the product is formed as size_t and not as
  // int.
  return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, value);
}

PictureGrid::PictureGrid(int w, int h, std::uint8_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

void PictureGrid::Paint(int x, int y, int w, int h, const std::vector<std::uint8_t>& image) {
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const int px = x + col, py = y + row;
      // Clipping skips target pixels but still counts columns of the source: with x = -1, column 0
      // is dropped and column 1 lands at 0. The image must therefore hold all w * h pixels.
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      pixels[static_cast<std::size_t>(py) * width + px] = image[static_cast<std::size_t>(row) * w + col];
    }
  }
}

void PictureGrid::Fill(int x0, int y0, int x1, int y1, std::uint8_t value) {
  // Unlike Paint this does not clip, so the caller must stay inside the grid. From 0 to 3 is four
  // pixels, and an end before its start fills nothing.
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) pixels[static_cast<std::size_t>(y) * width + x] = value;
  }
}

std::string DiffPicture(const PcxPicture& picture, const PictureGrid& grid) {
  if (!picture.ok) return "picture refused: " + picture.error;
  // Equal sizes are required before the pixel loop, which uses the grid's bounds to index the
  // picture's rows.
  if (picture.width != grid.width || picture.height != grid.height) {
    return "size " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
           ", expected " + std::to_string(grid.width) + "x" + std::to_string(grid.height);
  }
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      const int want = grid.pixels[static_cast<std::size_t>(y) * grid.width + x];
      const int got = picture.rows[y][x];
      if (want != got) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(got) + ", expected " + std::to_string(want);
      }
    }
  }
  return "";
}

void StartDecoding(const TempDir& dir, const std::string& file, std::uint32_t start, std::uint8_t format,
                   int width, int height) {
  dir.Write("image.bin", file);
  // Opened by its bare name, so dir has to be the current directory.
  SlotOpen(kInputSlot, "image.bin", SlotMode::ReadSeek);
  SlotSeek(kInputSlot, start);
  CreateWorkFile(kF1Tmp);
  // Clears what an earlier image left in the fields that are not set below.
  ImageHeader = ImageHeaderRecord{};
  ImageHeader.Height = static_cast<std::int16_t>(height);
  // The code counts units of four pixels in one byte: 320 gives 80. Widths should be multiples of
  // 4 up to 1020, as 1024 would give 256 and wrap to 0.
  ImageHeader.WidthCode = static_cast<std::uint8_t>(width / 4);
  ImageHeader.Width = static_cast<std::int16_t>(width);
  ImageHeader.Format = format;
}

std::string FinishDecoding(const TempDir&) {
  // Both slots are closed before the work file is read back, which also frees them for another
  // StartDecoding in the same test.
  SlotClose(kInputSlot);
  SlotClose(kOutputSlot);
  return ReadWorkFile("f1.tmp");
}
