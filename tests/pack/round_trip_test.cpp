// Converting an archive and packing its pictures back: the program itself,
// run on the golden corpus, with edited, damaged and missing pictures.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "golden_corpus.h"
#include "support/pcx_reader.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The program in dir, with no input (and TMPDIR set when temporary is given).
ProgramRun Nevrath(const TempDir& dir, const std::string& arguments, const std::string& temporary = "") {
  TempDir logs;
  const std::string environment = temporary.empty() ? "" : "TMPDIR='" + temporary + "' ";
  const std::string command = "cd '" + dir.path() + "' && " + environment + "'" NEVRATH_BINARY "' " + arguments +
                              " </dev/null >'" + logs.File("out") + "' 2>'" + logs.File("err") + "'";
  ProgramRun run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = logs.Read("out");
  run.err = logs.Read("err");
  return run;
}

// A picture's pixels and palette, as the tests edit them.
struct Grid {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> palette;  // 768 bytes
  std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Grid ReadGrid(const std::string& path) {
  const PcxPicture picture = ReadPcxFile(path);
  EXPECT_TRUE(picture.ok) << path << ": " << picture.error;
  Grid grid;
  grid.width = picture.width;
  grid.height = picture.height;
  for (const auto& row : picture.rows) grid.pixels.insert(grid.pixels.end(), row.begin(), row.begin() + grid.width);
  grid.palette.assign(picture.palette.begin(), picture.palette.end());
  return grid;
}

std::string PcxBytes(const Grid& grid, int planes = 1) {
  return PlainPcxBytes(grid.width, grid.height, grid.pixels, grid.palette, planes);
}

void WritePng(const std::string& path, const Grid& grid, int colour_type) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, grid.width, grid.height, 8, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours(256);
  for (int i = 0; i < 256; ++i) colours[i] = {grid.palette[3 * i], grid.palette[3 * i + 1], grid.palette[3 * i + 2]};
  std::vector<std::uint8_t> rgb;
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, colours.data(), 256);
  } else {
    for (std::uint8_t index : grid.pixels) {
      rgb.insert(rgb.end(), {colours[index].red, colours[index].green, colours[index].blue});
    }
  }
  png_write_info(png, info);
  const int channels = colour_type == PNG_COLOR_TYPE_PALETTE ? 1 : 3;
  for (int y = 0; y < grid.height; ++y) {
    const std::uint8_t* row = channels == 1 ? grid.pixels.data() + static_cast<std::size_t>(y) * grid.width
                                            : rgb.data() + static_cast<std::size_t>(y) * grid.width * 3;
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

std::string Archive(const std::string& name) {
  for (const GoldenArchive& archive : GoldenCorpus()) {
    if (archive.name == name) return archive.bytes;
  }
  ADD_FAILURE() << "no golden archive " << name;
  return std::string();
}

// The archive and its converted pictures in a directory of their own.
struct Converted {
  TempDir dir;
  std::vector<std::string> pictures;
  explicit Converted(const std::string& name) : Converted(name, Archive(name)) {}
  Converted(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    const ProgramRun run = Nevrath(dir, name);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& file : dir.List()) {
      if (file.size() > 4 && file.substr(file.size() - 4) == ".pcx") pictures.push_back(file);
    }
  }
};

TEST(RoundTrip, PackingUneditedPicturesGivesEveryGoldenArchiveBackByteForByte) {
  TempDir dir;
  WriteGoldenCorpus(dir);
  ASSERT_EQ(Nevrath(dir, "'*'").status, 0);
  const ProgramRun run = Nevrath(dir, "--pack '*'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const GoldenArchive& archive : GoldenCorpus()) {
    EXPECT_EQ(dir.Read("packed/" + archive.name), archive.bytes) << archive.name;
    EXPECT_NE(run.out.find(archive.name + ": "), std::string::npos) << run.out;
  }
  EXPECT_EQ(run.out.find(" 1 re-encoded"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("cpi1.tlb: 190 images kept, 0 re-encoded -> packed/cpi1.tlb\n"), std::string::npos)
      << run.out;
}

// A sheet image of no rows (a negative height) is placed as nothing: packing
// the sheet gives the archive back (the packer once sized the image's pixels
// from the negative height and failed). Found by the round-trip fuzz target.
TEST(RoundTrip, AnImageOfNegativeHeightOnASheetPacksBackUnchanged) {
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbOpaquePlanar, PatternPixels(8, 4, 1), 8, 4));
  TlbImage rowless;
  rowless.height = -3;
  rowless.width_code = 2;
  rowless.format = kTlbOpaquePlanar;
  set.images.push_back(rowless);
  set.images.push_back(MakeTlbImage(kTlbPackedRows, PatternPixels(12, 5, 2), 12, 5));
  const std::vector<std::uint8_t> bytes = BuildSingleSetTlb(set);
  const std::string archive(bytes.begin(), bytes.end());
  Converted converted("com1.tlb", archive);
  const ProgramRun run = Nevrath(converted.dir, "--pack com1.tlb");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(converted.dir.Read("packed/com1.tlb"), archive);
}

