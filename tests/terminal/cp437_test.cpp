#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, KnownGlyphsSitAtTheirBytes) {
  const struct {
    std::uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0D, U'\u266A'},
      {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'},
      {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'},
      {0xC4, U'\u2500'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
}

// Every byte but 0 (drawn as a blank) has a glyph of its own, and the
// reverse table finds that byte again.
TEST(Cp437, EveryByteRoundTrips) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte << " repeats a glyph";
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << "byte " << byte;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), '?');  // euro sign: no glyph
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), '?');
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // beta is drawn as the sharp s
}

TEST(Cp437, FrameAndBlockGlyphsConvertBothWays) {
  const std::string bytes = "\xDB\xBA\xCD\xC9\xBB\xC8\xBC\xB3\xFE\x11\x10\xB1\xDC\xDF";
  const std::string utf8 = "█║═╔╗╚╝│■◄►▒▄▀";
  EXPECT_EQ(Cp437ToUtf8(bytes), utf8);
  EXPECT_EQ(Utf8ToCp437(utf8), bytes);
  EXPECT_EQ(Cp437ToUtf8("Number: 5"), "Number: 5");
}

TEST(Cp437, Utf8NamesBecomeGlyphsOrQuestionMarks) {
  const struct {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"caf\xC3\xA9.tlb", "caf\x82.tlb"},   // é
      {"\xC3\x84rger", "\x8Erger"},         // Ä
      {"a\xFF" "b", "a?b"},                 // a byte that never starts a character
      {"a\x80" "b", "a?b"},                 // a stray continuation byte
      {"x\xC3", "x?"},                      // cut short at the end
      {"\xC3(", "?("},                      // lead byte without its continuation
      {"\xC0\xAF", "??"},                   // overlong "/"
      {"\xED\xA0\x80", "???"},              // a surrogate
      {"\xE2\x82\xAC", "?"},                // euro sign, valid but no glyph
      {"\xF0\x9F\x98\x80!", "?!"},          // four-byte character
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

}  // namespace
