// Converting an archive and packing its pictures back: the program itself,
// run on the golden corpus, with edited, damaged and missing pictures.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "golden_corpus.h"
#include "support/pcx_reader.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"
#include "support/tlb_builder.h"

namespace {

// What one run of the program left behind. status stays -1 unless the command exits normally, so a
// run that never got that far cannot pass for the 0, 1 or 2 the tests look for.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The program in dir, with no input (and TMPDIR set when temporary is given).
ProgramRun Nevrath(const TempDir& dir, const std::string& arguments, const std::string& temporary = "") {
  // The output files get a directory of their own. Inside dir they would show up in dir.List() and
  // could match the '*' that some tests pass.
  TempDir logs;
  const std::string environment = temporary.empty() ? "" : "TMPDIR='" + temporary + "' ";
  // arguments is pasted in unquoted, so the shell splits it into words. A caller that wants the
  // program itself to expand a pattern must quote it, as "'*'" does. The paths stand in single
  // quotes and so must not contain one.
  const std::string command = "cd '" + dir.path() + "' && " + environment + "'" NEVRATH_BINARY "' " + arguments +
                              " </dev/null >'" + logs.File("out") + "' 2>'" + logs.File("err") + "'";
  ProgramRun run;
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only after
  // WIFEXITED says the shell exited normally; an end by a signal is kept as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = logs.Read("out");
  run.err = logs.Read("err");
  return run;
}

// A picture's pixels and palette, as the tests edit them.
struct Grid {
  int width = 0;
  int height = 0;
  // One palette index a pixel, row after row with no padding, so pixel (x, y) is at y * width + x.
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> palette;  // 768 bytes
  // x and y must lie inside the picture, as nothing checks them here. The reference lets Paint
  // write through it. The cast makes the product a std::size_t before it can overflow an int.
  std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. After a failed
// read the test is already marked as failed and goes on with whatever the reader returned.
Grid ReadGrid(const std::string& path) {
  const PcxPicture picture = ReadPcxFile(path);
  EXPECT_TRUE(picture.ok) << path << ": " << picture.error;
  Grid grid;
  grid.width = picture.width;
  grid.height = picture.height;
  grid.pixels = picture.Indices();
  grid.palette.assign(picture.palette.begin(), picture.palette.end());
  return grid;
}

// The way back from ReadGrid: the indices and the palette are both written out, so an edit to
// either one reaches the program.
std::string PcxBytes(const Grid& grid, int planes = 1) {
  return PlainPcxBytes(grid.width, grid.height, grid.pixels, grid.palette, planes);
}

// Every pixel's colour, 4 bytes a pixel: alpha 0 where it shows entry 255
// and that entry is the transparent pixel, as a PNG shows it.
std::vector<std::uint8_t> Colours(const Grid& grid, bool transparent) {
  std::vector<std::uint8_t> rgba;
  for (std::uint8_t index : grid.pixels) {
    // Entry i takes bytes 3 * i to 3 * i + 2, so index 255 ends exactly at byte 768, the end of
    // the palette. A transparent pixel keeps its entry's colour and differs only in the alpha
    // byte.
    rgba.insert(rgba.end(), grid.palette.begin() + 3 * index, grid.palette.begin() + 3 * index + 3);
    rgba.push_back(transparent && index == 255 ? 0 : 255);
  }
  return rgba;
}

// A PNG of the grid's indices and palette, or (channels 3 or 4) of its colours.
std::string PngOf(const Grid& grid, int channels = 1, bool transparent = false) {
  PngFixture png;
  png.width = grid.width;
  png.height = grid.height;
  // With one channel the fixture keeps its default colour type and the indices go in untouched, so
  // transparent has no effect on this branch.
  if (channels == 1) {
    png.palette = grid.palette;
    png.rows = grid.pixels;
  } else {
    png.colour_type = channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    const std::vector<std::uint8_t> rgba = Colours(grid, transparent);
    // Colours gives 4 bytes a pixel and the first channels of them are copied: with 3 the alpha
    // byte is dropped, with 4 it goes along.
    for (std::size_t at = 0; at < rgba.size(); at += 4) png.rows.insert(png.rows.end(), &rgba[at], &rgba[at] + channels);
  }
  return PngFixtureBytes(png);
}

// The grid as a 24-bit PCX of its colours.
std::string Pcx24Of(const Grid& grid) {
  std::vector<std::uint8_t> rgb;
  // The alpha value asked for here does not matter, since the loop below copies 3 bytes of each 4.
  const std::vector<std::uint8_t> rgba = Colours(grid, false);
  for (std::size_t at = 0; at < rgba.size(); at += 4) rgb.insert(rgb.end(), &rgba[at], &rgba[at] + 3);
  return ColourPcxBytes(grid.width, grid.height, rgb, 3);
}

// A palette PNG as an editor that rebuilds the palette writes it: only the
// colours the picture uses, each once, in another order, the transparent
// one (if any) first and marked in tRNS.
std::string RebuiltPalettePng(const Grid& grid, bool transparent) {
  PngFixture png;
  png.width = grid.width;
  png.height = grid.height;
  // Keyed by colour and not by old index, so old entries of equal colour fall together. If entries
  // 0 and 41 are both black, their pixels end up with the same new index and the picture no longer
  // tells which one was painted.
  std::map<std::uint32_t, std::uint8_t> entry_of;  // colour (or transparent) -> new entry
  std::vector<std::uint32_t> colours;
  // An opaque colour fills bits 0 to 23. The transparent pixel gets bit 24 instead, so it cannot
  // be confused with any colour, not even with an opaque pixel of the same colour as entry 255.
  const auto key = [&](std::uint8_t index) {
    if (transparent && index == 255) return std::uint32_t{1} << 24;
    return static_cast<std::uint32_t>(grid.palette[3 * index]) << 16 | grid.palette[3 * index + 1] << 8 |
           grid.palette[3 * index + 2];
  };
  // Going down from 255 is what puts the new palette in another order. With pixels 0, 5 and 41 in
  // use, 0 and 41 both black and 5 another colour, it collects black at 41, then the colour of 5,
  // and skips 0; black becomes entry 0 and the other colour entry 1.
  for (int index = 255; index >= 0; --index) {
    if (std::find(grid.pixels.begin(), grid.pixels.end(), index) == grid.pixels.end()) continue;
    if (entry_of.count(key(static_cast<std::uint8_t>(index))) == 0) {
      // A placeholder that marks the colour as seen. The real number can be given only once the
      // order of colours is settled, in the loop after the partition.
      entry_of[key(static_cast<std::uint8_t>(index))] = 0;
      colours.push_back(key(static_cast<std::uint8_t>(index)));
    }
  }
  std::stable_partition(colours.begin(), colours.end(), [](std::uint32_t c) { return c >> 24 != 0; });
  // The casts keep the low 8 bits, so the transparent key, 1 << 24, gives 256, 0, 0 before the
  // cast and is stored as 0 0 0. Its palette colour is therefore not that of entry 255.
  for (std::size_t i = 0; i < colours.size(); ++i) {
    entry_of[colours[i]] = static_cast<std::uint8_t>(i);
    png.palette.insert(png.palette.end(), {static_cast<std::uint8_t>(colours[i] >> 16),
                                           static_cast<std::uint8_t>(colours[i] >> 8), static_cast<std::uint8_t>(colours[i])});
  }
  // tRNS holds alpha values from entry 0 upwards, and entries past its end count as opaque. One
  // zero byte is enough because the transparent colour, when there is one, stands first.
  if (!colours.empty() && colours[0] >> 24 != 0) png.alpha = {0};
  // The lookup finds an entry for each pixel, because the loop above visited every index that
  // occurs in the picture.
  for (std::uint8_t index : grid.pixels) png.rows.push_back(entry_of[key(index)]);
  return PngFixtureBytes(png);
}

// Whether the conversion's PNG marks entry 255 transparent.
bool PngHasTransparency(const std::string& path) {
  png_image image{};
  // libpng's simplified reader refuses an image structure whose version is not set, so this has to
  // come before the read.
  image.version = PNG_IMAGE_VERSION;
  const bool read = png_image_begin_read_from_file(&image, path.c_str()) != 0;
  // The format flags are known once the header has been read, and the alpha flag covers a tRNS
  // chunk as well as a real alpha channel. No pixels need decoding. A file that cannot be read
  // counts as having no transparency.
  const bool alpha = read && (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // The read is begun but never finished, so the reader's state has to be released by hand.
  png_image_free(&image);
  return alpha;
}

std::string Archive(const std::string& name) {
  for (const GoldenArchive& archive : GoldenCorpus()) {
    if (archive.name == name) return archive.bytes;
  }
  // The lookup returns a value and so cannot use an ASSERT. The misspelt name is recorded as a
  // failure and the caller carries on.
  ADD_FAILURE() << "no golden archive " << name;
  return std::string();
}

// The archive and its converted pictures in a directory of their own.
struct Converted {
  TempDir dir;
  // The names of the .pcx files, in the order dir.List() gives them. Two conversions can be
  // compared by this list before their files are compared.
  std::vector<std::string> pictures;
  explicit Converted(const std::string& name) : Converted(name, Archive(name)) {}
  // Takes the archive's bytes as well as its name, so a packed archive can be converted again.
  // That is how the tests see what packing really stored.
  Converted(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    const ProgramRun run = Nevrath(dir, name);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& file : dir.List()) {
      // The directory also holds the archive, hence the filter. The length is tested first because
      // size() - 4 would wrap around for a shorter name and make substr throw.
      if (file.size() > 4 && file.substr(file.size() - 4) == ".pcx") pictures.push_back(file);
    }
  }
};

// Converts the whole corpus in one run and packs it in another, in the same directory, so the
// second run finds both the original archives and the pictures the first one wrote.
TEST(RoundTrip, PackingUneditedPicturesGivesEveryGoldenArchiveBackByteForByte) {
  TempDir dir;
  WriteGoldenCorpus(dir);
  ASSERT_EQ(Nevrath(dir, "'*'").status, 0);
  const ProgramRun run = Nevrath(dir, "--pack '*'");
  EXPECT_EQ(run.status, 0) << run.err;
  // Status 0 alone would let a warning through; unedited pictures must not cause a single message.
  EXPECT_EQ(run.err, "");
  for (const GoldenArchive& archive : GoldenCorpus()) {
    EXPECT_EQ(dir.Read("packed/" + archive.name), archive.bytes) << archive.name;
    // The report has to name the archive too, so one that was passed over in silence is noticed
    // even in a long run.
    EXPECT_NE(run.out.find(archive.name + ": "), std::string::npos) << run.out;
  }
  EXPECT_EQ(run.out.find(" 1 re-encoded"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("cpi1.tlb: 190 images kept, 0 re-encoded -> packed/cpi1.tlb\n"), std::string::npos)
      << run.out;
}

// Saved by their colours as editors save them (24-bit PCX, RGBA PNG with
// the transparent pixels at alpha 0, a palette rebuilt from the colours
// used, merged, reordered and trimmed, with tRNS on its first entry), the
// unedited pictures of every golden archive still give it back byte for byte.
TEST(RoundTrip, PicturesSavedByTheirColoursPackEveryGoldenArchiveBackByteForByte) {
  struct Form {
    const char* what;
    // Serves twice: as the value of --format when packing, and to choose whether the .pcx or the
    // .png name is written.
    const char* format;
    std::function<std::string(const Grid&, bool)> save;
  };
  const std::vector<Form> forms = {
      {"24-bit PCX", "pcx", [](const Grid& grid, bool) { return Pcx24Of(grid); }},
      {"RGBA PNG", "png", [](const Grid& grid, bool transparent) { return PngOf(grid, 4, transparent); }},
      {"rebuilt palette PNG", "png", RebuiltPalettePng},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    TempDir dir;
    WriteGoldenCorpus(dir);
    ASSERT_EQ(Nevrath(dir, "'*'").status, 0);
    // A second conversion, into png/, made just to learn which pictures have a transparent entry.
    // The packing run reads the pictures in dir itself, not these.
    ASSERT_EQ(Nevrath(dir, "-o png --format png '*'").status, 0);
    for (const std::string& file : dir.List()) {
      if (file.size() < 4 || file.substr(file.size() - 4) != ".pcx") continue;
      const std::string png = file.substr(0, file.size() - 4) + ".png";
      const std::string saved = std::string(form.format) == "pcx" ? file : png;
      // The indices and palette always come from the PCX, but a PCX palette has no alpha, so the
      // transparency is asked of the PNG from png/. For the PNG forms this creates a new file
      // beside the PCX; for the PCX form it replaces the converted one.
      dir.Write(saved, form.save(ReadGrid(dir.File(file)), PngHasTransparency(dir.File("png/" + png))));
    }
    const ProgramRun run = Nevrath(dir, std::string("--pack --format ") + form.format + " '*'");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const GoldenArchive& archive : GoldenCorpus()) {
      EXPECT_EQ(dir.Read("packed/" + archive.name), archive.bytes) << archive.name;
    }
  }
}

// A sheet image of no rows (a negative height) is placed as nothing: packing
// the sheet gives the archive back (the packer once sized the image's pixels
// from the negative height and failed). Found by the round-trip fuzz target.
TEST(RoundTrip, AnImageOfNegativeHeightOnASheetPacksBackUnchanged) {
  TlbSet set;
  set.images.push_back(MakeTlbImage(kTlbOpaquePlanar, PatternPixels(8, 4, 1), 8, 4));
  TlbImage rowless;
  // The rowless image stands between two ordinary ones, so the image after it must also keep its
  // place and its data for the bytes to match.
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
  // Checked before anything runs, so that a changed or damaged fixture fails here and not as a
  // puzzling difference after packing.
  ASSERT_EQ(archive.size(), 781u);
  Converted converted("8x8a.tlb", archive);
  const ProgramRun run = Nevrath(converted.dir, "--pack 8x8a.tlb");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(converted.dir.Read("packed/8x8a.tlb"), archive);
}

// One edit to one picture. picture must be a name the conversion of archive writes, and edit must
// change at least one index, which the test asserts.
struct EditCase {
  const char* what;
  const char* archive;
  const char* picture;
  std::function<void(Grid&)> edit;
};

// Writes the index and leaves the palette alone, so the colour shown is whatever that entry
// already holds.
void Paint(Grid& grid, int x, int y, std::uint8_t value) { grid.At(x, y) = value; }

// Built on the first call and shared afterwards. The cases spread the edits over storage formats,
// picture layouts and multi-set archives; a new case needs coordinates inside its picture and a
// value that differs from the pixel there.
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
         // Stretches of 9 pixels in a cycle of three: pixels 0 to 8 are 255, 9 to 26 are 40, 27 to
         // 35 are 255 again. The count ignores row ends, so where a run starts shifts from row to
         // row unless the width fits the cycle.
         for (std::size_t i = 0; i < g.pixels.size(); ++i) g.pixels[i] = (i / 9) % 3 == 0 ? 255 : 40;
       }},
      {"transparent pixels painted, format 21", "art1.tlb", "art10004.pcx",
       [](Grid& g) {
         // Leaves no pixel at 255, so an image that had transparent pixels must be stored as fully
         // covered.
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
    // Kept for two checks: that the edit did something, and that the palette comes back as it was
    // before.
    const Grid before = grid;
    c.edit(grid);
    // Painting a pixel with the value it already has would leave nothing to re-encode, and the
    // case would prove nothing.
    ASSERT_NE(grid.pixels, before.pixels);
    original.dir.Write(c.picture, PcxBytes(grid));
    const ProgramRun run = Nevrath(original.dir, std::string("--pack ") + c.archive);
    ASSERT_EQ(run.status, 0) << run.err;
    // The leading space matters: without it a count such as 10 would match as well.
    EXPECT_EQ(run.out.find(" 0 re-encoded"), std::string::npos) << run.out;

    // Packing is judged by converting the new archive afresh, under the same name so that the
    // picture names agree.
    Converted packed(c.archive, original.dir.Read(std::string("packed/") + c.archive));
    ASSERT_EQ(packed.pictures, original.pictures);
    for (const std::string& picture : original.pictures) {
      // The edited picture in original.dir was written by the test, so its file bytes need not
      // match the program's and the decoded pixels and palette are compared. The others are still
      // the program's own output and must match to the byte, which shows the edit touched nothing
      // else.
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

// A palette picture that keeps the archive's palette, whole or cut short
// after the last entry it uses, gives the index painted where a colour was
// painted: black as entry 41, though entries 0, 41 and 72 all hold black.
// Where the colour is the conversion's, the conversion's index stays, as
// editors that rewrite equal colours with one entry (GIMP about a stroke,
// an editor that merges them) leave them.
TEST(RoundTrip, AKeptPaletteGivesTheIndicesPaintedWhereTheColourChanged) {
  const std::string archive = RepeatedBlacksArchive();
  for (const bool cut_short : {false, true}) {
    SCOPED_TRACE(cut_short ? "the palette cut after entry 72, as PNG" : "the whole palette, as PCX");
    Converted converted("artb.tlb", archive);
    const Grid grid = ReadGrid(converted.dir.File("artb0001.pcx"));
    Grid painted = grid;
    // Plays the editor that merges equal colours: pixels at 41 or 72 move to entry 0, which looks
    // the same.
    for (std::uint8_t& index : painted.pixels) index = index == 41 || index == 72 ? 0 : index;
    // Makes sure the pixel painted next was not black, so that its colour really changes and the
    // painted index should count.
    ASSERT_EQ(grid.pixels[3], 5);
    // Has to follow the merging loop, which would otherwise turn this 41 into 0 as well.
    Paint(painted, 3, 0, 41);
    if (cut_short) {
      PngFixture png;
      png.width = grid.width;
      png.height = grid.height;
      // 73 entries of 3 bytes, 219 bytes in all, which keeps entries 0 to 72 and so all three
      // blacks.
      png.palette.assign(grid.palette.begin(), grid.palette.begin() + 73 * 3);
      png.rows = painted.pixels;
      converted.dir.Write("artb0001.png", PngFixtureBytes(png));
    } else {
      converted.dir.Write("artb0001.pcx", PcxBytes(painted));
    }
    const ProgramRun run = Nevrath(converted.dir, std::string("--pack ") + (cut_short ? "--format png " : "") + "artb.tlb");
    ASSERT_EQ(run.status, 0) << run.err;
    Converted packed("artb.tlb", converted.dir.Read("packed/artb.tlb"));
    // Starts from the conversion's grid and not from painted: the blacks that were merged into 0
    // must come back as 41 and 72, and the one painted pixel as 41.
    Grid expected = grid;
    Paint(expected, 3, 0, 41);
    EXPECT_EQ(ReadGrid(packed.dir.File("artb0001.pcx")).pixels, expected.pixels);
  }
}

// Refused: one line on standard error naming the picture and the reason,
// with what the editor did and how to get past it, status 1, and no new
// archive.
struct RefusalCase {
  const char* what;
  const char* archive;
  // Placed between --pack and the archive name; may be empty.
  const char* arguments;
  // Works on the files in the directory and not on the Converted object, which is why a const
  // reference is enough.
  std::function<void(const Converted&)> damage;
  // The whole of standard error after the "nevrath: " prefix, compared for equality, so any change
  // to the wording has to be made here too.
  const char* message;
};

TEST(RoundTrip, RefusalsNameThePictureAndWriteNothing) {
  const auto edit = [](const Converted& c, const std::string& picture, const std::function<void(Grid&)>& change) {
    Grid grid = ReadGrid(c.dir.File(picture));
    change(grid);
    c.dir.Write(picture, PcxBytes(grid));
  };
  // The picture as an RGBA PNG, one pixel set to a colour.
  const auto rgba_png = [](const Converted& c, const std::string& picture, int x, int y,
                           std::array<std::uint8_t, 4> colour) {
    const Grid grid = ReadGrid(c.dir.File(picture));
    PngFixture png;
    png.width = grid.width;
    png.height = grid.height;
    png.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    // Starts fully opaque, so the single pixel set next is the one thing that can be refused.
    png.rows = Colours(grid, false);
    // At 4 bytes a pixel, pixel (1, 1) of the 12 pixel wide art10001 begins at byte 4 * (1 * 12 +
    // 1) = 52.
    std::copy(colour.begin(), colour.end(), png.rows.begin() + 4 * (y * grid.width + x));
    c.dir.Write(picture.substr(0, picture.size() - 4) + ".png", PngFixtureBytes(png));
  };
  const auto black_at = [](Grid& g, int x, int y, std::uint8_t black) {
    // The three bytes add up to 0 only for black. If the pixel were black already, its colour
    // would not change, the conversion's index would stand and there would be nothing to refuse.
    EXPECT_NE(g.palette[3 * g.At(x, y)] + g.palette[3 * g.At(x, y) + 1] + g.palette[3 * g.At(x, y) + 2], 0);
    Paint(g, x, y, black);
  };
  const std::vector<RefusalCase> cases = {
      {"another size", "art1.tlb", "", [](const Converted& c) {
         Grid grid;
         grid.width = 10;
         grid.height = 10;
         grid.pixels.assign(100, 1);
         grid.palette.assign(768, 0);
         c.dir.Write("art10001.pcx", PcxBytes(grid));
       }, "art10001.pcx: the picture is 10 x 10, the conversion writes 12 x 9: give it back that size (it was cropped "
          "or scaled)\n"},
      {"unreadable", "art1.tlb", "", [](const Converted& c) { c.dir.Write("art10003.pcx", std::string("junk")); },
       "art10003.pcx: cannot be read: too short for a PCX header\n"},
      {"a palette entry changed on purpose", "art1.tlb", "", [edit](const Converted& c) {
         edit(c, "art10004.pcx", [](Grid& g) {
           // Byte 16 is the green of entry 5; flipping its lowest bit turns 171 0 171 into the 171
           // 1 171 of the message. The pixel at (0, 0) is then painted with that entry so the
           // message has a known position.
           g.palette[3 * 5 + 1] ^= 1;
           Paint(g, 0, 0, 5);
         });
       }, "art10004.pcx: pixel (0, 0) is 171 1 171, which the archive's palette does not hold: paint with a colour of "
          "the palette, or, if the picture's palette was changed on purpose, pack its indices as they stand with "
          "--ignore-palette\n"},
      {"a colour no entry holds", "art1.tlb", "--format png", [rgba_png](const Converted& c) {
         rgba_png(c, "art10001.pcx", 1, 1, {255, 0, 1, 255});
       }, "art10001.png: pixel (1, 1) is 255 0 1, which the archive's palette does not hold: paint with a colour of "
          "the palette\n"},
      {"a repeated colour painted in colours", "art1.tlb", "", [black_at](const Converted& c) {
         Grid grid = ReadGrid(c.dir.File("art10002.pcx"));
         black_at(grid, 2, 3, 0);
         // Saving in 24 bits drops the index 0 that was painted, leaving a black that three
         // entries could stand for.
         c.dir.Write("art10002.pcx", Pcx24Of(grid));
       }, "art10002.pcx: pixel (2, 3) is 0 0 0, which entries 0, 41 and 72 all hold: save as an indexed picture that "
          "keeps the palette (GIMP: Image > Mode > Indexed, use the palette of the picture)\n"},
      {"a repeated colour painted by its index, the palette rebuilt", "art1.tlb", "--format png",
       [black_at](const Converted& c) {
         Grid grid = ReadGrid(c.dir.File("art10002.pcx"));
         black_at(grid, 2, 3, 41);
         c.dir.Write("art10002.png", RebuiltPalettePng(grid, true));
       }, "art10002.png: pixel (2, 3) is 0 0 0, which entries 0, 41 and 72 all hold: save as an indexed picture that "
          "keeps the palette (GIMP: Image > Mode > Indexed, use the palette of the picture)\n"},
      {"a repeated colour painted by its index, an entry changed on purpose", "art1.tlb", "",
       [edit, black_at](const Converted& c) {
         edit(c, "art10002.pcx", [black_at](Grid& g) {
           // Byte 600 is the red of entry 200. The painted pixel does not use that entry, but the
           // palette is no longer the archive's, so the painted 41 is not taken at its word.
           g.palette[3 * 200] ^= 1;
           black_at(g, 2, 3, 41);
         });
       }, "art10002.pcx: pixel (2, 3) is 0 0 0, which entries 0, 41 and 72 all hold: save as an indexed picture that "
          "keeps the palette (GIMP: Image > Mode > Indexed, use the palette of the picture), or, if the picture's "
          "palette was changed on purpose, pack its indices as they stand with --ignore-palette\n"},
      {"half transparent", "art1.tlb", "--format png", [rgba_png](const Converted& c) {
         rgba_png(c, "art10002.pcx", 3, 2, {0, 171, 0, 128});
       }, "art10002.png: pixel (3, 2) is 0 171 0 at alpha 128, half transparent, which the archive cannot store (the "
          "editor blended it, as a soft brush or smoothing does): paint it fully opaque or erase it fully\n"},
      {"transparent in an opaque format", "art1.tlb", "--format png", [rgba_png](const Converted& c) {
         rgba_png(c, "art10001.pcx", 4, 4, {0, 0, 0, 0});
       }, "art10001.png: pixel (4, 4) is transparent, but the image there is stored in format 16, which has no "
          "transparent pixels: paint it with a colour of the palette\n"},
      {"--ignore-palette on colours", "art1.tlb", "--format png --ignore-palette", [](const Converted& c) {
         c.dir.Write("art10001.png", PngOf(ReadGrid(c.dir.File("art10001.pcx")), 3));
       }, "art10001.png: it is an RGB PNG, which holds colours and no palette indices: pack it without "
          "--ignore-palette\n"},
      {"--ignore-palette on a rebuilt palette", "art1.tlb", "--format png --ignore-palette", [](const Converted& c) {
         c.dir.Write("art10001.png", RebuiltPalettePng(ReadGrid(c.dir.File("art10001.pcx")), false));
       }, "art10001.png: pixel (0, 0) shows the colour the conversion wrote there through palette entry 34, where the "
          "archive has entry 31: the editor reordered the picture's palette, so its indices are not the archive's; "
          "pack it without --ignore-palette\n"},
      {"a margin", "alw1.tlb", "", [edit](const Converted& c) {
         edit(c, "alw10001.pcx", [](Grid& g) { Paint(g, 0, 0, 1); });
       }, "alw10001.pcx: pixel (0, 0) lies on no image: margins, frames and empty cells are not stored in the archive; "
          "leave them as the conversion wrote them\n"},
      {"an image shown on two pictures that disagree", "alwm.tlb", "", [edit](const Converted& c) {
         // x is 30 * 8 + 3 = 243, the position the message gives. Only this picture is painted, so
         // alwm0001.pcx still shows the image as it was.
         edit(c, "alwm0002.pcx", [](Grid& g) { Paint(g, 30 * 8 + 3, 3, 1); });
       }, "alwm0002.pcx: image 9 of set 1 shows differently here and on alwm0001.pcx (pixel 243, 3): paint it alike "
          "on both pictures\n"},
      {"over the original", "art1.tlb", "-o .", [](const Converted&) {},
       "art1.tlb: the output directory would put the new archive over the original\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Converted anew for each case, so the damage of one cannot reach the next.
    Converted converted(c.archive);
    c.damage(converted);
    const ProgramRun run = Nevrath(converted.dir, std::string("--pack ") + c.arguments + " " + c.archive);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("nevrath: ") + c.message);
    EXPECT_EQ(run.out, "");
    // A refusal must come before anything is written, so not even a partial archive may be left in
    // the default output directory.
    EXPECT_FALSE(converted.dir.Exists(std::string("packed/") + c.archive));
  }
}

TEST(RoundTrip, IgnorePalettePacksTheIndicesAndMissingPicturesKeepTheirImages) {
  Converted converted("art1.tlb");
  Grid grid = ReadGrid(converted.dir.File("art10004.pcx"));
  // Byte 15 is the red of entry 5. Without --ignore-palette a changed entry can lead to a refusal,
  // as the cases above show; here the indices are to be packed as they stand.
  grid.palette[15] ^= 1;
  Paint(grid, 2, 2, 33);
  converted.dir.Write("art10004.pcx", PcxBytes(grid));
  ASSERT_EQ(std::remove(converted.dir.File("art10002.pcx").c_str()), 0);
  const ProgramRun run = Nevrath(converted.dir, "--pack --ignore-palette art1 -o out/new");
  EXPECT_EQ(run.status, 0) << run.err;
  // The five images add up as 4 + 1: the image of the deleted picture counts among those kept, and
  // the missing picture is reported besides.
  EXPECT_EQ(run.out, "art1.tlb: 4 images kept, 1 re-encoded, 1 picture missing (their images kept) -> "
                     "out/new/art1.tlb\n");
  Converted packed("art1.tlb", converted.dir.Read("out/new/art1.tlb"));
  // Just the indices are compared, since the picture's palette was altered on purpose.
  EXPECT_EQ(ReadGrid(packed.dir.File("art10004.pcx")).pixels, grid.pixels);
}

TEST(RoundTrip, PalettePngPicturesPackFromAnotherDirectory) {
  Converted converted("alw1.tlb");
  TempDir edited;
  Grid grid = ReadGrid(converted.dir.File("alw10001.pcx"));
  Paint(grid, 40, 10, 250);
  // Written in capitals, while the conversion uses small letters, so the picture must be found
  // whatever the case of its name.
  edited.Write("ALW10001.PNG", PngOf(grid));
  const ProgramRun run = Nevrath(converted.dir, "--pack --format png --from '" + edited.path() + "' alw1");
  EXPECT_EQ(run.status, 0) << run.err;
  // The pictures beside the archive are unedited, so the one re-encoded image can only have come
  // from the --from directory.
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
  // The first run packs the archive; the second is refused because -o . would overwrite the
  // original. The clean-up has to happen on both ways out.
  for (const char* arguments : {"alw1", "alw1 -o ."}) {
    SCOPED_TRACE(arguments);
    const ProgramRun run = Nevrath(converted.dir, std::string("--pack ") + arguments, temporary.path());
    // Status 2 means the command line was rejected, and then neither packing nor refusing would
    // have been tried.
    EXPECT_NE(run.status, 2) << run.err;
    EXPECT_EQ(temporary.List(), std::vector<std::string>{});
  }
}

TEST(RoundTrip, UsageErrorsEndWithStatusTwo) {
  TempDir dir;
  EXPECT_EQ(Nevrath(dir, "--pack").status, 2);
  EXPECT_EQ(Nevrath(dir, "--pack --format gif x").status, 2);
  // A well-formed command that finds no archive is a failure of the run and not of usage, hence 1
  // and a message naming the pattern.
  const ProgramRun none = Nevrath(dir, "--pack nothing");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "nevrath: nothing: no archive matches\n");
}

}  // namespace
