/*
 * Runs one editor case from conversion to packing and back. The golden corpus is converted twice,
 * once into ref/ as the reference and once as the pictures handed to the case's editor step; the
 * result is packed, and the packed archives are converted again in a second directory. Pixels to
 * paint are chosen from the reference pictures, and the same list later tells which archives may
 * differ and which palette entries to expect. Editor steps run as shell scripts inside the
 * temporary directory and report failure as text.
 */
#include "editor_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "golden_corpus.h"
#include "support/outside_readers.h"
#include "support/pcx_reader.h"

namespace {

// Pixels on images, one in a picture of each layout and storage format
// (images shown on two pictures, whose edits would have to agree, are
// left alone).
struct PaintPlace {
  // Name without extension; its first four characters also match the archive's name, as "art1"
  // does for art1.tlb.
  const char* picture;
  int x, y;
};
constexpr PaintPlace kPaintPlaces[] = {
    {"art10001", 3, 4},  {"art10002", 1, 1},    {"art10003", 5, 2}, {"art10004", 1, 1},  {"art10005", 7, 3},
    {"artx0003", 0, 0},  {"artn0005", 4, 4},    {"alw10001", 5, 3}, {"wil10001", 170, 12}, {"8x8a0001", 70, 62},
    {"spr10001", 10, 10}, {"cbo10002", 161, 85}, {"bac10001", 25, 30}, {"gen10002", 120, 10}, {"artm0004", 1, 1},
    {"cpi10070", 1, 1},  {"cpi10096", 161, 85},
};

// Entries to paint with: the first whose colour no other entry holds and
// that the pixel does not show already.
constexpr std::uint8_t kPaintEntries[] = {1, 3, 6, 7, 10, 13, 14, 16, 17, 18};

// An editor may reorder the palette or save plain RGB, so a painted pixel can be traced to one
// entry by colour only if no other of the 256 entries has that colour.
bool Unique(const PcxPicture& picture, std::uint8_t entry) {
  for (int other = 0; other < 256; ++other) {
    if (other != entry && picture.Colour(other) == picture.Colour(entry)) return false;
  }
  return true;
}

// The extension must have three letters: the last four characters of a name are compared with the
// dot and the extension.
std::vector<std::string> Files(const TempDir& dir, const std::string& under, const std::string& extension) {
  std::vector<std::string> found;
  for (const std::string& name : dir.List(under)) {
    if (name.size() > 4 && name.substr(name.size() - 4) == "." + extension) found.push_back(name);
  }
  return found;
}

std::string Base(const std::string& name) { return name.substr(0, name.size() - 4); }

}  // namespace

// GoogleTest accepts only letters, digits and underscores in parameter names, so other characters
// become underscores: ImageMagick, pcx and edit give "ImageMagick_pcx_edit".
std::string CaseName(const EditorCase& c) {
  std::string name = c.editor + "_" + c.format + (c.edit ? "_edit" : "_open_and_save");
  std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)) && ch != '_'; }, '_');
  return name;
}

void PrintTo(const EditorCase& c, std::ostream* out) { *out << CaseName(c); }

bool Installed(const std::vector<std::string>& tools) {
  return std::all_of(tools.begin(), tools.end(), [](const std::string& tool) { return Executable(tool); });
}

// A quote inside the text closes the word, adds an escaped quote and opens the word again: it's
// becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// Each call overwrites step.sh and step.log in dir. Input comes from /dev/null, so a tool that
// asks a question cannot wait for an answer. The status is the shell's, that of the script's last
// command unless the script uses set -e.
std::string Shell(const TempDir& dir, const std::string& script) {
  dir.Write("step.sh", script);
  const std::string command = "cd " + Quoted(dir.path()) + " && /bin/sh ./step.sh >step.log 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  if (status == 0) return "";
  return "status " + std::to_string(status) + ": " + dir.Read("step.log");
}

ProgramRunResult Nevrath(const TempDir& dir, const std::vector<std::string>& arguments) {
  ProgramRunSetup setup;
  setup.time_limit_seconds = 120;
  return RunProgram(dir.path(), arguments, setup);
}

std::string PillowSave(const TempDir& dir, const std::vector<std::string>& pictures,
                       const std::vector<PaintedPixel>& paint) {
  std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "paint = {}\n";
  // Builds a Python dictionary from picture name to a list of ((x, y), (r, g, b)), so several
  // pixels of one picture are painted in a single open and save.
  for (const PaintedPixel& p : paint) {
    script += "paint.setdefault('" + p.picture + "', []).append(((" + std::to_string(p.x) + ", " + std::to_string(p.y) +
              "), (" + std::to_string(p.colour[0]) + ", " + std::to_string(p.colour[1]) + ", " +
              std::to_string(p.colour[2]) + ")))\n";
  }
  // Image.open reads lazily, so load() fetches the pixels before save() overwrites the same file.
  // An RGBA picture needs a fourth value, and 255 makes the painted pixel opaque.
  script +=
      "for name in sys.argv[1:]:\n"
      "    im = Image.open(name)\n"
      "    im.load()\n"
      "    for place, colour in paint.get(name, []):\n"
      "        im.putpixel(place, colour if im.mode != 'RGBA' else colour + (255,))\n"
      "    im.save(name)\n";
  dir.Write("pillow_save.py", script);
  std::string command = std::string(kDebianPython) + " pillow_save.py";
  for (const std::string& picture : pictures) command += " " + Quoted(picture);
  return Shell(dir, command + "\n");
}