// A multi-set wall archive whose second set holds no image, its palette
// entry past the end of the file, which nothing reads: it packs back
// unchanged (the rebuild once read that entry's value past the archive's
// bytes). The round-trip fuzz target's input, less its first byte.
TEST(RoundTrip, AnOffsetPastTheArchivesEndIsLeftAlone) {
  const std::string archive = ReadWholeFile(NEVRATH_SOURCE_DIR "/tests/fixtures/8x8a-set-without-images.tlb");
  ASSERT_EQ(archive.size(), 781u);
  Converted converted("8x8a.tlb", archive);
  const ProgramRun run = Nevrath(converted.dir, "--pack 8x8a.tlb");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(converted.dir.Read("packed/8x8a.tlb"), archive);
}

struct EditCase {
  const char* what;
  const char* archive;
  const char* picture;
  std::function<void(Grid&)> edit;
};

void Paint(Grid& grid, int x, int y, std::uint8_t value) { grid.At(x, y) = value; }

const std::vector<EditCase>& EditCases() {
  static const std::vector<EditCase> cases = {
      {"one pixel, format 16", "art1.tlb", "art10001.pcx", [](Grid& g) { Paint(g, 3, 4, 200); }},
      {"one pixel, format 17", "art1.tlb", "art10002.pcx", [](Grid& g) { Paint(g, 1, 1, 17); }},
      {"one pixel, format 18", "art1.tlb", "art10003.pcx", [](Grid& g) { Paint(g, 5, 2, 0); }},
      {"one pixel, format 21", "art1.tlb", "art10004.pcx", [](Grid& g) { Paint(g, 1, 1, 254); }},
      {"one pixel, format 23", "art1.tlb", "art10005.pcx", [](Grid& g) { Paint(g, 7, 3, 1); }},
      {"a whole image, format 18", "art1.tlb", "art10003.pcx",
       [](Grid& g) { std::fill(g.pixels.begin(), g.pixels.end(), 77); }},
      {"a whole image in runs, format 23", "art1.tlb", "art10005.pcx",
       [](Grid& g) {
         for (std::size_t i = 0; i < g.pixels.size(); ++i) g.pixels[i] = (i / 9) % 3 == 0 ? 255 : 40;
       }},
      {"transparent pixels painted, format 21", "art1.tlb", "art10004.pcx",
       [](Grid& g) {
         for (auto& p : g.pixels) if (p == 255) p = 9;
       }},
      {"transparent pixels cleared, format 17", "art1.tlb", "art10002.pcx",
       [](Grid& g) { for (int x = 0; x < g.width; ++x) Paint(g, x, 2, 255); }},
      {"transparent pixels cleared, format 23", "art1.tlb", "art10005.pcx",
       [](Grid& g) { for (int y = 0; y < g.height; ++y) Paint(g, 2, y, 255); }},
      {"no palette, extra entry", "artx.tlb", "artx0003.pcx", [](Grid& g) { Paint(g, 0, 0, 3); }},
      {"no palette record", "artn.tlb", "artn0005.pcx", [](Grid& g) { Paint(g, 4, 4, 3); }},
      {"sheet: an image partly hidden under the next", "alw1.tlb", "alw10001.pcx",
       [](Grid& g) {
         Paint(g, 5, 3, 11);   // the wide first image where it shows
         Paint(g, 35, 3, 12);  // the second image, over the first one's hidden columns
       }},
      {"split sheet", "wil1.tlb", "wil10001.pcx", [](Grid& g) { Paint(g, 170, 12, 5); }},
      {"wall", "8x8a.tlb", "8x8a0001.pcx", [](Grid& g) { Paint(g, 70, 62, 5); }},
      {"sprite views", "spr1.tlb", "spr10001.pcx", [](Grid& g) { Paint(g, 10, 10, 3); }},
      {"pair", "cbo1.tlb", "cbo10002.pcx", [](Grid& g) { Paint(g, 161, 85, 3); }},
      {"window", "bac1.tlb", "bac10001.pcx", [](Grid& g) { Paint(g, 25, 30, 3); }},
      {"centred", "gen1.tlb", "gen10002.pcx", [](Grid& g) { Paint(g, 120, 10, 3); }},
      {"second set of a multi-set sheet", "alwm.tlb", "alwm0002.pcx", [](Grid& g) { Paint(g, 3, 3, 3); }},
      {"second set of a multi-set file", "artm.tlb", "artm0004.pcx", [](Grid& g) { Paint(g, 1, 1, 3); }},
      {"a single image of the 190-image pair file", "cpi1.tlb", "cpi10070.pcx",
       [](Grid& g) { Paint(g, 1, 1, 3); }},
      {"a pair after the single images", "cpi1.tlb", "cpi10096.pcx", [](Grid& g) { Paint(g, 161, 85, 3); }},
  };
  return cases;
}

