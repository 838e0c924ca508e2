// The round trip through the editors people use, from Debian's packages:
// each opens and saves every picture of the golden corpus (and in the edit
// cases paints a few pixels with a colour of the palette), in PCX and in
// PNG; the pictures then pack, unedited archives byte for byte and edited
// ones exactly as painted. GIMP's cases are in gimp/. Then the rows for
// transparency, repeated colours and --ignore-palette, made with the same
// editors.
#include <gtest/gtest.h>

#include <cstdio>

#include "editor_table.h"
#include "golden_corpus.h"
#include "support/outside_readers.h"
#include "support/pcx_reader.h"

namespace {

std::string Hex(std::uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", value);
  return text;
}

std::string Rgb(const PaintedPixel& p) {
  return "rgb(" + std::to_string(p.colour[0]) + "," + std::to_string(p.colour[1]) + "," + std::to_string(p.colour[2]) + ")";
}

std::vector<PaintedPixel> On(const std::vector<PaintedPixel>& paint, const std::string& picture) {
  std::vector<PaintedPixel> on;
  for (const PaintedPixel& p : paint) {
    if (p.picture == picture) on.push_back(p);
  }
  return on;
}

// ImageMagick (prefix "") or GraphicsMagick ("gm "): mogrify saves every
// picture again, convert paints with -draw.
EditorStep Magick(const std::string& prefix) {
  return [prefix](const TempDir& dir, const std::vector<std::string>& pictures, const std::vector<PaintedPixel>& paint) {
    std::string script = prefix + "mogrify";
    for (const std::string& picture : pictures) script += " " + Quoted(picture);
    script += "\n";
    for (const std::string& picture : pictures) {
      const std::vector<PaintedPixel> here = On(paint, picture);
      if (here.empty()) continue;
      script += prefix + "convert " + Quoted(picture);
      for (const PaintedPixel& p : here) {
        script += " -fill '" + Rgb(p) + "' -draw 'point " + std::to_string(p.x) + "," + std::to_string(p.y) + "'";
      }
      script += " " + Quoted(picture) + "\n";
    }
    return Shell(dir, script);
  };
}

// netpbm: the picture to a PPM (and its alpha to a PGM), ppmdraw paints,
// and back.
std::string NetpbmSave(const TempDir& dir, const std::vector<std::string>& pictures,
                       const std::vector<PaintedPixel>& paint) {
  std::string script = "set -e\n";
  for (const std::string& picture : pictures) {
    const bool png = picture.substr(picture.size() - 4) == ".png";
    script += png ? "pngtopnm " + Quoted(picture) + " > rgb.ppm\npngtopnm -alpha " + Quoted(picture) + " > alpha.pgm\n"
                  : "pcxtoppm " + Quoted(picture) + " > rgb.ppm\n";
    const std::vector<PaintedPixel> here = On(paint, picture);
    if (!here.empty()) {
      // A painted pixel is opaque: the alpha mask is painted white there.
      std::string draw;
      std::string opaque = "setcolor white; ";
      for (const PaintedPixel& p : here) {
        const std::string box = "filledrectangle " + std::to_string(p.x) + " " + std::to_string(p.y) + " 1 1; ";
        draw += "setcolor rgb:" + Hex(p.colour[0]) + "/" + Hex(p.colour[1]) + "/" + Hex(p.colour[2]) + "; " + box;
        opaque += box;
      }
      script += "ppmdraw -script=" + Quoted(draw) + " rgb.ppm > painted.ppm\nmv painted.ppm rgb.ppm\n";
      if (png) script += "ppmdraw -script=" + Quoted(opaque) + " alpha.pgm | ppmtopgm > painted.pgm\nmv painted.pgm alpha.pgm\n";
    }
    script += png ? "pnmtopng -alpha=alpha.pgm rgb.ppm > " + Quoted(picture) + "\n"
                  : "ppmtopcx rgb.ppm > " + Quoted(picture) + "\n";
  }
  return Shell(dir, script);
}

// An optimiser of PNG files after Pillow has painted the edited ones.
EditorStep Optimiser(const std::string& command) {
  return [command](const TempDir& dir, const std::vector<std::string>& pictures, const std::vector<PaintedPixel>& paint) {
    std::vector<std::string> painted;
    for (const std::string& picture : pictures) {
      if (!On(paint, picture).empty()) painted.push_back(picture);
    }
    if (!painted.empty()) {
      const std::string said = PillowSave(dir, painted, paint);
      if (!said.empty()) return said;
    }
    std::string script;
    for (const std::string& picture : pictures) script += command + " " + Quoted(picture) + "\n";
    return Shell(dir, script);
  };
}

const std::string kPython = kDebianPython;

std::vector<EditorCase> Cases() {
  std::vector<EditorCase> cases;
  for (const char* format : {"pcx", "png"}) {
    for (const bool edit : {false, true}) {
      cases.push_back({"ImageMagick", format, edit, Magick(""), {"/usr/bin/mogrify", "/usr/bin/convert"}});
      cases.push_back({"GraphicsMagick", format, edit, Magick("gm "), {"/usr/bin/gm"}});
      cases.push_back({"netpbm", format, edit, NetpbmSave,
                       {"/usr/bin/pcxtoppm", "/usr/bin/ppmtopcx", "/usr/bin/pngtopnm", "/usr/bin/pnmtopng",
                        "/usr/bin/ppmdraw", "/usr/bin/ppmtopgm"}});
      cases.push_back({"Pillow", format, edit, PillowSave, {kPython}});
    }
  }
  // The optimisers read and write PNG only.
  for (const bool edit : {false, true}) {
    cases.push_back({"optipng", "png", edit, Optimiser("optipng -quiet"), {"/usr/bin/optipng", kPython}});
    cases.push_back({"pngcrush", "png", edit, Optimiser("pngcrush -q -ow"), {"/usr/bin/pngcrush", kPython}});
  }
  return cases;
}

class Editors : public ::testing::TestWithParam<EditorCase> {};

TEST_P(Editors, EveryOrdinarySavePacksUneditedByteForByteAndEditsAsPainted) {
  if (GetParam().tools.front() == kPython && !PillowAvailable()) GTEST_SKIP() << "Pillow is not installed";
  CheckEditorRoundTrip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, Editors, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return CaseName(info.param); });