void CheckEditorRoundTrip(const EditorCase& c) {
  if (!Installed(c.tools)) GTEST_SKIP() << c.editor << " is not installed";
  TempDir dir;
  WriteGoldenCorpus(dir);
  // The conversion's own pictures, in ref/, and the ones to edit.
  ASSERT_EQ(Nevrath(dir, {"-o", "ref", "*"}).status, 0);
  if (c.format == "png") {
    ASSERT_EQ(Nevrath(dir, {"--format", "png", "*"}).status, 0);
  } else {
    ASSERT_EQ(Nevrath(dir, {"*"}).status, 0);
  }
  std::vector<std::string> pictures = Files(dir, "", c.format);
  ASSERT_FALSE(pictures.empty());
  // The reduced list still covers every picture that an edit paints, so the same choice of pixels
  // works for both lists.
  if (c.few_pictures) {
    pictures.clear();
    for (const PaintPlace& place : kPaintPlaces) pictures.push_back(std::string(place.picture) + "." + c.format);
  }
  // The reference is PCX whatever format the editor gets, keyed by base name such as "art10002".
  std::map<std::string, PcxPicture> reference;
  for (const std::string& name : Files(dir, "ref", "pcx")) reference[Base(name)] = ReadPcxFile(dir.File("ref/" + name));

  std::vector<PaintedPixel> paint;
  if (c.edit) {
    for (const PaintPlace& place : kPaintPlaces) {
      const PcxPicture& picture = reference.at(place.picture);
      ASSERT_TRUE(picture.ok) << place.picture;
      // The place and the pixel right of it, where that lies on an image.
      for (int x = place.x; x < place.x + 2 && x < picture.width; ++x) {
        const std::uint8_t was = picture.Pixel(x, place.y);
        // The first pixel is painted whatever it shows; its right neighbour is skipped if it holds
        // entry 0 or 255.
        if (x > place.x && (was == 0 || was == 255)) continue;
        for (std::uint8_t entry : kPaintEntries) {
          // Painting a colour the pixel already shows would change nothing. If no candidate fits,
          // the pixel stays unpainted and is not expected to change.
          if (!Unique(picture, entry) || picture.Colour(entry) == picture.Colour(was)) continue;
          paint.push_back({std::string(place.picture) + "." + c.format, x, place.y, picture.Colour(entry), entry});
          break;
        }
      }
    }
  }
  const std::string edited = c.step(dir, pictures, paint);
  ASSERT_EQ(edited, "") << c.editor;

  std::vector<std::string> pack = {"--pack"};
  if (c.format == "png") pack.insert(pack.end(), {"--format", "png"});
  pack.push_back("*");
  const ProgramRunResult packed = Nevrath(dir, pack);
  ASSERT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.err, "");

  // Unedited archives come back byte for byte; every picture of the
  // packed archives converts exactly as painted.
  std::set<std::string> painted_archives;
  for (const PaintedPixel& p : paint) painted_archives.insert(p.picture.substr(0, 4));
  TempDir again;
  for (const GoldenArchive& archive : GoldenCorpus()) {
    const std::string bytes = dir.Read("packed/" + archive.name);
    // A painted archive has to differ, so it is judged by its pictures below. It is still written
    // to the second directory with the others.
    if (painted_archives.count(archive.name.substr(0, 4)) == 0) {
      EXPECT_TRUE(bytes == archive.bytes) << archive.name << " did not come back byte for byte";
    }
    again.Write(archive.name, bytes);
  }
  ASSERT_EQ(Nevrath(again, {"*"}).status, 0);
  for (auto& [base, picture] : reference) {
    const PcxPicture after = ReadPcxFile(again.File(base + ".pcx"));
    ASSERT_TRUE(after.ok) << base;
    PcxPicture expected = picture;
    // The expectation is set by palette index, not colour, so packing must have turned the painted
    // colour back into exactly this entry. Pictures without paint are compared too, which catches
    // stray changes.
    for (const PaintedPixel& p : paint) {
      if (Base(p.picture) == base) expected.rows[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)] = p.entry;
    }
    EXPECT_TRUE(after.rows == expected.rows) << base << " does not show exactly what was painted";
    EXPECT_EQ(after.palette, picture.palette) << base;
  }
}
