/*
 * Judges a terminal by the prefix of its TERM name: which type to fall back to, how to word the
 * notice about it, and whether to expect mouse reports. An empty fallback stands for the plain
 * console.
 */
#include "terminal/terminal_type.h"

#include <string_view>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Terminals that report the mouse in xterm's protocol whatever their entry
// lists (many entries were written before they learnt it).
constexpr std::string_view kPointerFamilies[] = {
    "xterm", "rxvt", "urxvt", "screen", "tmux", "putty", "gnome", "konsole", "vte",
    "alacritty", "kitty", "foot", "st-", "wezterm", "mintty", "iterm", "contour", "ghostty",
};

constexpr std::string_view kWithoutPointer[] = {"vt100", "vt102", "vt220", "vt52", "linux", "dumb"};

}  // namespace

std::string FallbackTerminalType(const std::string& term) {
  // "xterm-kitty" gives "xterm-256color"; that name itself gives an empty string, so a type is not
  // offered as its own fallback. Plain "xterm" has no hyphen and gets none either.
  if (StartsWith(term, "xterm-") && term != "xterm-256color") return "xterm-256color";
  return std::string();
}

std::string TerminalFallbackNotice(const std::string& term, const std::string& fallback) {
  const std::string named = term.empty() ? std::string("TERM is not set") : "TERM=" + term + " is unknown here";
  if (fallback.empty()) return "nevrath: " + named + "; using the plain console";
  return "nevrath: " + named + "; using " + fallback;
}

bool TerminalHasPointer(const std::string& term, bool lists_mouse) {
  // Comes before lists_mouse, so "linux" is refused even when its entry lists a mouse.
  for (const std::string_view name : kWithoutPointer) {
    if (StartsWith(term, name)) return false;
  }
  if (lists_mouse) return true;
  for (const std::string_view family : kPointerFamilies) {
    if (StartsWith(term, family)) return true;
  }
  return false;
}
