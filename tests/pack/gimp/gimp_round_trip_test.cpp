// The round trip through GIMP in batch mode (Script-Fu), in PCX and in PNG,
// opened and saved and edited with the pencil: GIMP is a large install, so
// these cases carry their own CTest label (gimp) and can be left out on a
// small machine (ctest -LE gimp). GIMP takes about a second a picture (a
// plug-in process loads and another saves each), so it is given one
// picture of each layout and storage format, not the whole corpus.
#include <gtest/gtest.h>

#include "editor_table.h"

namespace {

// One GIMP for all the pictures of a case, with a profile of its own in the
// work directory.
std::string GimpSave(const TempDir& dir, const std::vector<std::string>& pictures,
                     const std::vector<PaintedPixel>& paint) {
  std::string script =
      "(gimp-context-set-brush \"1. Pixel\")\n"
      "(gimp-context-set-brush-size 1)\n"
      "(gimp-context-set-opacity 100)\n"
      "(gimp-context-set-paint-mode LAYER-MODE-NORMAL)\n"
      "(define (nevrath-save name paint)\n"
      "  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE name name)))\n"
      "         (drawable (car (gimp-image-get-active-drawable image))))\n"
      "    (for-each (lambda (p)\n"
      "                (gimp-context-set-foreground (list (list-ref p 2) (list-ref p 3) (list-ref p 4)))\n"
      "                (gimp-pencil drawable 2 (vector (+ (car p) 0.5) (+ (cadr p) 0.5))))\n"
      "              paint)\n"
      "    (gimp-file-save RUN-NONINTERACTIVE image drawable name name)\n"
      "    (gimp-image-delete image)))\n";
  for (const std::string& picture : pictures) {
    script += "(nevrath-save \"" + picture + "\" (list";
    for (const PaintedPixel& p : paint) {
      if (p.picture != picture) continue;
      script += " (list " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.colour[0]) + " " +
                std::to_string(p.colour[1]) + " " + std::to_string(p.colour[2]) + ")";
    }
    script += "))\n";
  }
  dir.Write("save.scm", script);
  dir.MakeDir("gimp-home");
  // The second batch command ends GIMP even when the first failed.
  return Shell(dir, "HOME=\"$PWD/gimp-home\" GIMP2_DIRECTORY=\"$PWD/gimp-home/profile\" "
                    "timeout 240 gimp -i -f -b '(load \"save.scm\")' -b '(gimp-quit 0)'\n");
}

std::vector<EditorCase> Cases() {
  std::vector<EditorCase> cases;
  for (const char* format : {"pcx", "png"}) {
    for (const bool edit : {false, true}) cases.push_back({"GIMP", format, edit, GimpSave, {"/usr/bin/gimp"}, true});
  }
  return cases;
}

class Gimp : public ::testing::TestWithParam<EditorCase> {};

TEST_P(Gimp, EveryOrdinarySavePacksUneditedByteForByteAndEditsAsPainted) { CheckEditorRoundTrip(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, Gimp, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return CaseName(info.param); });

}  // namespace
