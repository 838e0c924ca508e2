#pragma once
#include <cstdint>
#include <string>

// Code page 437 glyphs and their Unicode equivalents.
char32_t Cp437ToUnicode(std::uint8_t byte);
// The code page 437 byte for a Unicode character, or '?' when none exists.
std::uint8_t UnicodeToCp437(char32_t code_point);
// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(const std::string& text);
// A UTF-8 name as code page 437 for the screen: each character as its glyph
// where one exists, "?" otherwise (invalid bytes too).
std::string Utf8ToCp437(const std::string& text);
