#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"

// The round trip through real editors: the golden corpus converted, its
// pictures opened and saved (or edited) by an editor from Debian's packages,
// packed, and the packed archives converted again. Every ordinary save must
// pack; an unedited archive comes back byte for byte, an edited one as
// painted, pixel by pixel.

// A pixel an edit paints, with the colour of the one palette entry it is to
// become.
struct PaintedPixel {
  std::string picture;  // the picture's name in the edited format
  int x = 0;
  int y = 0;
  std::array<std::uint8_t, 3> colour{};
  std::uint8_t entry = 0;
};

// Runs an editor over the pictures of dir (their names, in the format of
// the case): saves each again, and paints the pixels given (none for an
// open and save). Returns "" or what went wrong.
using EditorStep = std::function<std::string(const TempDir& dir, const std::vector<std::string>& pictures,
                                             const std::vector<PaintedPixel>& paint)>;

struct EditorCase {
  std::string editor;
  std::string format;  // "pcx" or "png"
  bool edit = false;
  EditorStep step;
  std::vector<std::string> tools;  // the programs it needs
  // Only the pictures the edits paint (one of each layout and storage
  // format) go through the editor: for one that takes a second a picture.
  bool few_pictures = false;
};

std::string CaseName(const EditorCase& c);
// How the test list names a case.
void PrintTo(const EditorCase& c, std::ostream* out);
bool Installed(const std::vector<std::string>& tools);
// Runs script with /bin/sh in dir; "" when it succeeds, else its status and output.
std::string Shell(const TempDir& dir, const std::string& script);
// A single-quoted word for the shell.
std::string Quoted(const std::string& text);

// The program in dir with no input.
ProgramRunResult Nevrath(const TempDir& dir, const std::vector<std::string>& arguments);

// The whole check of one case, with its expectations.
void CheckEditorRoundTrip(const EditorCase& c);

// Pillow in Debian's interpreter: opens each picture and saves it again,
// painting the given pixels with their colours first.
std::string PillowSave(const TempDir& dir, const std::vector<std::string>& pictures,
                       const std::vector<PaintedPixel>& paint);
