// Rows and runs are encoded into gathered pieces and written in few writes;
// here they are held against the plain encoding, one run at a time and one
// write a piece: the same bytes, and the same progress units (one per piece,
// one per group read from the PixelFile beyond its read-ahead). The output
// runs to several times the output slot's buffer, so rows that meet the end
// of the buffer, which go piece by piece, are among them.
#include <gtest/gtest.h>

#include <random>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "output/pcx_writer.h"
#include "output/pixel_reader.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/conversion_fixture.h"
#include "terminal/screen_model.h"

namespace {

struct Plain {
  std::string bytes;
  std::int64_t units = 0;

  void Run(std::uint8_t value, int length, bool solid) {
    while (length > 63) {
      Piece({'\xFF', static_cast<char>(value)});
      length -= 63;
    }
    if (length >= 2 || (length == 1 && (solid || value > 0xBF))) {
      Piece({static_cast<char>(0xC0 + length), static_cast<char>(value)});
    } else if (length == 1) {
      Piece({static_cast<char>(value)});
    }
  }
  void Row(const std::string& pixels) {
    std::size_t start = 0;
    while (start < pixels.size()) {
      std::size_t end = start + 1;
      while (end < pixels.size() && pixels[end] == pixels[start]) ++end;
      Run(static_cast<std::uint8_t>(pixels[start]), static_cast<int>(end - start), false);
      start = end;
    }
  }
  void Piece(const std::string& piece) {
    bytes += piece;
    ++units;
  }
};

// The units counted so far, taken off the tick counter before a dot is due.
std::int64_t TakeUnits() {
  const std::int64_t units = Screen.tick_counter;
  Screen.tick_counter = 0;
  return units;
}

}  // namespace

TEST(RowEncoding, RowsAndRunsEncodeAsPieceByPiece) {
  TempDir dir;
  InDirectory in(dir);
  std::mt19937 random(31337);

  // Rows of varied widths: runs short and long (past 63 and 126), every
  // value, 0xC0 and above included.
  std::vector<std::string> rows;
  std::string pixel_file;
  while (pixel_file.size() < 700000) {
    const int width = 4 * (1 + static_cast<int>(random() % 255));
    std::string row;
    while (static_cast<int>(row.size()) < width) {
      const int length = random() % 30 == 0 ? 1 + static_cast<int>(random() % 200)
                                           : 1 + static_cast<int>(random() % 4);
      row.append(static_cast<std::size_t>(length), static_cast<char>(random()));
    }
    row.resize(static_cast<std::size_t>(width));
    rows.push_back(row);
    pixel_file += row;
  }
  WriteWorkFile("f1.tmp", pixel_file);

  Startup.TickInterval = 30000;
  Plain plain;
  OpenPixelFile();
  CreateWorkFile(kBigTmp);
  StartPixelReader();
  PreloadPixelFile();
  TakeGroupsFromReadBuffer();
  std::int64_t units = TakeUnits();
  for (const std::string& row : rows) {
    EncodeImageRow(static_cast<std::int32_t>(row.size()));
    units += TakeUnits();
    plain.Row(row);
    // Margins and filler rows between the image rows now and then.
    if (random() % 8 == 0) {
      const std::int32_t count = static_cast<std::int32_t>(random() % 400) - 20;
      const std::uint8_t colour = random() % 2 == 0 ? 0 : 255;
      WriteSolidRun(colour, count);
      if (count > 0) plain.Run(colour, count, true);
    }
    if (random() % 40 == 0) {
      PcxWriter.RowWidth = 320 + 4 * static_cast<std::int32_t>(random() % 300);
      const std::int32_t count = static_cast<std::int32_t>(random() % 30);
      WriteBlankRows(count);
      for (int n = 0; n < count; ++n) plain.Run(0, PcxWriter.RowWidth, true);
      WriteWindowRows(count);
      for (int n = 0; n < count; ++n) {
        plain.Run(0, 16, true);
        plain.Run(255, 88, true);
        plain.Run(0, PcxWriter.RowWidth - 104, true);
      }
      PcxWriter.RowWidth = 320;
    }
    units += TakeUnits();
  }
  TakeGroupsFromFile();
  SlotClose(kInputSlot);
  SlotClose(kOutputSlot);
  ASSERT_EQ(ErrorCode, 0);

  const std::string written = ReadWorkFile("big.tmp");
  ASSERT_GT(written.size(), 3u * 65536u);
  EXPECT_TRUE(written == plain.bytes);
  // The 668108 bytes beyond the 32000 of the read-ahead: 83513 groups of 8
  // and a short one of 4.
  ASSERT_EQ(pixel_file.size(), 700108u);
  EXPECT_EQ(units, plain.units + 83514);
  EXPECT_EQ(Ending.SectionNumber, 3);
}
