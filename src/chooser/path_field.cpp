#include "chooser/dialog_drawing.h"

#include "platform/cp437.h"
#include "shell/console.h"
#include "shell/path_display.h"
#include "shell/settings.h"

namespace {
constexpr std::size_t kFieldWidth = 30;
}  // namespace

// Exactly the field's 30 cells, so nothing of an earlier path stays visible.
std::string PathFieldText(const std::string& directory) {
  std::string shown = ShortPathText(Utf8ToCp437(directory));
  shown.resize(kFieldWidth, ' ');
  return shown;
}

void DrawPathField() {
  SetTextColour(63);
  MoveCursor(6, 19);
  PrintText(PathFieldText(Dirs.InputDirectory));
}
