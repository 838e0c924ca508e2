// The decoders take the archive's bytes and store the pixels in stretches;
// here they are held against a plain one-by-one reading of the formats (one
// NextPixelByte and one StorePixel per pixel, as the algorithms are written):
// the same PixelFile, the reader ending at the same archive position, the
// same progress units counted (one per group read, one per pixel written,
// one per piece of the transparent prefill), and the same SectionNumber left.
#include <gtest/gtest.h>

#include <random>

#include "extract/image_decoders.h"
#include "files/file_slots.h"
#include "output/work_files.h"
#include "scripted/scripted_console.h"
#include "shell/conversion_state.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/conversion_fixture.h"
#include "support/tlb_builder.h"
#include "terminal/screen_model.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
  std::string pixels;
  std::uint32_t end_position = 0;
  std::int32_t units = 0;
  int section = 0;
};

// One byte and one pixel at a time over the file's bytes.
class OneByOne {
 public:
  OneByOne(const Bytes& file, std::uint32_t start, int width, int height)
      : file_(file), position_(start), width_(static_cast<std::uint32_t>(width)),
        size_(static_cast<std::uint32_t>(width * height)) {}

  Outcome Decode(std::uint8_t format) {
    Outcome out;
    switch (format) {
      case kOpaquePlanar:
        pixels_.assign(size_, '?');
        StartReader();
        WholeImage(false, false, 1);
        out.section = 6;
        break;
      case kTransparentPlanar:
        Prefill();
        StartReader();
        WholeImage(false, true, 1);
        out.section = 6;
        break;
      case kLayeredPlanar:
        Prefill();
        StartReader();
        WholeImage(false, true, 2);
        StartReader();
        WholeImage(true, true, 2);
        out.section = 6;
        break;
      case kPackedRows:
        pixels_.assign(size_, '?');
        StartReader();
        PackedRows();
        out.section = 9;
        break;
      case kSparseRuns:
        Prefill();
        StartReader();
        SparseRuns();
        out.section = 2;
        break;
    }
    out.pixels = pixels_;
    out.end_position = position_;
    out.units = units_;
    return out;
  }

 private:
  void Prefill() {
    pixels_.assign(size_, '\xFF');
    units_ += static_cast<std::int32_t>(size_ / 80 + (size_ % 80 != 0 ? 1 : 0));
  }
  void StartReader() {
    start_ = position_;
    length_ = static_cast<std::uint32_t>(file_.size());
    whole_ = length_ > start_ ? (length_ - start_) / 8 : 0;
    index_ = 8;
    tail_taken_ = false;
  }
  std::uint8_t Next() {
    if (index_ >= 8) {
      if (whole_ > 0) {
        for (int n = 0; n < 8; ++n) group_[n] = file_[position_ + n];
        position_ += 8;
        --whole_;
        index_ = 0;
      } else {
        const std::uint32_t tail = length_ > start_ ? (length_ - start_) % 8 : 0;
        EXPECT_TRUE(tail != 0 && !tail_taken_) << "the test data run out";
        for (std::uint32_t n = 0; n < tail; ++n) group_[8 - tail + n] = file_[length_ - tail + n];
        position_ = length_;
        index_ = static_cast<int>(8 - tail);
        tail_taken_ = true;
      }
      ++units_;
    }
    return group_[index_++];
  }
  void Store(std::uint32_t position, std::uint8_t value) {
    if (position < size_) pixels_[position] = static_cast<char>(value);
    ++units_;
  }
  // The cursor of the whole-image formats and of the packed rows.
  void Advance() {
    if (p_ == e_) {
      if (layers_ == 2) {
        p_ = q_ = 0;
      } else {
        p_ = e_ + 1;
        q_ = p_;
        e_ += width_;
      }
    } else {
      p_ += 4;
    }
    if (p_ > e_) p_ = ++q_;
  }
  void WholeImage(bool skip_zero, bool skip_transparent, int layers) {
    p_ = q_ = 0;
    e_ = size_ - 1;
    layers_ = layers;
    for (std::uint32_t n = 0; n < size_; ++n) {
      const std::uint8_t value = Next();
      if (!((skip_zero && value == 0) || (skip_transparent && value == 255))) Store(p_, value);
      Advance();
    }
  }
  void PackedRows() {
    p_ = q_ = 0;
    e_ = width_ - 1;
    layers_ = 1;
    std::int64_t remaining = size_;
    auto put = [&](std::uint8_t value) {
      Store(p_, value);
      --remaining;
      Advance();
    };
    while (remaining > 0) {
      const std::uint8_t code = Next();
      if (code < 128) {
        for (int n = 0; n <= code; ++n) put(Next());
      } else {
        const std::uint8_t value = Next();
        for (int n = 0; n < 257 - code; ++n) put(value);
      }
    }
  }
  void SparseRuns() {
    const std::uint32_t height = size_ / width_;
    for (std::uint32_t plane = 0; plane < 4; ++plane) {
      for (std::uint32_t row = 0; row < height; ++row) {
        std::uint32_t position = row * width_ + plane;
        for (;;) {
          const std::uint8_t code = Next();
          if (code == 0) break;
          if (code < 128) {
            for (int n = 0; n < code; ++n) {
              Store(position, Next());
              position += 4;
            }
          } else {
            position += 4u * (256u - code);
          }
        }
      }
    }
  }

