// The terminal input decoder: byte sequences as each terminal sends them,
// split arrivals and the escape delay.
#include "terminal/key_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Milliseconds the decoder waits for more after an unfinished sequence; the gaps of 5 to 20 below
// stay within it, kDelay + 5 goes past it.
constexpr int kDelay = 25;

// What a run of input means: "K<code>" for an ordinary key, "X<code>" for an
// extended one, "P..." for a pointer report, in order.
std::string Describe(const DecodedInput& input) {
  if (input.kind == DecodedInput::Kind::Key) {
    // The prefix is needed because the numbers overlap: X72 is the Up key, K72 would be the letter
    // H.
    return (input.key.extended ? "X" : "K") + std::to_string(input.key.Code());
  }
  const PointerReport& p = input.pointer;
  // Indexed by the action's numeric value, so the order here must follow the enumerators, and one
  // added there needs a name here.
  static const char* const kActions[] = {"press", "release", "motion", "wheelup", "wheeldown"};
  return std::string("P") + kActions[static_cast<int>(p.action)] + ":" + std::to_string(p.button) + "@" +
         std::to_string(p.column) + "," + std::to_string(p.row);
}

// Feeds the chunks gap_ms apart, and after the last lets the escape delay
// pass: everything that was meant comes out.
std::vector<std::string> Decode(const std::vector<std::string>& chunks, int gap_ms = 0) {
  TerminalInputDecoder decoder(kDelay);
  std::vector<std::string> meant;
  // The clock is simulated and moves only by gap_ms and kDelay, so timing is exact and nothing
  // sleeps.
  long long now = 1000;
  DecodedInput input;
  for (std::size_t n = 0; n < chunks.size(); ++n) {
    // Draining before the next Feed lets an expired Esc come out on its own instead of joining the
    // new bytes: Esc at 1000 and "1" at 1030 give K27, then K49.
    if (n > 0) {
      // The time between two arrivals passes with nothing read.
      now += gap_ms;
      while (decoder.Next(input, now)) meant.push_back(Describe(input));
    }
    decoder.Feed(chunks[n], now);
    while (decoder.Next(input, now)) meant.push_back(Describe(input));
  }
  now += kDelay;
  while (decoder.Next(input, now)) meant.push_back(Describe(input));
  // Checked for every table case too, so a sequence that no timeout ends fails the test even when
  // its keys are right.
  EXPECT_FALSE(decoder.Waiting());
  return meant;
}

std::vector<std::string> Decode(const std::string& bytes) { return Decode(std::vector<std::string>{bytes}); }

using Meaning = std::vector<std::string>;

