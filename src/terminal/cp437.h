#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Code page 437 glyphs and their Unicode equivalents.
char32_t Cp437ToUnicode(std::uint8_t byte);
// The code page 437 byte for a Unicode character, or '?' when none exists.
std::uint8_t UnicodeToCp437(char32_t code_point);
// Length of the UTF-8 character that begins with lead, 0 for a byte that
// cannot begin one.
std::size_t Utf8SequenceLength(unsigned char lead);
// Decodes one well-formed UTF-8 character at text[pos]; returns its length,
// or 0 when the bytes there do not form one (overlong forms, surrogates and
// values above U+10FFFF included, and a character cut off by the text's end).
std::size_t DecodeUtf8(const std::string& text, std::size_t pos, char32_t& out);
// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(const std::string& text);
// A UTF-8 name as code page 437 for the screen: each character as its glyph
// where one exists, "?" otherwise (invalid bytes too).
std::string Utf8ToCp437(const std::string& text);