  const Bytes& file_;
  std::uint32_t position_;
  std::uint32_t width_;
  std::uint32_t size_;
  std::string pixels_;
  std::int32_t units_ = 0;
  std::uint32_t start_ = 0, length_ = 0, whole_ = 0;
  int index_ = 8;
  bool tail_taken_ = false;
  std::uint8_t group_[8] = {};
  std::uint32_t p_ = 0, q_ = 0, e_ = 0;
  int layers_ = 1;
};

// Decodes with the program's decoders, counting the units on the tick
// counter (no dot falls within them).
Outcome DecodeForReal(const TempDir& dir, const Bytes& file, std::uint32_t start,
                      std::uint8_t format, int width, int height) {
  StartDecoding(dir, AsString(file), start, format, width, height);
  Startup.TickInterval = 30000;
  Screen.tick_counter = 0;
  Ending.SectionNumber = 0;
  DecodeImage();
  Outcome out;
  out.units = Screen.tick_counter;
  out.section = Ending.SectionNumber;
  out.end_position = SlotPosition(kInputSlot);
  out.pixels = FinishDecoding(dir);
  return out;
}

std::uint8_t SomeValue(std::mt19937& random) {
  switch (random() % 6) {
    case 0: return 0;
    case 1: return 255;
    default: return static_cast<std::uint8_t>(random());
  }
}

void AddBytes(Bytes& bytes, std::size_t count, std::mt19937& random) {
  std::uint8_t value = SomeValue(random);
  for (std::size_t n = 0; n < count; ++n) {
    if (random() % 3 == 0) value = SomeValue(random);
    bytes.push_back(value);
  }
}

// A packed stream of any codes, long runs and overshoot included, that
// holds enough pixels for the image.
void AddPackedStream(Bytes& bytes, std::uint32_t pixels, std::mt19937& random) {
  std::uint32_t given = 0;
  while (given < pixels) {
    const bool literal = random() % 2 == 0;
    const bool long_run = random() % 8 == 0;
    if (literal) {
      const int count = long_run ? 1 + static_cast<int>(random() % 128) : 1 + static_cast<int>(random() % 9);
      bytes.push_back(static_cast<std::uint8_t>(count - 1));
      AddBytes(bytes, static_cast<std::size_t>(count), random);
      given += static_cast<std::uint32_t>(count);
    } else {
      const int count = long_run ? 2 + static_cast<int>(random() % 128) : 2 + static_cast<int>(random() % 8);
      bytes.push_back(static_cast<std::uint8_t>(257 - count));
      bytes.push_back(SomeValue(random));
      given += static_cast<std::uint32_t>(count);
    }
  }
}