TEST(KeySequences, EachTerminalsKeysMeanTheirKey) {
  // Codes after X are PC extended key codes, those after K are code page 437 characters, so e
  // acute is K130 (0x82). Modifiers are dropped: Ctrl+Right gives the same X77 as Right.
  const struct {
    const char* bytes;
    const char* key;
    const char* sent_by;
  } cases[] = {
      // xterm, CSI and SS3 forms, and with modifiers.
      {"\x1b[A", "X72", "xterm Up"},           {"\x1bOA", "X72", "xterm Up, cursor mode"},
      {"\x1b[B", "X80", "Down"},               {"\x1b[C", "X77", "Right"},
      {"\x1b[D", "X75", "Left"},               {"\x1b[H", "X71", "xterm Home"},
      {"\x1bOH", "X71", "xterm Home, SS3"},    {"\x1b[F", "X79", "xterm End"},
      {"\x1bOF", "X79", "xterm End, SS3"},     {"\x1bOP", "X59", "F1"},
      {"\x1bOQ", "X60", "F2"},                 {"\x1bOR", "X61", "F3"},
      {"\x1bOS", "X62", "F4"},                 {"\x1b[15~", "X63", "F5"},
      {"\x1b[17~", "X64", "F6"},               {"\x1b[21~", "X68", "F10"},
      {"\x1b[23~", "X133", "F11"},             {"\x1b[24~", "X134", "F12"},
      {"\x1b[1;5C", "X77", "Ctrl+Right"},      {"\x1b[1;2H", "X71", "Shift+Home"},
      {"\x1b[1;3B", "X80", "Alt+Down"},        {"\x1b[5;5~", "X73", "Ctrl+PgUp"},
      {"\x1b[1;2P", "X59", "Shift+F1"},        {"\x1b[15;2~", "X63", "Shift+F5"},
      {"\x1bO5A", "X72", "old xterm Ctrl+Up"}, {"\x1b[Z", "X15", "Shift+Tab"},
      // VT220, PuTTY, tmux, screen and the Linux console.
      {"\x1b[1~", "X71", "Home"},              {"\x1b[4~", "X79", "End"},
      {"\x1b[2~", "X82", "Insert"},            {"\x1b[3~", "X83", "Delete"},
      {"\x1b[5~", "X73", "PgUp"},              {"\x1b[6~", "X81", "PgDn"},
      {"\x1b[11~", "X59", "PuTTY F1"},         {"\x1b[12~", "X60", "PuTTY F2"},
      {"\x1b[14~", "X62", "PuTTY F4"},         {"\x1b[[A", "X59", "Linux F1"},
      {"\x1b[[B", "X60", "Linux F2"},          {"\x1b[[E", "X63", "Linux F5"},
      {"\x1b[G", "X76", "keypad 5"},           {"\x1b[E", "X76", "xterm keypad 5"},
      // rxvt.
      {"\x1b[7~", "X71", "rxvt Home"},         {"\x1b[8~", "X79", "rxvt End"},
      {"\x1b[a", "X72", "rxvt Shift+Up"},      {"\x1bOd", "X75", "rxvt Ctrl+Left"},
      {"\x1b[5^", "X73", "rxvt Ctrl+PgUp"},    {"\x1b[3$", "X83", "rxvt Shift+Delete"},
      {"\x1b[2@", "X82", "rxvt Ctrl+Shift+Insert"}, {"\x1b\x1b[A", "X72", "rxvt Alt+Up"},
      // st, keypad in its normal mode.
      {"\x1b[2J", "X71", "st Shift+Home"},      {"\x1b[J", "X79", "st Ctrl+End"},
      {"\x1b[K", "X79", "st Shift+End"},        {"\x1b[4h", "X82", "st Insert"},
      {"\x1b[L", "X82", "st Ctrl+Insert"},      {"\x1b[4l", "X82", "st Shift+Insert"},
      {"\x1b[P", "X83", "st Delete"},           {"\x1b[2K", "X83", "st Shift+Delete"},
      {"\x1b[M", "X83", "st Ctrl+Delete, nothing after it"},
      {"\x1b\x1b[J", "X79", "st Alt+Ctrl+End"},
      // The application keypad.
      {"\x1bOM", "K13", "keypad Enter"},       {"\x1bOq", "K49", "keypad 1"},
      {"\x1bOk", "K43", "keypad +"},
      // Ordinary characters.
      {"\r", "K13", "Enter"},                  {"\n", "K13", "LF"},
      {"\x7f", "K8", "Backspace"},             {"\b", "K8", "Ctrl+H"},
      {"o", "K111", "o"},                      {"\t", "K9", "Tab"},
      {"\xc3\xa9", "K130", "UTF-8 e acute"},   {"\x1b", "K27", "a lone Esc"},
      {"\x1b\x1b", "K27", "Esc twice at once"},
  };
  // A one-element Meaning also catches a sequence cut too early, whose last bytes would follow as
  // typed characters.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), Meaning{c.key}) << c.sent_by;
}