// A row of the table: an editor's doing to the PNG pictures of an archive,
// what the files then are (checked with Pillow), and how packing takes them.
struct Row {
  const char* what;
  const char* archive;  // of the golden corpus, or "artb.tlb" (RepeatedBlacksArchive)
  std::vector<std::string> tools;
  std::string script;       // run in the pictures' directory
  std::string precondition;  // a Python condition on im (each PNG picture opened with Pillow)
  std::string options;      // of --pack
  // The refusal expected ("..." standing for any text), or "" for a pack
  // that gives the archive back byte for byte, or (painted_entry) with one
  // pixel as painted at (4, 0).
  std::string refusal;
  int painted_entry = -1;
};

std::vector<Row> Rows() {
  const std::string im = "/usr/bin/mogrify";
  return {
      // Transparency: ImageMagick moves the transparent entry to 0, drops
      // tRNS when told to, or writes an alpha channel.
      {"tRNS on another entry", "art1.tlb", {im}, "mogrify *.png\n",
       "im.info.get('transparency') != 255 and "
       "('transparency' in im.info) == (name in ('art10002.png', 'art10004.png', 'art10005.png'))",
       "", ""},
      {"tRNS dropped", "art1.tlb", {im}, "mogrify -alpha off *.png\n", "'transparency' not in im.info", "", ""},
      {"an alpha channel", "art1.tlb", {im}, "for f in *.png; do convert \"$f\" PNG32:\"$f\"; done\n",
       "im.mode == 'RGBA'", "", ""},
      {"half transparent, refused", "art1.tlb", {im},
       "convert art10002.png -alpha set -region 1x1+3+2 -channel A -evaluate set 50% +channel +region "
       "PNG32:art10002.png\n",
       "True", "", "art10002.png: pixel (3, 2) is ..."},
      // Repeated colours: merged by ImageMagick but unchanged, packed; newly
      // painted, refused with the entries named.
      {"repeated colours unchanged", "artb.tlb", {im}, "mogrify *.png\n", "len(im.getpalette()) < 6 * 3", "", ""},
      {"a repeated colour newly painted, refused", "artb.tlb", {im},
       "convert artb0001.png -fill 'rgb(0,0,0)' -draw 'point 4,0' artb0001.png\n", "True", "",
       "artb0001.png: pixel (4, 0) is 0 0 0, which entries 0, 41, 72 and 254 all hold: save as an indexed picture that "
       "keeps the palette (GIMP: Image > Mode > Indexed, use the palette of the picture)"},
      // Entry 41 painted by its index and the palette trimmed by optipng:
      // the picture keeps the archive's indices, packed as painted. With
      // --ignore-palette: packed the same; the palette reordered by
      // ImageMagick: refused, without the hint.
      {"entries trimmed, a repeated colour painted by its index", "artb.tlb", {"/usr/bin/optipng"},
       std::string(kDebianPython) + " -c \"from PIL import Image; im = Image.open('artb0001.png'); "
                                    "im.putpixel((4, 0), 41); im.save('artb0001.png')\"\noptipng -quiet artb0001.png\n",
       "len(im.getpalette()) == 73 * 3", "", "", 41},
      {"entries trimmed, --ignore-palette", "artb.tlb", {"/usr/bin/optipng"},
       std::string(kDebianPython) + " -c \"from PIL import Image; im = Image.open('artb0001.png'); "
                                    "im.putpixel((4, 0), 41); im.save('artb0001.png')\"\noptipng -quiet artb0001.png\n",
       "len(im.getpalette()) == 73 * 3", "--ignore-palette", "", 41},
      {"reordered, --ignore-palette refused", "artb.tlb", {im}, "mogrify *.png\n", "True", "--ignore-palette",
       "artb0001.png: pixel (...) shows the colour the conversion wrote there through palette entry ..., where the "
       "archive has entry ...: the editor reordered the picture's palette, so its indices are not the archive's; pack "
       "it without --ignore-palette"},
  };
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.what; }