// Sparse code lists: literals (some running past their row's end or past
// the image), skips, and the 0 that ends every list.
void AddSparseLists(Bytes& bytes, int width, int height, std::mt19937& random) {
  for (int list = 0; list < 4 * height; ++list) {
    const int codes = static_cast<int>(random() % 4);
    for (int n = 0; n < codes; ++n) {
      if (random() % 3 == 0) {
        bytes.push_back(static_cast<std::uint8_t>(128 + random() % 128));
      } else {
        const int count = random() % 20 == 0 ? 1 + static_cast<int>(random() % 127)
                                             : 1 + static_cast<int>(random() % std::min(127, width / 4 + 2));
        bytes.push_back(static_cast<std::uint8_t>(count));
        AddBytes(bytes, static_cast<std::size_t>(count), random);
      }
    }
    bytes.push_back(0);
  }
}

}  // namespace

TEST(StretchDecoding, EveryFormatDecodesAsOneByOne) {
  TempDir dir;
  InDirectory in(dir);
  std::mt19937 random(4242);
  const int widths[] = {4, 8, 12, 36, 100, 252, 508, 1020};
  for (int round = 0; round < 160; ++round) {
    const std::uint8_t format =
        std::vector<std::uint8_t>{kOpaquePlanar, kLayeredPlanar, kPackedRows, kTransparentPlanar,
                                  kSparseRuns}[static_cast<std::size_t>(round % 5)];
    const int width = round % 3 == 0 ? widths[random() % 8] : 4 * (1 + static_cast<int>(random() % 255));
    // Small enough for the units to stay below one dot.
    const int most = format == kSparseRuns ? 1500 : 6000;
    const int height = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(1, most / width)));
    const std::uint32_t size = static_cast<std::uint32_t>(width * height);
    // Junk before the data and after it: the reader must read no group of
    // the junk after that the one-by-one reading does not read.
    Bytes file;
    const std::uint32_t start = static_cast<std::uint32_t>(random() % 12);
    AddBytes(file, start, random);
    switch (format) {
      case kOpaquePlanar:
      case kTransparentPlanar:
        AddBytes(file, size, random);
        break;
      case kLayeredPlanar:
        AddBytes(file, size, random);
        AddBytes(file, (8 - size % 8) % 8, random);  // layer 2 starts at a whole group
        AddBytes(file, size, random);
        break;
      case kPackedRows:
        // Now and then only the longest repeat runs, 2 bytes for 129 pixels:
        // the fewest bytes the pixels can take, so the reader may read ahead
        // nothing that is not certain to be taken.
        if (round % 4 == 2) {
          for (std::uint32_t given = 0; given < size; given += 129) file.insert(file.end(), {128, 7});
        } else {
          AddPackedStream(file, size, random);
        }
        break;
      case kSparseRuns:
        // Likewise lists of a single 0.
        if (round % 4 == 0) {
          file.insert(file.end(), static_cast<std::size_t>(4 * height), 0);
        } else {
          AddSparseLists(file, width, height, random);
        }
        break;
    }
    AddBytes(file, random() % 3 == 0 ? 0 : random() % 2000, random);

    SCOPED_TRACE("round " + std::to_string(round) + ", format " + std::to_string(format) + ", " +
                 std::to_string(width) + " x " + std::to_string(height));
    const Outcome expected = OneByOne(file, start, width, height).Decode(format);
    ASSERT_LT(expected.units, 30000);
    const Outcome got = DecodeForReal(dir, file, start, format, width, height);
    EXPECT_TRUE(got.pixels == expected.pixels);
    EXPECT_EQ(got.end_position, expected.end_position);
    EXPECT_EQ(got.units, expected.units);
    EXPECT_EQ(got.section, expected.section);
  }
}

