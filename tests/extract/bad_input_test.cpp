/*
 * Converts damaged and random archives and checks that a run either returns with the bad parts
 * skipped, or ends through the error report with status 1, leaving readable pictures and no stray
 * files. Cases builds the damaged files, some by patching a good archive, along with the outcome
 * and picture count they must give. An error case runs twice in separate directories: once stopped
 * to read the report, once with Enter queued to let it end. Random bytes have no expected picture
 * count, so that test checks just the general rules.
 */
#include <gtest/gtest.h>

#include <random>

#include "scripted/scripted_console.h"
#include "support/conversion_fixture.h"
#include "support/pcx_reader.h"
#include "support/tlb_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites four bytes in place, low byte first; the vector does not grow, so at + 4 must not
// pass its end.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int n = 0; n < 4; ++n) bytes[at + n] = static_cast<std::uint8_t>(value >> (8 * n));
}

void Put16(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Takes the data as already encoded, so it may disagree with the size. The width is stored in
// units of 4, so it has to be a multiple of 4 and at most 1020.
TlbImage Raw(int width, int height, std::uint8_t format, Bytes data, std::int16_t dx = 0) {
  TlbImage image;
  image.width_code = static_cast<std::uint8_t>(width / 4);
  image.height = static_cast<std::int16_t>(height);
  image.format = format;
  image.data = std::move(data);
  image.dx = dx;
  return image;
}

TlbImage Good(int width = 8, int height = 4, std::uint8_t format = kTlbPackedRows) {
  return MakeTlbImage(format, PatternPixels(width, height), width, height);
}

// By default a palette is present, so the palette entry is at 16 and the first image entry at 20,
// the places patched in Cases; std::nullopt leaves the palette out.
Bytes Archive(std::vector<TlbImage> images, std::optional<TlbPalette> palette = TlbPalette{}) {
  TlbSet set;
  set.images = std::move(images);
  set.palette = std::move(palette);
  return BuildSingleSetTlb(set);
}

// Error is a run that ends the program with status 1, Clean one that returns to its caller, even
// where parts of the archive were skipped.
enum class Outcome { Error, Clean };

struct Case {
  std::string label;
  std::string name;
  Bytes bytes;
  Outcome outcome;
  // Error: the error report's code and section, as their 7-cell fields show them.
  std::string code;
  std::string section;
  int pictures = 0;   // pictures written (for an error, those finished before it)
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"zero-byte file", "empty.tlb", {}, Outcome::Error, "     99", "      6"});
  {
    Bytes bytes = Archive({Good()});
    bytes.resize(11);
    cases.push_back({"truncated header", "short.tlb", bytes, Outcome::Error, "     99", "      6"});
  }
  {
    Bytes bytes = Archive({Good()});
    Put32(bytes, 20, 0x00100000);
    cases.push_back({"image entry past the end", "past.tlb", bytes, Outcome::Error, "     99", "      6"});
    // As a signed 32-bit number this is -16, a position before the start of the file. The case
    // above holds its own copy of the bytes, so patching on does not change it.
    Put32(bytes, 20, 0xFFFFFFF0);
    cases.push_back({"negative image entry", "neg.tlb", bytes, Outcome::Error, "     99", "      6"});
  }
  {
    Bytes bytes = Archive({Good()});
    Put16(bytes, 8, 0);
    cases.push_back({"entry count 0", "zero.tlb", bytes, Outcome::Clean, "", "", 0});
    cases.push_back({"sheet of no images", "alw0.tlb", Archive({}), Outcome::Clean, "", "", 0});
    Put16(bytes, 8, 32767);
    // The first image is written; the next entry lies past the end. No stage
    // has set a number of its own since the picture was finished.
    cases.push_back({"entry count 32767", "many.tlb", bytes, Outcome::Error, "     99", "     12", 1});
  }
  {
    Bytes endless;
    // These 150 pairs of 1 and 7 do not close the rows, so reading runs on to the end of the file.
    // The archive has no palette, so no palette bytes can be taken for pixels.
    for (int n = 0; n < 300; ++n) endless.push_back(n % 2 == 0 ? 1 : 7);
    cases.push_back({"sparse rows that never end", "endless.tlb",
                     Archive({Raw(8, 4, kTlbSparseRuns, endless)}, std::nullopt), Outcome::Error, "     99",
                     "      2"});
  }
  cases.push_back({"packed run past the image", "packed.tlb",
                   Archive({Raw(4, 1, kTlbPackedRows, {128, 9})}), Outcome::Clean, "", "", 1});
  // An image of 64 by 4 has 256 pixels, and ten bytes are given.
  cases.push_back({"pixel data cut short", "cut.tlb",
                   Archive({Raw(64, 4, kTlbOpaquePlanar, Bytes(10, 3))}, std::nullopt), Outcome::Error, "     99",
                   "      2"});
  cases.push_back({"palette count 0", "palzero.tlb", Archive({Good()}, TlbPalette{0, 0, {}}),
                   Outcome::Clean, "", "", 1});
  cases.push_back({"negative palette count", "palneg.tlb",
                   Archive({Good()}, TlbPalette{10, -5, Bytes(30, 1)}), Outcome::Clean, "", "", 1});
  // Six bytes cannot hold 200 colours, so the read fails. In the two cases above a count of 0 or
  // below is passed over instead and the picture is still written.
  cases.push_back({"palette count past the file", "palbig.tlb",
                   Archive({Good()}, TlbPalette{0, 200, Bytes(6, 1)}), Outcome::Error, "     99", "     13"});
  {
    Bytes bytes = Archive({Good()});
    Put32(bytes, 16, 0x00200000);
    cases.push_back({"palette record past the end", "palpast.tlb", bytes, Outcome::Error, "     99", "     11"});
  }
  cases.push_back({"width code 0 and a good image", "width0.tlb",
                   Archive({Raw(0, 4, kTlbPackedRows, {}), Good()}), Outcome::Clean, "", "", 1});
  cases.push_back({"negative height", "negh.tlb",
                   Archive({Raw(8, -3, kTlbTransparentPlanar, {}), Good()}), Outcome::Clean, "", "", 1});
  cases.push_back({"unknown storage formats", "fmt.tlb",
                   Archive({Raw(8, 4, 19, Bytes(32, 1)), Raw(8, 4, 0x95, Bytes(32, 1))}),
                   Outcome::Clean, "", "", 0});
  // Three views share one picture, which is finished before the fourth brings the error, so one
  // picture is counted. The report carries code 2, not the 99 of the other error cases.
  cases.push_back({"a fourth sprite view", "spr4.tlb",
                   Archive({Good(8, 4, kTlbOpaquePlanar), Good(8, 4, kTlbOpaquePlanar),
                            Good(8, 4, kTlbOpaquePlanar), Good(8, 4, kTlbOpaquePlanar)}),
                   Outcome::Error, "      2", "      6", 1});
  cases.push_back({"sprite view off its canvas", "sproff.tlb",
                   Archive({Raw(8, 1, kTlbOpaquePlanar, Bytes(8, 5), -1000), Good(), Good()}),
                   Outcome::Clean, "", "", 1});
  {
    TlbSet set;
    set.images.push_back(Good());
    Bytes bytes = BuildMultiSetTlb({set, set}, true);
    // The outer table holds the palette entry at 16 and the sets from 20, so 24 is the second set.
    // The first set is converted before this base is used, hence one picture.
    Put32(bytes, 24, 0x7FFFFFF0);
    cases.push_back({"set base past the end", "sets.tlb", bytes, Outcome::Error, "     99", "     12", 1});
  }
  return cases;
}

}  // namespace