// The text is the pattern, where each "..." of the pattern stands for any text.
bool Fits(const std::string& pattern, const std::string& text) {
  std::size_t at = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t gap = pattern.find("...", from);
    const std::string piece = pattern.substr(from, gap == std::string::npos ? std::string::npos : gap - from);
    if (from == 0 ? text.compare(0, piece.size(), piece) != 0 : (at = text.find(piece, at)) == std::string::npos) {
      return false;
    }
    at += piece.size();
    if (gap == std::string::npos) return at == text.size();
    from = gap + 3;
  }
}

class EditorRows : public ::testing::TestWithParam<Row> {};

TEST_P(EditorRows, PackAsTheirPicturesShowOrRefuseInPlainWords) {
  const Row& row = GetParam();
  if (!Installed(row.tools) || !PillowAvailable()) GTEST_SKIP() << "an editor of the row is not installed";
  TempDir dir;
  const std::string archive = row.archive == std::string("artb.tlb") ? RepeatedBlacksArchive() : [&row] {
    for (const GoldenArchive& golden : GoldenCorpus()) {
      if (golden.name == row.archive) return golden.bytes;
    }
    return std::string();
  }();
  ASSERT_FALSE(archive.empty());
  dir.Write(row.archive, archive);
  ASSERT_EQ(Nevrath(dir, {"-o", "ref", row.archive}).status, 0);
  ASSERT_EQ(Nevrath(dir, {"--format", "png", row.archive}).status, 0);
  ASSERT_EQ(Shell(dir, row.script), "");
  ASSERT_EQ(Shell(dir, std::string(kDebianPython) + " -c \"import glob\nfrom PIL import Image\nfor name in glob.glob('*.png'):\n"
                                                    "    im = Image.open(name)\n    assert " + row.precondition +
                           ", name\"\n"),
            "")
      << "the editor did not do what the row is about";

  std::vector<std::string> pack = {"--pack", "--format", "png"};
  if (!row.options.empty()) pack.push_back(row.options);
  pack.push_back(row.archive);
  const ProgramRunResult packed = Nevrath(dir, pack);
  if (!row.refusal.empty()) {
    EXPECT_EQ(packed.status, 1);
    EXPECT_TRUE(Fits("nevrath: " + row.refusal + "\n", packed.err)) << packed.err;
    // No refusal points to --ignore-palette where packing the indices would be wrong.
    if (row.options == "--ignore-palette") {
      EXPECT_EQ(packed.err.find("with --ignore-palette"), std::string::npos);
    }
    EXPECT_FALSE(dir.Exists("packed/" + std::string(row.archive)));
    return;
  }
  ASSERT_EQ(packed.status, 0) << packed.err;
  const std::string bytes = dir.Read("packed/" + std::string(row.archive));
  if (row.painted_entry < 0) {
    EXPECT_TRUE(bytes == archive) << "the archive did not come back byte for byte";
    return;
  }
  TempDir again;
  again.Write(row.archive, bytes);
  ASSERT_EQ(Nevrath(again, {row.archive}).status, 0);
  const PcxPicture before = ReadPcxFile(dir.File("ref/artb0001.pcx"));
  PcxPicture after = ReadPcxFile(again.File("artb0001.pcx"));
  ASSERT_TRUE(before.ok && after.ok);
  EXPECT_EQ(after.Pixel(4, 0), row.painted_entry);
  after.rows[0][4] = before.rows[0][4];
  EXPECT_TRUE(after.rows == before.rows) << "pixels other than the painted one changed";
}

INSTANTIATE_TEST_SUITE_P(Table, EditorRows, ::testing::ValuesIn(Rows()), [](const ::testing::TestParamInfo<Row>& info) {
  std::string name = info.param.what;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

}  // namespace
