/*
 * Checks the helpers that create, fill, copy and rename the work files f1.tmp, which holds an
 * image's pixels, and f2.tmp, the canvas they are copied onto. A test enters its own temporary
 * directory, writes known bytes, calls a helper and compares the resulting file. The helpers work
 * through the shared input and output slots, so a test closes what a helper leaves open before
 * reading the file back.
 */
#include <gtest/gtest.h>

#include "files/error_code.h"
#include "files/file_slots.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "shell/conversion_state.h"
#include "shell/termination.h"
#include "support/conversion_fixture.h"
#include "terminal/screen_model.h"

namespace {

// Repeats every 251 bytes, as 7 and the prime 251 share no factor. Rows of 36, 40 or 400 bytes
// therefore start at different points of the cycle, and a row copied out of order shows up in the
// comparison.
std::string Pattern(std::size_t length, int seed) {
  std::string bytes(length, '\0');
  for (std::size_t n = 0; n < length; ++n) bytes[n] = static_cast<char>((n * 7 + seed) % 251);
  return bytes;
}

}  // namespace

TEST(WorkFiles, BlankCanvasHoldsExactlyTheZerosAskedFor) {
  TempDir dir;
  InDirectory in(dir);
  for (std::int32_t size : {4992, 32000, 32004, 40000, 30721}) {
    CreateBlankCanvas(size);
    EXPECT_EQ(SlotPosition(kOutputSlot), static_cast<std::uint32_t>(size)) << "left at its end";
    SlotClose(kOutputSlot);
    EXPECT_EQ(ReadWorkFile("f2.tmp"), std::string(static_cast<std::size_t>(size), '\0')) << size;
  }
}

TEST(WorkFiles, FillTransparentAndAppendBytes) {
  TempDir dir;
  InDirectory in(dir);
  struct Case {
    std::int32_t size;
    std::size_t written;
  } cases[] = {{170, 170}, {160, 160}, {7, 7}, {0, 0}, {-3, 0}};
  // A size of zero or below must leave an empty file: -3 writes 0 bytes.
  for (const Case& c : cases) {
    CreateWorkFile(kF1Tmp);
    FillTransparent(c.size);
    SlotClose(kOutputSlot);
    EXPECT_EQ(ReadWorkFile("f1.tmp"), std::string(c.written, '\xFF')) << c.size;
  }
  // Copy mode takes the input in order, the odd bytes first.
  const std::string source = Pattern(29, 3);
  dir.Write("source.bin", source);
  SlotOpen(kInputSlot, "source.bin", SlotMode::ReadSeek);
  CreateWorkFile(kF1Tmp);
  AppendBytes(29, true);
  // With false the 3 bytes are zeros, added after the 29 copied ones, so the file ends at 32
  // bytes.
  AppendBytes(3, false);
  SlotClose(kInputSlot);
  SlotClose(kOutputSlot);
  EXPECT_EQ(ReadWorkFile("f1.tmp"), source + std::string(3, '\0'));
}

TEST(WorkFiles, BlitCopiesRowsAtTheirOffsetsAndExtendsTheCanvas) {
  TempDir dir;
  InDirectory in(dir);
  // 36 pixels wide (a half group and 4 groups per row) and 40 wide (from the
  // read-ahead), 3 rows each, at column 10 of rows 2, 3 and 4 of a canvas of
  // 4 rows of 320: the rows start at bytes 650, 970 and 1290, and the last one
  // extends the canvas of 1280 bytes.
  struct Case {
    std::int32_t width;
    std::size_t canvas_size;
    std::size_t gap_start, gap_length;  // the zeros between the first row and the second
  } cases[] = {{36, 1326, 686, 284}, {40, 1330, 690, 280}};
  for (const Case& c : cases) {
    const std::string image = Pattern(static_cast<std::size_t>(c.width * 3), c.width);
    WriteWorkFile("f1.tmp", image);
    CreateBlankCanvas(1280);
    // 650 is 2 * 320 + 10. The output slot is still open from CreateBlankCanvas here, and the blit
    // must leave both slots closed.
    BlitImage(650, 320, c.width, 3);
    EXPECT_EQ(SlotModeOf(kInputSlot), SlotMode::Closed);
    EXPECT_EQ(SlotModeOf(kOutputSlot), SlotMode::Closed);
    const std::string canvas = ReadWorkFile("f2.tmp");
    ASSERT_EQ(canvas.size(), c.canvas_size) << c.width;
    const std::size_t row_start[] = {650, 970, 1290};
    for (std::size_t y = 0; y < 3; ++y) {
      EXPECT_EQ(canvas.substr(row_start[y], c.width), image.substr(y * c.width, c.width)) << c.width;
    }
    EXPECT_EQ(canvas.substr(0, 650), std::string(650, '\0'));
    EXPECT_EQ(canvas.substr(c.gap_start, c.gap_length), std::string(c.gap_length, '\0')) << c.width;
    EXPECT_EQ(Ending.SectionNumber, 8);
  }
}

TEST(WorkFiles, BlitOfAnImageLargerThanTheReadAheadKeepsItsOrder) {
  TempDir dir;
  InDirectory in(dir);
  const std::int32_t width = 400, height = 100;  // 40000 bytes, more than the read-ahead
  const std::string image = Pattern(static_cast<std::size_t>(width * height), 9);
  WriteWorkFile("f1.tmp", image);
  CreateBlankCanvas(0);
  // Offset 0 and a row pitch equal to the width join the rows without gaps, so the canvas must
  // equal the image byte for byte.
  BlitImage(0, width, width, height);
  EXPECT_EQ(ReadWorkFile("f2.tmp"), image);
}

// Each call replaces its target rather than exchanging the two files: after the demotion "old
// canvas" is gone and f1.tmp no longer exists.
TEST(WorkFiles, PromoteAndDemoteSwapThePages) {
  TempDir dir;
  InDirectory in(dir);
  WriteWorkFile("f2.tmp", "page");
  PromoteCanvas();  // no f1.tmp yet: the rename still happens
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(ReadWorkFile("f1.tmp"), "page");
  EXPECT_FALSE(WorkFileExists("f2.tmp"));
  WriteWorkFile("f2.tmp", "old canvas");
  DemotePixelFile();
  EXPECT_EQ(ReadWorkFile("f2.tmp"), "page");
  EXPECT_FALSE(WorkFileExists("f1.tmp"));
}

TEST(WorkFiles, ExtendPixelFileAddsZerosOnlyWhereMissing) {
  TempDir dir;
  InDirectory in(dir);
  WriteWorkFile("f1.tmp", "abc");
  // The file holds 3 bytes, so 69997 zeros are added. The later call with 10 must not shorten it.
  ExtendPixelFile(70000);
  EXPECT_EQ(ReadWorkFile("f1.tmp"), "abc" + std::string(69997, '\0'));
  ExtendPixelFile(10);
  EXPECT_EQ(ReadWorkFile("f1.tmp").size(), 70000u);
}
