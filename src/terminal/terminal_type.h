#pragma once
#include <string>

// Which terminal description to open for a TERM, and whether its terminal
// reports the mouse.

// The description to try after TERM itself could not be opened: an unknown
// xterm-* (xterm-kitty, xterm-ghostty, ...) is close enough to
// xterm-256color; anything else is left to the plain console (empty).
std::string FallbackTerminalType(const std::string& term);

// The line for standard error that says what became of an unusable TERM.
std::string TerminalFallbackNotice(const std::string& term, const std::string& fallback);

// The pointer is used where the description lists a mouse (kmous) or the
// terminal is one of the xterm-like family that reports it; never on vt100,
// vt220 or the Linux console.
bool TerminalHasPointer(const std::string& term, bool lists_mouse);