TEST(StretchDecoding, DataEndingInsideAnImageEndsInTheErrorReport) {
  const Bytes pixels = PatternPixels(36, 40, 3, true);
  Bytes layer2 = pixels;
  for (std::size_t n = 0; n < layer2.size(); n += 3) layer2[n] = 0;
  for (std::uint8_t format :
       {kTlbOpaquePlanar, kTlbLayeredPlanar, kTlbPackedRows, kTlbTransparentPlanar, kTlbSparseRuns}) {
    SCOPED_TRACE(int{format});
    TlbImage image = MakeTlbImage(format, pixels, 36, 40, 0, 0, &layer2);
    image.data.resize(image.data.size() - 37);  // the image is the file's last entry
    TlbSet set;
    set.images.push_back(image);
    TempDir dir;
    dir.Write("own1.tlb", BuildSingleSetTlb(set));
    const ScenarioResult report = ConvertInScenario(dir, "own1.tlb", false, [] { ScriptedStop(); });
    ASSERT_TRUE(report.stopped) << report.Dump();
    EXPECT_EQ(report.Text(1, 2, 21), "Error!  Code =     99") << report.Dump();
    EXPECT_EQ(report.Text(3, 2, 33), "Error occurred in section:      2") << report.Dump();
  }
}

// Images of several bands (the planar formats put a band of rows together in
// memory before it is written): the units are counted as the dots on the
// screen and the counter after the last one.
TEST(StretchDecoding, ImagesOfManyBandsDecodeAsOneByOne) {
  TempDir dir;
  InDirectory in(dir);
  std::mt19937 random(77);
  struct Case {
    std::uint8_t format;
    int width, height;
    std::uint32_t start, junk_after;
  };
  const Case cases[] = {
      {kOpaquePlanar, 1020, 600, 3, 0},    {kOpaquePlanar, 12, 22000, 0, 5},
      {kTransparentPlanar, 1020, 517, 8, 11}, {kTransparentPlanar, 252, 1100, 1, 0},
      {kLayeredPlanar, 1020, 301, 5, 0},   {kLayeredPlanar, 36, 7300, 2, 9},
      {kPackedRows, 1020, 400, 0, 3},     {kSparseRuns, 1020, 300, 6, 0},
  };
  for (const Case& c : cases) {
    const std::uint32_t size = static_cast<std::uint32_t>(c.width * c.height);
    Bytes file;
    AddBytes(file, c.start, random);
    if (c.format == kPackedRows) {
      AddPackedStream(file, size, random);
    } else if (c.format == kSparseRuns) {
      AddSparseLists(file, c.width, c.height, random);
    } else {
      AddBytes(file, size, random);
      if (c.format == kLayeredPlanar) {
        AddBytes(file, (8 - size % 8) % 8, random);
        AddBytes(file, size, random);
      }
    }
    AddBytes(file, c.junk_after, random);
    SCOPED_TRACE("format " + std::to_string(c.format) + ", " + std::to_string(c.width) + " x " +
                 std::to_string(c.height));
    const Outcome expected = OneByOne(file, c.start, c.width, c.height).Decode(c.format);

    StartDecoding(dir, AsString(file), c.start, c.format, c.width, c.height);
    ScreenReset();
    Startup.TickInterval = 32000;
    Ending.SectionNumber = 0;
    DecodeImage();
    std::int32_t dots = 0;
    for (const auto& row : Screen.cells) {
      for (const ScreenCell& cell : row) dots += cell.ch == '.';
    }
    EXPECT_EQ(dots * 32000 + Screen.tick_counter, expected.units);
    EXPECT_EQ(Ending.SectionNumber, expected.section);
    EXPECT_EQ(SlotPosition(kInputSlot), expected.end_position);
    EXPECT_TRUE(FinishDecoding(dir) == expected.pixels);
  }
}
