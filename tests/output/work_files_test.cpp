#include <gtest/gtest.h>

#include "shell/conversion_state.h"
#include "output/read_buffer.h"
#include "output/work_files.h"
#include "platform/error_code.h"
#include "platform/file_slots.h"
#include "platform/screen_model.h"
#include "shell/termination.h"
#include "support/conversion_fixture.h"

namespace {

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
  for (std::int32_t size : {170, 160, 7, 0, -3}) {
    CreateWorkFile(kF1Tmp);
    FillTransparent(size);
    SlotClose(kOutputSlot);
    EXPECT_EQ(ReadWorkFile("f1.tmp"), std::string(static_cast<std::size_t>(std::max(size, 0)), '\xFF'));
  }
  // Copy mode takes the input in order, the odd bytes first.
  const std::string source = Pattern(29, 3);
  dir.Write("source.bin", source);
  SlotOpen(kInputSlot, "source.bin", SlotMode::ReadSeek);
  CreateWorkFile(kF1Tmp);
  AppendBytes(29, true);
  AppendBytes(3, false);
  SlotClose(kInputSlot);
  SlotClose(kOutputSlot);
  EXPECT_EQ(ReadWorkFile("f1.tmp"), source + std::string(3, '\0'));
}

TEST(WorkFiles, BlitCopiesRowsAtTheirOffsetsAndExtendsTheCanvas) {
  TempDir dir;
  InDirectory in(dir);
  // 36 pixels wide (a half group and 4 groups per row) and 40 wide (from the read-ahead).
  for (std::int32_t width : {36, 40}) {
    const std::int32_t height = 3;
    const std::string image = Pattern(static_cast<std::size_t>(width * height), width);
    WriteWorkFile("f1.tmp", image);
    CreateBlankCanvas(320 * 4);
    BlitImage(2 * 320 + 10, 320, width, height);  // rows 2, 3 and 4: the last one past the end
    EXPECT_EQ(SlotModeOf(kInputSlot), SlotMode::Closed);
    EXPECT_EQ(SlotModeOf(kOutputSlot), SlotMode::Closed);
    const std::string canvas = ReadWorkFile("f2.tmp");
    ASSERT_EQ(canvas.size(), static_cast<std::size_t>(4 * 320 + 10 + width)) << width;
    for (std::int32_t y = 0; y < height; ++y) {
      EXPECT_EQ(canvas.substr((2 + y) * 320 + 10, width), image.substr(y * width, width));
    }
    EXPECT_EQ(canvas.substr(0, 2 * 320 + 10), std::string(2 * 320 + 10, '\0'));
    EXPECT_EQ(canvas.substr(2 * 320 + 10 + width, 320 - width), std::string(320 - width, '\0'));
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
  BlitImage(0, width, width, height);
  EXPECT_EQ(ReadWorkFile("f2.tmp"), image);
}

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
  ExtendPixelFile(70000);
  EXPECT_EQ(ReadWorkFile("f1.tmp"), "abc" + std::string(69997, '\0'));
  ExtendPixelFile(10);
  EXPECT_EQ(ReadWorkFile("f1.tmp").size(), 70000u);
}
