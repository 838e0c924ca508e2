/*
 * Checks how picture rows, the PCX header and output names are produced by calling the real writer
 * functions and comparing exact bytes and names. Row writers send their bytes to the output slot,
 * so a helper creates big.tmp there, runs the writer, closes the slot and reads the file back.
 * Names depend on global state: the tests set the archive name and counters first, then
 * FormOutputName builds a name and TakeFormedName moves the number on.
 */
#include <gtest/gtest.h>

#include "files/file_slots.h"
#include "output/output_names.h"
#include "output/pcx_writer.h"
#include "output/pixel_reader.h"
#include "output/work_files.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"
#include "support/conversion_fixture.h"
#include "support/pcx_reader.h"

namespace {

// Takes ints because values such as 0xFF in braces would not narrow to a signed char. Zero bytes
// are kept, where a plain string literal would end at the first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Encodes one row of pixels through the real reader and writer.
std::string EncodedRow(const TempDir&, const std::string& pixels) {
  // The reader takes its pixels from a file, so f1.tmp must exist before it is opened, and both
  // slots must be open before the row is encoded. The whole string counts as one row.
  WriteWorkFile("f1.tmp", pixels);
  OpenPixelFile();
  CreateWorkFile(kBigTmp);
  StartPixelReader();
  EncodeImageRow(static_cast<std::int32_t>(pixels.size()));
  SlotClose(kInputSlot);
  SlotClose(kOutputSlot);
  return ReadWorkFile("big.tmp");
}

// The same capture for writers that need no pixel input, so no input slot is opened.
template <typename Write>
std::string Written(const TempDir&, Write write) {
  CreateWorkFile(kBigTmp);
  write();
  SlotClose(kOutputSlot);
  return ReadWorkFile("big.tmp");
}

}  // namespace

TEST(PcxRows, ImageRowRunsEncodeAsTheTableSays) {
  TempDir dir;
  InDirectory in(dir);
  // A count byte is 0xC0 plus the run length, at most 63. So 64 pixels of 05 give FF 05 and a bare
  // 05, while 64 of C8 end in C1 C8: a single value from C0 up would read as a count.
  struct Case {
    std::string pixels;
    std::string encoded;
  } cases[] = {
      {std::string(64, '\x05'), Bytes({0xFF, 0x05, 0x05})},
      {std::string(64, '\xC8'), Bytes({0xFF, 0xC8, 0xC1, 0xC8})},
      {std::string(63, '\x07'), Bytes({0xFF, 0x07})},
      {std::string(126, '\x07'), Bytes({0xFF, 0x07, 0xFF, 0x07})},
      {std::string(127, '\x07'), Bytes({0xFF, 0x07, 0xFF, 0x07, 0x07})},
      {Bytes({0x01, 0x01, 0x02, 0xFF}), Bytes({0xC2, 0x01, 0x02, 0xC1, 0xFF})},
      {Bytes({0xBF}), Bytes({0xBF})},
      {Bytes({0xC0}), Bytes({0xC1, 0xC0})},
      {Bytes({0x00}), Bytes({0x00})},
      {Bytes({0xC0, 0xC0, 0x00, 0xBF}), Bytes({0xC2, 0xC0, 0x00, 0xBF})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexBytes(EncodedRow(dir, c.pixels)), HexBytes(c.encoded)) << HexBytes(c.pixels);
  }
}

TEST(PcxRows, SolidRunsBlankRowsAndWindowRows) {
  TempDir dir;
  InDirectory in(dir);
  // 88 = 63 + 25, hence FF and D9. Unlike an image row, a solid run of one keeps its count byte
  // even for low values.
  EXPECT_EQ(HexBytes(Written(dir, [] { WriteSolidRun(255, 88); })), "FF FF D9 FF");
  EXPECT_EQ(HexBytes(Written(dir, [] { WriteSolidRun(0, 1); })), "C1 00");
  EXPECT_EQ(HexBytes(Written(dir, [] { WriteSolidRun(7, 1); })), "C1 07");
  EXPECT_EQ(Written(dir, [] { WriteSolidRun(0, 0); }), "");
  EXPECT_EQ(Written(dir, [] { WriteSolidRun(0, -5); }), "");
  // 320 = 5 x 63 + 5, which makes 12 bytes a blank row and 36 for three.
  EXPECT_EQ(HexBytes(Written(dir, [] { WriteBlankRows(1); })),
            "FF 00 FF 00 FF 00 FF 00 FF 00 C5 00");
  EXPECT_EQ(Written(dir, [] { WriteBlankRows(3); }).size(), 36u);
  // 16 black, 88 of colour 255, then 216 black (3 x 63 + 27) make up the 320 pixels.
  EXPECT_EQ(HexBytes(Written(dir, [] { WriteWindowRows(1); })),
            "D0 00 FF FF D9 FF FF 00 FF 00 FF 00 DB 00");
}

TEST(PcxHeader, ScreenPageHeaderByteForByte) {
  std::uint8_t header[kPcxHeaderWritten];
  MakePcxHeader(320, 200, header);
  const std::string bytes(reinterpret_cast<char*>(header), kPcxHeaderWritten);
  // Words are stored low byte first: the last column 319 is 3F 01 and the last row 199 is C7 00.
  EXPECT_EQ(HexBytes(bytes.substr(0, 16)), "0A 05 01 08 00 00 00 00 3F 01 C7 00 40 01 C8 00");
  // The 16-colour palette field holds the character '0', not zero bytes.
  EXPECT_EQ(bytes.substr(16, 48), std::string(48, '0'));
  EXPECT_EQ(HexBytes(bytes.substr(64, 10)), "00 01 40 01 00 00 40 01 C8 00");
}

