// How --show sizes, chooses and draws its pictures, and how the terminal's
// answers are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "preview/show_geometry.h"
#include "preview/terminal_picture.h"
#include "terminal/terminal_query.h"

namespace {

TerminalFacts Terminal(int columns, int cell_width = 0, int cell_height = 0) {
  TerminalFacts facts;
  facts.IsTerminal = true;
  facts.Columns = columns;
  facts.CellWidth = cell_width;
  facts.CellHeight = cell_height;
  return facts;
}

}  // namespace

TEST(ShowGeometry, FittedToTheWidthInProportion) {
  const struct {
    std::int32_t width, height;
    DrawingMode mode;
    TerminalFacts terminal;
    int columns, rows;
    bool narrow;
    int wanted;
    std::int32_t scaled_width, scaled_height;
  } cases[] = {
      // A 320 x 200 page at 4:3: 80 columns of 1:2 cells are 30 rows.
      {320, 200, DrawingMode::Symbols, Terminal(80), 80, 30, false, 80, 320, 200},
      {320, 200, DrawingMode::Symbols, Terminal(132), 132, 50, false, 80, 320, 200},
      // Too narrow for one symbol per 4 pixels: drawn smaller, and told.
      {320, 200, DrawingMode::Symbols, Terminal(60), 60, 23, true, 80, 320, 184},
      {1020, 8000, DrawingMode::Symbols, Terminal(80), 80, 314, true, 255, 640, 2512},
      // A small image takes no more than a column per two pixels, square.
      {28, 24, DrawingMode::Symbols, Terminal(80), 14, 6, false, 7, 28, 24},
      // The terminal's own cell size keeps the proportion (10 x 20 cells).
      {64, 48, DrawingMode::Symbols, Terminal(132, 10, 20), 32, 12, false, 16, 64, 48},
      // Graphics: twice the pixels when that fits, 4:3 for the page.
      {320, 200, DrawingMode::Sixel, Terminal(132, 6, 13), 107, 37, false, 0, 320, 200},
      {320, 200, DrawingMode::Sixel, Terminal(80, 6, 13), 54, 19, false, 0, 320, 200},
      // Wider than the terminal: shrunk to its pixels.
      {1020, 100, DrawingMode::Kitty, Terminal(80, 8, 16), 80, 4, false, 0, 640, 63},
  };
  for (const auto& c : cases) {
    const ShowGeometry geometry = PlanShow(c.width, c.height, c.mode, c.terminal);
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " +
                 std::to_string(c.terminal.Columns) + " columns");
    EXPECT_EQ(geometry.Columns, c.columns);
    EXPECT_EQ(geometry.Rows, c.rows);
    EXPECT_EQ(geometry.Narrow, c.narrow);
    if (c.mode == DrawingMode::Symbols) {
      EXPECT_EQ(geometry.ColumnsWanted, c.wanted);
    }
    EXPECT_EQ(geometry.ScaledWidth, c.scaled_width);
    EXPECT_EQ(geometry.ScaledHeight, c.scaled_height);
    EXPECT_LE(geometry.Columns, c.terminal.Columns);
  }
}

TEST(ShowGeometry, ModeFromTheTerminalsAnswers) {
  TerminalFacts plain = Terminal(80);
  TerminalFacts sixel = plain;
  sixel.Sixel = true;
  TerminalFacts all = sixel;
  all.Kitty = true;
  all.Iterm2 = true;
  TerminalFacts iterm = sixel;
  iterm.Iterm2 = true;
  TerminalFacts pipe = all;
  pipe.IsTerminal = false;
  EXPECT_EQ(ChooseDrawingMode(plain, false), DrawingMode::Symbols);
  EXPECT_EQ(ChooseDrawingMode(sixel, false), DrawingMode::Sixel);
  EXPECT_EQ(ChooseDrawingMode(iterm, false), DrawingMode::Iterm2);
  EXPECT_EQ(ChooseDrawingMode(all, false), DrawingMode::Kitty);
  EXPECT_EQ(ChooseDrawingMode(all, true), DrawingMode::Symbols);
  EXPECT_EQ(ChooseDrawingMode(pipe, false), DrawingMode::Symbols);
}