TEST(KeySequences, OtherSequencesAndAltKeysAreNoKey) {
  const struct {
    // A std::string, since the NUL case holds a zero byte, at which a C string would end.
    std::string bytes;
    const char* what;
  } cases[] = {
      {"\x1bx", "Alt+x"},
      {"\x1bO", "Alt+O, nothing after it"},
      {"\x1b[", "Alt+["},
      {"\x1b\xc3\xa9", "Alt+e acute"},
      {"\x1b\r", "Alt+Enter"},
      {"\x1b[200~", "bracketed paste start"},
      {"\x1b[201~", "bracketed paste end"},
      {"\x1b[I", "focus in"},
      {"\x1b[O", "focus out"},
      {"\x1b]11;rgb:0000/0000/0000\x07", "OSC ended by BEL"},
      {"\x1b]0;title\x1b\\", "OSC ended by ST"},
      {"\x1bP1$r0m\x1b\\", "DCS"},
      {"\x1b_apc\x1b\\", "APC"},
      {"\x1b[?1;2c", "device attributes reply"},
      {"\x1b[>0;95;0c", "secondary attributes reply"},
      {"\x1b[12;40R", "cursor position report"},
      {"\x1b[97;5u", "CSI u"},
      {"\x1b[27;5;9~", "modifyOtherKeys"},
      {"\x1b[25~", "F13"},
      {"\x1b[[Z", "Linux console, unknown"},
      {"\x1bOz", "SS3, unknown"},
      {"\x1b[1:2A", "sub-parameters"},
      {"\x1b[3J", "an erase form no key sends"},
      {"\x1b[?2K", "st's forms only without a private marker"},
      {std::string("\0", 1), "NUL"},
      {"\xff", "a byte that begins no UTF-8 character"},
      {"\xe2\x82", "a UTF-8 character cut off"},
      {"\xe4\xb8\xad", "a character with no glyph"},
  };
  // These must be swallowed whole: if F13's sequence were given up halfway, its remaining bytes
  // would arrive as typed text.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), Meaning{}) << c.what;
  EXPECT_EQ(Decode(std::string("\x1b[200~12\x1b[201~")), (Meaning{"K49", "K50"})) << "pasted text stays text";
}

TEST(KeySequences, MouseReportsInBothEncodings) {
  // Terminals count cells from 1, reports from 0, so 5;3 becomes @4,2. The older form adds 32 to
  // each of its three bytes: in "#%'" the first is 35 - 32 = 3, a release that names no button
  // (-1), and the others give 37 - 33 = 4 and 39 - 33 = 6. In the button code 32 marks motion, 64
  // the wheel, and the 16 for Ctrl is dropped.
  const struct {
    std::string bytes;
    const char* meaning;
  } cases[] = {
      {"\x1b[<0;5;3M", "Ppress:0@4,2"},
      {"\x1b[<0;5;3m", "Prelease:0@4,2"},
      {"\x1b[<2;80;25M", "Ppress:2@79,24"},
      {"\x1b[<32;10;4M", "Pmotion:0@9,3"},
      {"\x1b[<35;10;4M", "Pmotion:3@9,3"},
      {"\x1b[<64;10;4M", "Pwheelup:0@9,3"},
      {"\x1b[<65;10;4M", "Pwheeldown:1@9,3"},
      {"\x1b[<16;5;3M", "Ppress:0@4,2"},  // with Ctrl
      {"\x1b[M !!", "Ppress:0@0,0"},
      {"\x1b[M#%'", "Prelease:-1@4,6"},
      {"\x1b[M@++", "Pmotion:0@10,10"},
      {"\x1b[M`++", "Pwheelup:0@10,10"},
      {"\x1b[Ma++", "Pwheeldown:1@10,10"},
      {"\x1b[M \xa4\x2b", "Ppress:0@131,10"},  // X10 beyond column 95
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), Meaning{c.meaning}) << c.meaning;
  // A button code past the two wheel ones, a column 0 where counting starts at 1, a missing row
  // and a fourth number each void the whole report, and none of its bytes may turn into keys.
  for (const std::string bytes : {"\x1b[<66;1;1M", "\x1b[<0;0;3M", "\x1b[<0;5M", "\x1b[<1;2;3;4M"}) {
    EXPECT_EQ(Decode(bytes), Meaning{}) << bytes.substr(1);
  }
}