TEST(RoundTrip, EditedPicturesPackAndConvertBackExactlyAsEdited) {
  for (const EditCase& c : EditCases()) {
    SCOPED_TRACE(c.what);
    Converted original(c.archive);
    Grid grid = ReadGrid(original.dir.File(c.picture));
    const Grid before = grid;
    c.edit(grid);
    ASSERT_NE(grid.pixels, before.pixels);
    original.dir.Write(c.picture, PcxBytes(grid));
    const ProgramRun run = Nevrath(original.dir, std::string("--pack ") + c.archive);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find(" 0 re-encoded"), std::string::npos) << run.out;

    Converted packed(c.archive, original.dir.Read(std::string("packed/") + c.archive));
    ASSERT_EQ(packed.pictures, original.pictures);
    for (const std::string& picture : original.pictures) {
      if (picture == c.picture) {
        const Grid after = ReadGrid(packed.dir.File(picture));
        EXPECT_EQ(after.pixels, grid.pixels) << picture;
        EXPECT_EQ(after.palette, before.palette) << picture;
      } else {
        EXPECT_EQ(packed.dir.Read(picture), original.dir.Read(picture)) << picture;
      }
    }
  }
}

// Refused: one line on standard error naming the picture and the reason,
// status 1, and no new archive.
struct RefusalCase {
  const char* what;
  const char* archive;
  const char* arguments;
  std::function<void(const Converted&)> damage;
  const char* message;
};

TEST(RoundTrip, RefusalsNameThePictureAndWriteNothing) {
  const auto edit = [](const Converted& c, const std::string& picture, const std::function<void(Grid&)>& change) {
    Grid grid = ReadGrid(c.dir.File(picture));
    change(grid);
    c.dir.Write(picture, PcxBytes(grid));
  };
  const std::vector<RefusalCase> cases = {
      {"another size", "art1.tlb", "", [](const Converted& c) {
         Grid grid;
         grid.width = 10;
         grid.height = 10;
         grid.pixels.assign(100, 1);
         grid.palette.assign(768, 0);
         c.dir.Write("art10001.pcx", PcxBytes(grid));
       }, "art10001.pcx: the picture is 10 x 10, the conversion writes 12 x 9\n"},
      {"24-bit", "art1.tlb", "", [](const Converted& c) {
         Grid grid = ReadGrid(c.dir.File("art10002.pcx"));
         c.dir.Write("art10002.pcx", PcxBytes(grid, 3));
       }, "art10002.pcx: not an 8-bit palette picture (24-bit)\n"},
      {"unreadable", "art1.tlb", "", [](const Converted& c) { c.dir.Write("art10003.pcx", std::string("junk")); },
       "art10003.pcx: cannot be read: too short for a PCX header\n"},
      {"palette", "art1.tlb", "", [edit](const Converted& c) {
         edit(c, "art10004.pcx", [](Grid& g) { g.palette[3 * 5 + 1] ^= 1; });
       }, "art10004.pcx: palette entry 5 is 171 1 171 where the conversion wrote 171 0 171: its colours cannot "
          "be stored (--ignore-palette packs the indices anyway)\n"},
      {"a margin", "alw1.tlb", "", [edit](const Converted& c) {
         edit(c, "alw10001.pcx", [](Grid& g) { Paint(g, 0, 0, 1); });
       }, "alw10001.pcx: pixel (0, 0) lies on no image: margins, frames and empty cells are not stored in the "
          "archive\n"},
      {"an image shown on two pictures that disagree", "alwm.tlb", "", [edit](const Converted& c) {
         edit(c, "alwm0002.pcx", [](Grid& g) { Paint(g, 30 * 8 + 3, 3, 1); });
       }, "alwm0002.pcx: image 9 of set 1 shows differently here and on alwm0001.pcx (pixel 243, 3)\n"},
      {"over the original", "art1.tlb", "-o .", [](const Converted&) {},
       "art1.tlb: the output directory would put the new archive over the original\n"},
      {"an RGB PNG", "art1.tlb", "--format png", [](const Converted& c) {
         WritePng(c.dir.File("art10001.png"), ReadGrid(c.dir.File("art10001.pcx")), PNG_COLOR_TYPE_RGB);
       }, "art10001.png: not a palette picture (colour type RGB)\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Converted converted(c.archive);
    c.damage(converted);
    const ProgramRun run = Nevrath(converted.dir, std::string("--pack ") + c.arguments + " " + c.archive);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("nevrath: ") + c.message);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(converted.dir.Exists(std::string("packed/") + c.archive));
  }
}

