// The contact sheet of the golden corpus, read by Pillow: each cell holds
// its picture's thumbnail (Pillow's own box downscale of the picture as the
// conversion writes it, within a tolerance) and its name in the label font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pack/golden_corpus.h"
#include "preview/contact_sheet.h"
#include "preview/label_font.h"
#include "support/outside_readers.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

constexpr int kGap = 4;  // around each cell, as the sheet lays them out

struct Cell {
  std::string name;
  int width = 0, height = 0;  // of the picture
  int thumbnail_width = 0, thumbnail_height = 0;
};

// The pictures a conversion writes, in order, from the readable listing.
std::vector<Cell> ListedPictures(const std::string& listing) {
  std::vector<Cell> cells;
  std::size_t at = 0;
  while ((at = listing.find("    picture ", at)) != std::string::npos) {
    at += 12;
    const std::size_t colon = listing.find(": ", at);
    Cell cell;
    cell.name = listing.substr(at, colon - at);
    cell.width = std::atoi(listing.c_str() + colon + 2);
    cell.height = std::atoi(listing.c_str() + listing.find(" x ", colon) + 3);
    cells.push_back(cell);
  }
  return cells;
}

}  // namespace

TEST(ContactSheet, GoldenCorpusThumbnailsAndLabelsReadByPillow) {
  if (!PillowAvailable()) GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed";
  TempDir dir;
  dir.MakeDir("art");
  dir.MakeDir("png");
  TempDir art_dir;
  WriteGoldenCorpus(art_dir);
  for (const std::string& name : art_dir.List()) dir.Write("art/" + name, art_dir.Read(name));

  const ProgramRunResult listed = RunProgram(dir.path(), {"--list", "art/*"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<Cell> cells = ListedPictures(listed.out);
  ASSERT_GT(cells.size(), 20u);
  const ProgramRunResult sheet = RunProgram(dir.path(), {"-q", "--contact-sheet", "sheet.png", "art/*"});
  ASSERT_EQ(sheet.status, 0) << sheet.err;
  // The same pictures as PNG, for Pillow to scale down as it would.
  const ProgramRunResult converted = RunProgram(dir.path(), {"-q", "--format", "png", "-o", "png", "art/*"});
  ASSERT_EQ(converted.status, 0) << converted.err;

  const ContactSheetPlan plan = PlanContactSheet(static_cast<std::int64_t>(cells.size()));
  std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "sheet = Image.open(sys.argv[1])\n"
      "assert sheet.format == 'PNG' and sheet.mode == 'RGB', (sheet.format, sheet.mode)\n"
      "open(sys.argv[1] + '.raw', 'wb').write(sheet.tobytes())\n"
      "open(sys.argv[1] + '.txt', 'w').write('%d %d' % sheet.size)\n"
      "background = (" + std::to_string(kSheetBackground[0]) + ", " + std::to_string(kSheetBackground[1]) + ", " +
      std::to_string(kSheetBackground[2]) + ", 255)\n"
      "for line in open(sys.argv[2]):\n"
      "    path, w, h = line.split()\n"
      "    picture = Image.open(path).convert('RGBA')\n"
      "    flat = Image.alpha_composite(Image.new('RGBA', picture.size, background), picture).convert('RGB')\n"
      "    open(path + '.thumb', 'wb').write(flat.resize((int(w), int(h)), Image.BOX).tobytes())\n";
  std::string wanted;
  for (Cell& cell : cells) {
    ThumbnailSize(cell.width, cell.height, plan, cell.thumbnail_width, cell.thumbnail_height);
    wanted += dir.File("png/" + cell.name.substr(0, cell.name.size() - 4) + ".png") + " " + std::to_string(cell.thumbnail_width) + " " +
              std::to_string(cell.thumbnail_height) + "\n";
  }
  dir.Write("thumbs.txt", wanted);
  dir.Write("read.py", script);
  const std::string command = std::string(kDebianPython) + " '" + dir.File("read.py") + "' '" + dir.File("sheet.png") +
                              "' '" + dir.File("thumbs.txt") + "' > '" + dir.File("pillow.err") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.Read("pillow.err");

  const std::string size = dir.Read("sheet.png.txt");
  EXPECT_EQ(size, std::to_string(plan.Width) + " " + std::to_string(plan.Height));
  const std::string pixels = dir.Read("sheet.png.raw");
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(plan.Width) * plan.Height * 3);
  const auto at = [&](int x, int y, int channel) {
    return static_cast<unsigned char>(pixels[(static_cast<std::size_t>(y) * plan.Width + x) * 3 + channel]);
  };
  const LabelFont& font = *plan.Font;
  for (std::size_t n = 0; n < cells.size(); ++n) {
    const Cell& cell = cells[n];
    SCOPED_TRACE(cell.name);
    const int cell_x = kGap + static_cast<int>(n % plan.Columns) * plan.CellWidth;
    const int cell_y = static_cast<int>(n / plan.Columns) * plan.CellHeight;
    const int left = cell_x + (plan.BoxWidth - cell.thumbnail_width) / 2;
    const int top = cell_y + kGap + (plan.BoxHeight - cell.thumbnail_height) / 2;
    const std::string thumb = dir.Read("png/" + cell.name.substr(0, cell.name.size() - 4) + ".png.thumb");
    ASSERT_EQ(thumb.size(), static_cast<std::size_t>(cell.thumbnail_width) * cell.thumbnail_height * 3);
    // Pillow weighs the pixels at a cell's edges by how much of them it
    // covers; the sheet gives each pixel to one cell: the means stay close.
    long difference = 0;
    for (int y = 0; y < cell.thumbnail_height; ++y) {
      for (int x = 0; x < cell.thumbnail_width; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int expected = static_cast<unsigned char>(thumb[(static_cast<std::size_t>(y) * cell.thumbnail_width + x) * 3 + c]);
          difference += std::abs(expected - at(left + x, top + y, c));
        }
      }
    }
    const double mean = static_cast<double>(difference) / (cell.thumbnail_width * cell.thumbnail_height * 3);
    EXPECT_LE(mean, 12.0);
    // Around the thumbnail, inside the box: the background.
    if (left > cell_x) {
      EXPECT_EQ(at(left - 1, top, 0), kSheetBackground[0]);
    }
    // The label: exactly the font's glyphs of the name, centred under the box.
    const std::string text = LabelText(cell.name, plan.BoxWidth / font.Width);
    const int label_left = cell_x + (plan.BoxWidth - static_cast<int>(text.size()) * font.Width) / 2;
    const int label_top = cell_y + kGap + plan.BoxHeight + 1;
    int wrong = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      const std::uint8_t* glyph = font.Rows + static_cast<std::size_t>(static_cast<unsigned char>(text[k])) * font.Height;
      for (int y = 0; y < font.Height; ++y) {
        for (int x = 0; x < font.Width; ++x) {
          const bool ink = (glyph[y] >> (7 - x)) & 1;
          const int px = label_left + static_cast<int>(k) * font.Width + x;
          const unsigned char red = at(px, label_top + y, 0);
          if (red != (ink ? kSheetLabel[0] : kSheetBackground[0])) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}