TEST(TerminalAnswers, ReadAsTerminalsSendThem) {
  const struct {
    std::string answers;
    bool answered, sixel, kitty, iterm2;
    int cell_width, cell_height;
  } cases[] = {
      // xterm -ti vt340: sixel graphics among the attributes.
      {"\x1b[?63;1;2;4;6;9;15;16;22;28;29c", true, true, false, false, 0, 0},
      // tmux: no graphics.
      {"\x1b[?1;2c", true, false, false, false, 0, 0},
      // kitty: its graphics answer, then the attributes.
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, false, true, false, 10, 20},
      // A refusal of the graphics query is no support.
      {"\x1b_Gi=31;ENOENT:no such\x1b\\\x1b[?62;c", true, false, false, false, 0, 0},
      // iTerm2's cell-size report, ended by BEL; a typed key in between.
      {"\x1b]1337;ReportCellSize=17.0;8.0\ax\x1b[?62;4c", true, true, false, true, 0, 0},
      // Not yet complete: nothing is taken from a cut sequence.
      {"\x1b[?62;4", false, false, false, false, 0, 0},
      {"\x1b_Gi=31;OK", false, false, false, false, 0, 0},
      // A "4" that is part of another number is no sixel; absurd sizes are ignored.
      {"\x1b[6;99999;10t\x1b[?64;44c", true, false, false, false, 0, 0},
      {"garbage \x1b\x1b[ \x1b", false, false, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    TerminalFacts facts;
    SCOPED_TRACE(c.answers);
    EXPECT_EQ(ReadTerminalAnswers(c.answers, facts), c.answered);
    EXPECT_EQ(facts.Sixel, c.sixel);
    EXPECT_EQ(facts.Kitty, c.kitty);
    EXPECT_EQ(facts.Iterm2, c.iterm2);
    EXPECT_EQ(facts.CellWidth, c.cell_width);
    EXPECT_EQ(facts.CellHeight, c.cell_height);
  }
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// For each cell of a line of symbols, whether a background colour is set
// for it (SGR 40-47, 100-107, 48;...; reset by 0 and 49).
std::vector<bool> BackgroundSet(const std::string& line) {
  std::vector<bool> cells;
  bool background = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\x1b') {
      const std::size_t end = line.find('m', at);
      std::vector<int> codes;
      std::size_t start = at + 2;
      while (start < end) {
        const std::size_t next = std::min(line.find(';', start), end);
        codes.push_back(std::atoi(line.substr(start, next - start).c_str()));
        start = next + 1;
      }
      for (std::size_t n = 0; n < codes.size(); ++n) {
        const int code = codes[n];
        if (code == 38 || code == 48) {
          if (code == 48) background = true;
          n += n + 1 < codes.size() && codes[n + 1] == 2 ? 4 : 2;
        } else if (code == 0 || code == 49) {
          background = false;
        } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
          background = true;
        }
      }
      at = end;
      continue;
    }
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) cells.push_back(background);
  }
  return cells;
}

}  // namespace

TEST(TerminalPicture, SymbolsInRowsTransparentLeftBlank) {
  // Left half transparent, right half red.
  const std::int32_t width = 16, height = 16;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = width / 2; x < width; ++x) {
      std::uint8_t* at = rgba.data() + 4 * (y * width + x);
      at[0] = 255;
      at[3] = 255;
    }
  }
  ShowGeometry geometry;
  geometry.Columns = 8;
  geometry.Rows = 4;
  for (const TerminalColours colours : {TerminalColours::Direct, TerminalColours::TwoFiftySix, TerminalColours::Sixteen}) {
    const std::string drawn = DrawPicture(rgba.data(), width, height, geometry, DrawingMode::Symbols, colours);
    const std::vector<std::string> lines = Lines(drawn);
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines) {
      const std::vector<bool> background = BackgroundSet(line);
      ASSERT_EQ(background.size(), 8u) << line;
      // The transparent half sets no background: the terminal's own shows.
      for (int cell = 0; cell < 4; ++cell) EXPECT_FALSE(background[static_cast<std::size_t>(cell)]) << line;
      for (int cell = 5; cell < 8; ++cell) EXPECT_TRUE(background[static_cast<std::size_t>(cell)]) << line;
    }
    if (colours == TerminalColours::Direct) {
      EXPECT_NE(drawn.find("255;0;0"), std::string::npos) << drawn;
    }
  }
}

TEST(TerminalPicture, GraphicsAreOneSequence) {
  std::vector<std::uint8_t> rgba(8 * 8 * 4, 255);
  ShowGeometry geometry;
  geometry.Columns = 2;
  geometry.Rows = 1;
  geometry.CellWidth = 8;
  geometry.CellHeight = 16;
  const std::string sixel = DrawPicture(rgba.data(), 8, 8, geometry, DrawingMode::Sixel, TerminalColours::Sixteen);
  EXPECT_EQ(sixel.rfind("\x1bP", 0), 0u);
  EXPECT_NE(sixel.find("\x1b\\"), std::string::npos);
  const std::string kitty = DrawPicture(rgba.data(), 8, 8, geometry, DrawingMode::Kitty, TerminalColours::Sixteen);
  EXPECT_EQ(kitty.rfind("\x1b_G", 0), 0u);
  const std::string iterm = DrawPicture(rgba.data(), 8, 8, geometry, DrawingMode::Iterm2, TerminalColours::Sixteen);
  EXPECT_EQ(iterm.rfind("\x1b]1337;File=", 0), 0u);
}