TEST(PcxHeader, WorkFileReservesTheHeaderAndFinishWritesIt) {
  TempDir dir;
  InDirectory in(dir);
  Frontend.ArchiveName = "abc.tlb";
  Conversion.ImageCount = 1;
  CreatePcxWorkFile();
  SlotClose(kOutputSlot);
  EXPECT_EQ(ReadWorkFile("big.tmp"), std::string(128, '\0'));

  CreatePcxWorkFile();
  // C4 09 is four pixels of colour 9, matching the 4 x 1 size given to FinishPcx. The finished
  // file is the 128 header bytes plus these two.
  const std::uint8_t row[2] = {0xC4, 0x09};
  SlotWrite(kOutputSlot, row, 2);
  FinishPcx(4, 1);
  EXPECT_FALSE(WorkFileExists("big.tmp"));
  const std::string written = dir.Read("abc00001.pcx");
  ASSERT_EQ(written.size(), 130u);
  EXPECT_EQ(HexBytes(written.substr(0, 16)), "0A 05 01 08 00 00 00 00 03 00 00 00 04 00 01 00");
  EXPECT_EQ(written.substr(74, 54), std::string(54, '\0'));
  EXPECT_EQ(Ending.SectionNumber, 12);
}

TEST(PcxNames, OutputNamesFollowTheNameRule) {
  TempDir dir;
  InDirectory in(dir);
  // With several images a base of up to seven letters is cut to five and given three digits, but
  // abcdefg with one image keeps seven and one digit. A number too long for its field widens the
  // name: 9999 is followed by abcd10000.
  struct Case {
    std::string archive;
    std::int16_t image_count;
    std::int16_t picture_number;  // before the name is formed
    std::string name;
    std::int16_t number_after;
  } cases[] = {
      {"alw1.tlb", 25, 0, "alw10001.pcx", 1},
      {"abcdefg.tlb", 12, 0, "abcde001.pcx", 1},
      {"abcdefg.tlb", 12, 11, "abcde012.pcx", 12},
      {"abcdefg.tlb", 1, 0, "abcdefg1.pcx", 1},
      {"abcdefgh.tlb", 12, 0, "a_fgh001.pcx", 1},
      {"abcdefgh.tlb", 1, 0, "abcdefgh.pcx", 0},
      {"title.tlb", 40, 0, "title001.pcx", 1},
      {"abcd.tlb", 2, 9999, "abcd10000.pcx", 10000},
      {"abc.tlb", 5, -4, "abc000-3.pcx", -3},
      {"..\\DISK2\\foo.tlb", 3, 0, "foo00001.pcx", 1},
      // Long base names keep the whole base.
      {"castlewalls.tlb", 1, 0, "castlewalls.pcx", 0},
      {"castlewalls.tlb", 0, 0, "castlewalls.pcx", 0},
      {"castlewalls.tlb", 20, 6, "castlewalls007.pcx", 7},
      {"castlewalls.tlb", 20, 1233, "castlewalls1234.pcx", 1234},
  };
  for (const Case& c : cases) {
    Frontend.ArchiveName = c.archive;
    Conversion.ImageCount = c.image_count;
    Conversion.PictureNumber = c.picture_number;
    EXPECT_EQ(FormOutputName(), c.name) << c.archive << " " << c.image_count;
    EXPECT_EQ(Conversion.PictureNumber, c.picture_number) << "forming a name takes nothing: " << c.archive;
    // The number moves on only here, and only if the name carries one: castlewalls.pcx leaves it
    // at 0.
    TakeFormedName();
    EXPECT_EQ(Conversion.PictureNumber, c.number_after) << c.archive;
  }
}

TEST(PcxNames, WallPagesAdvanceTheWallNumber) {
  TempDir dir;
  InDirectory in(dir);
  Frontend.ArchiveName = "8x8wall.tlb";
  Conversion.ImageCount = 20;
  SetSettings.WallNumber = 1;
  SetSettings.SheetMode = 1;
  EXPECT_EQ(FormOutputName(), "8x8wa001.pcx");
  EXPECT_EQ(SetSettings.WallNumber, 1);
  TakeFormedName();
  EXPECT_EQ(SetSettings.WallNumber, 2);
  // With SheetMode 0 the name still uses wall number 2, but taking it no longer advances the
  // number.
  SetSettings.SheetMode = 0;
  EXPECT_EQ(FormOutputName(), "8x8wa002.pcx");
  TakeFormedName();
  EXPECT_EQ(SetSettings.WallNumber, 2);
}

TEST(PcxNames, AnExistingPictureIsReplaced) {
  TempDir dir;
  InDirectory in(dir);
  // The old file is longer than the new one, so any bytes left over from it would show in the
  // size. With no rows written, only the 128-byte header remains.
  dir.Write("abc00001.pcx", std::string(5000, 'x'));
  Frontend.ArchiveName = "abc.tlb";
  Conversion.ImageCount = 3;
  CreatePcxWorkFile();
  FinishPcx(4, 1);
  EXPECT_EQ(dir.Read("abc00001.pcx").size(), 128u);
}
