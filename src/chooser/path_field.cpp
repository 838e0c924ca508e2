#include "chooser/dialog_drawing.h"

#include "platform/cp437.h"
#include "shell/console.h"
#include "shell/settings.h"

namespace {
constexpr std::size_t kFieldWidth = 30;
constexpr std::size_t kTailLength = 24;
}  // namespace

std::string PathFieldText(const std::string& directory) {
  std::string shown = Utf8ToCp437(directory);
  if (shown.size() > kFieldWidth) {
    // Keep the drive part and the trailing whole names that fit; "/" counts
    // as a separator, as it does in every path the program takes.
    const std::string tail = shown.substr(shown.size() - kTailLength);
    const std::size_t separator = tail.find_first_of("\\/");
    const std::size_t cut = separator == std::string::npos ? 0 : separator + 1;
    shown = shown.substr(0, 3) + "..\\" + shown.substr(shown.size() - (kTailLength - cut));
  }
  shown.resize(kFieldWidth, ' ');
  return shown;
}

void DrawPathField() {
  SetTextColour(63);
  MoveCursor(6, 19);
  PrintText(PathFieldText(Dirs.InputDirectory));
}