TEST(BadInput, EachEndsInTheErrorReportOrASkipAndNeverLeavesAMess) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    if (c.outcome == Outcome::Error) {
      // The error report, caught while it waits for its key.
      TempDir seen;
      seen.Write(c.name, c.bytes);
      const ScenarioResult report = ConvertInScenario(seen, c.name, false, [] { ScriptedStop(); });
      ASSERT_TRUE(report.stopped) << report.Dump();
      EXPECT_EQ(report.Text(1, 2, 21), "Error!  Code =" + c.code) << report.Dump();
      EXPECT_EQ(report.Text(3, 2, 33), "Error occurred in section:" + c.section) << report.Dump();
      EXPECT_EQ(report.Text(23, 2, 23), "Press enter to continue");
    }
    TempDir dir;
    dir.Write(c.name, c.bytes);
    // A new directory keeps the files of the stopped run out of the counts below. Enter answers
    // the report; a clean run does not need it.
    const ScenarioResult run = ConvertInScenario(dir, c.name, false, [] { ScriptedKey(13); });
    EXPECT_FALSE(run.crashed) << run.Dump();
    if (c.outcome == Outcome::Error) {
      EXPECT_TRUE(run.ended) << run.Dump();
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(WorkFilesIn(dir).empty());
    } else {
      EXPECT_TRUE(run.returned) << run.Dump();
      EXPECT_FALSE(dir.Exists("big.tmp"));
    }
    const std::vector<std::string> pictures = PicturesIn(dir);
    EXPECT_EQ(static_cast<int>(pictures.size()), c.pictures);
    for (const std::string& picture : pictures) {
      const PcxPicture decoded = ReadPcxFile(dir.File(picture));
      EXPECT_TRUE(decoded.ok) << picture << ": " << decoded.error;
    }
    // The 1 is the archive itself; a file that is neither archive, picture nor work file breaks
    // the sum.
    EXPECT_EQ(dir.List().size(), 1 + PicturesIn(dir).size() + WorkFilesIn(dir).size());
  }
}

TEST(BadInput, RandomBytesNeverCrashOrHang) {
  // The constant seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    // At least 16 bytes are made, so the count at offset 8 can be patched without a size check.
    Bytes bytes(static_cast<std::size_t>(16 + random() % 400));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Small counts and near offsets now and then, so the walk gets past the header.
    if (round % 2 == 0) {
      Put16(bytes, 8, static_cast<int>(random() % 6));
      for (std::size_t at = 16; at + 4 <= 40 && at + 4 <= bytes.size(); at += 4) {
        Put32(bytes, at, static_cast<std::uint32_t>(40 + random() % 200));
      }
    }
    TempDir dir;
    // The name affects how pictures are put together. Taking it by thirds and the patching by
    // halves gives each name both kinds of bytes, twice over in 12 rounds.
    const std::string name = round % 3 == 0 ? "alwr.tlb" : (round % 3 == 1 ? "bacr.tlb" : "rnd.tlb");
    dir.Write(name, bytes);
    const ScenarioResult run = ConvertInScenario(dir, name, false, [] { ScriptedKey(13); });
    EXPECT_FALSE(run.crashed) << round << run.Dump();
    EXPECT_TRUE(run.returned || (run.ended && run.status == 1)) << round << run.Dump();
    if (run.ended) {
      EXPECT_TRUE(WorkFilesIn(dir).empty()) << round;
    }
    for (const std::string& picture : PicturesIn(dir)) {
      EXPECT_TRUE(ReadPcxFile(dir.File(picture)).ok) << round << " " << picture;
    }
  }
}