TEST(KeySequences, SplitArrivalsWithinTheDelayStillMeanTheirKey) {
  // The four chunks span 30 ms, more than the delay of 25, so this holds only if the wait starts
  // anew with each arrival and does not run from the Esc.
  EXPECT_EQ(Decode({"\x1b", "[", "1", "~"}, 10), Meaning{"X71"});
  EXPECT_EQ(Decode({"\x1b[1", "2~"}, 20), Meaning{"X60"});
  EXPECT_EQ(Decode({"\x1b[<0;5", ";3M"}, 5), Meaning{"Ppress:0@4,2"});
  EXPECT_EQ(Decode({"\x1b[M ", "!!"}, 5), Meaning{"Ppress:0@0,0"});
  // The same three bytes are a key when nothing follows and the start of an older mouse report
  // when more does, so the decoder has to hold them until the delay decides.
  EXPECT_EQ(Decode({"\x1b[M", " !!"}, 5), Meaning{"Ppress:0@0,0"}) << "not st's Ctrl+Delete";
  EXPECT_EQ(Decode({"\xc3", "\xa9"}, 5), Meaning{"K130"});
  EXPECT_EQ(Decode({"\x1b]0;ti", "tle\x07", "a"}, 5), Meaning{"K97"});
  EXPECT_EQ(Decode({"\x1b", "x"}, 10), Meaning{}) << "Alt+x sent in two reads";
}

TEST(KeySequences, EscIsEscOnlyWhenNothingFollowsWithinTheDelay) {
  TerminalInputDecoder decoder(kDelay);
  DecodedInput input;
  decoder.Feed("\x1b", 100);
  EXPECT_FALSE(decoder.Next(input, 100));
  EXPECT_FALSE(decoder.Next(input, 124)) << "still within the delay";
  EXPECT_TRUE(decoder.Waiting());
  // The deadline is the feed time plus the delay, 100 + 25, and counts as passed once reached:
  // nothing at 124, the Esc at 125.
  EXPECT_EQ(decoder.Deadline(), 125);
  ASSERT_TRUE(decoder.Next(input, 125));
  EXPECT_EQ(Describe(input), "K27");
  EXPECT_FALSE(decoder.Waiting());

  // Esc, then a key after the delay: two keys.
  EXPECT_EQ(Decode({"\x1b", "1"}, kDelay + 5), (Meaning{"K27", "K49"}));
  // A begun sequence that never ends is no key once the delay has passed,
  // and what comes later is read anew.
  EXPECT_EQ(Decode({"\x1b[1;", "x"}, kDelay + 5), Meaning{"K120"});
  // A new Esc breaks off a sequence in progress.
  EXPECT_EQ(Decode(std::string("\x1b[1\x1b")), Meaning{"K27"});
  EXPECT_EQ(Decode(std::string("\x1b]0;t\x1b[A")), Meaning{"X72"});
  // Keys and reports back to back in one read.
  EXPECT_EQ(Decode(std::string("\x1b[Ab\x1b[<0;1;1M\x1bOP\r")),
            (Meaning{"X72", "K98", "Ppress:0@0,0", "X59", "K13"}));
}

TEST(KeySequences, RunawaySequencesAreCutOff) {
  std::string long_csi = "\x1b[" + std::string(100, '1') + "~";
  // The first 64 parameter bytes are dropped; the rest reads as typed text.
  const Meaning meant = Decode(long_csi);
  // Of the 101 bytes after "\x1b[", the 36 that come out are 35 digits (K49) and the closing "~"
  // (K126).
  EXPECT_EQ(meant.size(), 36u);
  EXPECT_EQ(meant.front(), "K49");
  EXPECT_EQ(meant.back(), "K126");
  std::string long_osc = "\x1b]" + std::string(5000, 'a');
  // Only a bound is checked, so the exact cut-off may change as long as fewer than 1000 of the
  // 5000 letters spill out as keys.
  EXPECT_LT(Decode(long_osc).size(), 1000u);
}

}  // namespace
