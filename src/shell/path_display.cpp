/*
 * Shortens a path over 30 characters to 3 + 3 + 24 at most.
 */
#include "shell/path_display.h"

namespace {
constexpr std::size_t kFieldWidth = 30;
constexpr std::size_t kTailLength = 24;
}  // namespace

std::string ShortPathText(const std::string& shown_path) {
  if (shown_path.size() <= kFieldWidth) return shown_path;
  const std::string tail = shown_path.substr(shown_path.size() - kTailLength);
  const std::size_t separator = tail.find_first_of("\\/");
  // Starts after the first separator, dropping a possibly cut name; without one, the whole tail
  // stays.
  const std::size_t cut = separator == std::string::npos ? 0 : separator + 1;
  return shown_path.substr(0, 3) + "..\\" + tail.substr(cut);
}