TEST(RoundTrip, IgnorePalettePacksTheIndicesAndMissingPicturesKeepTheirImages) {
  Converted converted("art1.tlb");
  Grid grid = ReadGrid(converted.dir.File("art10004.pcx"));
  grid.palette[15] ^= 1;
  Paint(grid, 2, 2, 33);
  converted.dir.Write("art10004.pcx", PcxBytes(grid));
  ASSERT_EQ(std::remove(converted.dir.File("art10002.pcx").c_str()), 0);
  const ProgramRun run = Nevrath(converted.dir, "--pack --ignore-palette art1 -o out/new");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "art1.tlb: 4 images kept, 1 re-encoded, 1 picture missing (their images kept) -> "
                     "out/new/art1.tlb\n");
  Converted packed("art1.tlb", converted.dir.Read("out/new/art1.tlb"));
  EXPECT_EQ(ReadGrid(packed.dir.File("art10004.pcx")).pixels, grid.pixels);
}

TEST(RoundTrip, PalettePngPicturesPackFromAnotherDirectory) {
  Converted converted("alw1.tlb");
  TempDir edited;
  Grid grid = ReadGrid(converted.dir.File("alw10001.pcx"));
  Paint(grid, 40, 10, 250);
  WritePng(edited.File("ALW10001.PNG"), grid, PNG_COLOR_TYPE_PALETTE);
  const ProgramRun run = Nevrath(converted.dir, "--pack --format png --from '" + edited.path() + "' alw1");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "alw1.tlb: 11 images kept, 1 re-encoded -> packed/alw1.tlb\n");
  Converted packed("alw1.tlb", converted.dir.Read("packed/alw1.tlb"));
  EXPECT_EQ(ReadGrid(packed.dir.File("alw10001.pcx")).pixels, grid.pixels);
}

// The private directory of a run goes at its end, with the work files of
// every conversion and read-back check made in it, whether an archive was
// packed or refused.
TEST(RoundTrip, PackingLeavesNothingInTheTemporaryDirectory) {
  Converted converted("alw1.tlb");
  Grid grid = ReadGrid(converted.dir.File("alw10001.pcx"));
  Paint(grid, 40, 10, 250);
  converted.dir.Write("alw10001.pcx", PcxBytes(grid));
  TempDir temporary;
  for (const char* arguments : {"alw1", "alw1 -o ."}) {
    SCOPED_TRACE(arguments);
    const ProgramRun run = Nevrath(converted.dir, std::string("--pack ") + arguments, temporary.path());
    EXPECT_NE(run.status, 2) << run.err;
    EXPECT_EQ(temporary.List(), std::vector<std::string>{});
  }
}

TEST(RoundTrip, UsageErrorsEndWithStatusTwo) {
  TempDir dir;
  EXPECT_EQ(Nevrath(dir, "--pack").status, 2);
  EXPECT_EQ(Nevrath(dir, "--pack --format gif x").status, 2);
  const ProgramRun none = Nevrath(dir, "--pack nothing");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "nevrath: nothing: no archive matches\n");
}

}  // namespace
