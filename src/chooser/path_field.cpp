#include "chooser/dialog_drawing.h"

#include "chooser/dialog_geometry.h"
#include "shell/console.h"
#include "shell/path_display.h"
#include "shell/settings.h"
#include "terminal/cp437.h"

// Exactly the field's 30 cells, so nothing of an earlier path stays visible.
std::string PathFieldText(const std::string& directory) {
  std::string shown = ShortPathText(Utf8ToCp437(directory));
  shown.resize(dialog::kPathFieldWidth, ' ');
  return shown;
}

void DrawPathField() {
  SetTextColour(63);
  MoveCursor(dialog::kPathFieldRow, dialog::kPathFieldColumn);
  PrintText(PathFieldText(Dirs.InputDirectory));
}
