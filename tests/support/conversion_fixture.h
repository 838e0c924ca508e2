#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/pcx_reader.h"
#include "support/scenario.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"

// Helpers for the conversion engine's tests.

// Runs ConvertArchive on one archive in a child process with the scripted
// console, in dir: Frontend.ArchiveName = name, Frontend.AskAboutSets = ask.
// keys queues the scripted input (the answers to the questions).
ScenarioResult ConvertInScenario(const TempDir& dir, const std::string& name, bool ask = false,
                                 const std::function<void()>& keys = {});
ScenarioResult ConvertInScenario(const std::string& work_dir, const std::string& name,
                                 bool ask = false, const std::function<void()>& keys = {});

// The names in dir ending in ".pcx", sorted.
std::vector<std::string> PicturesIn(const TempDir& dir);
// The work files and work directories left behind in dir.
std::vector<std::string> WorkFilesIn(const TempDir& dir);

// Runs the current test's in-process calls inside dir, with the program-wide
// records reset and the scripted console open; goes back on destruction.
class InDirectory {
 public:
  explicit InDirectory(const TempDir& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

// Decoding one stored image in-process (inside an InDirectory): StartDecoding
// writes file into dir as "image.bin", opens it at start, creates the
// PixelFile and sets ImageHeader for the format and size; after DecodeImage,
// FinishDecoding closes both slots and returns the PixelFile's bytes.
void StartDecoding(const TempDir& dir, const std::string& file, std::uint32_t start, std::uint8_t format,
                   int width, int height);
std::string FinishDecoding(const TempDir& dir);

// A row-major image whose every pixel is value.
std::vector<std::uint8_t> Solid(int width, int height, std::uint8_t value);

// The pixels a picture is expected to show, painted as the layouts place them.
struct PictureGrid {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  PictureGrid(int w, int h, std::uint8_t fill = 0);
  // Opaque copy of a row-major w x h image with its top-left at (x, y), clipped.
  void Paint(int x, int y, int w, int h, const std::vector<std::uint8_t>& image);
  // Fills the rectangle from (x0, y0) to (x1, y1), bounds included.
  void Fill(int x0, int y0, int x1, int y1, std::uint8_t value);
};

// "" when the picture decodes and shows exactly the grid (size and every
// pixel), else what differs first.
std::string DiffPicture(const PcxPicture& picture, const PictureGrid& grid);
