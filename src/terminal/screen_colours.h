#pragma once

// The sixteen colours of the text screen as fixed colours of a terminal with
// 256 colours or direct colour: the screens were designed for the standard
// text-mode palette, not for each terminal's own choice of its sixteen.
constexpr int kTextColours = 16;

// Red, green and blue (0 to 255) of text-mode colour 0 to 15.
struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The standard text-mode palette: 0 black, 1 blue, ... 6 brown, ... 15 white.
Rgb TextModeRgb(int colour);
// The entry of the 6 x 6 x 6 colour cube of a 256-colour terminal (16 to
// 231) closest to text-mode colour 0 to 15.
int CubeEntryFor(int colour);
// That entry's own red, green and blue.
Rgb CubeEntryRgb(int entry);
