#pragma once
#include <cstdint>
#include <string>

// The contact sheet's label fonts: fixed-width bitmap glyphs of the 256
// code page 437 characters, made at build time from Debian's X11 fixed
// fonts (tools/label_font_from_pcf.cpp). Rows holds Height bytes a glyph,
// glyph by glyph in code order; bit 7 is the leftmost of Width pixels.
struct LabelFont {
  int Width;
  int Height;
  const std::uint8_t* Rows;
};
extern const LabelFont kSmallLabelFont;  // 4 x 6
extern const LabelFont kLargeLabelFont;  // 6 x 10

// A name as the label shows it: its UTF-8 characters as code page 437
// glyphs ("?" where none exists), cut to at most columns glyphs, the last
// of a cut one a "~".
std::string LabelText(const std::string& name, int columns);
