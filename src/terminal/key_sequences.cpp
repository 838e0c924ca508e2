#include "terminal/key_sequences.h"

#include "terminal/cp437.h"

namespace {

constexpr char kEsc = '\x1b';
// Longest parameter run of a CSI or SS3 sequence, and of a string sequence
// (OSC, DCS, ...), before what has come is given up as no key.
constexpr std::size_t kMaxControlLength = 64;
constexpr std::size_t kMaxStringLength = 4096;
constexpr int kMaxCoordinate = 10000;

// Final letters of CSI (ESC [) and SS3 (ESC O) that name a key, whatever
// parameters (modifiers) come before them.
struct LetterKey {
  char final;
  int code;
  int extended;
};

constexpr LetterKey kCsiLetters[] = {
    {'A', kScanUp, 1},    {'B', kScanDown, 1},  {'C', kScanRight, 1}, {'D', kScanLeft, 1},
    {'H', kScanHome, 1},  {'F', kScanEnd, 1},   {'E', kScanCentre, 1}, {'G', kScanCentre, 1},
    {'P', kScanF1, 1},    {'Q', kScanF1 + 1, 1}, {'R', kScanF1 + 2, 1}, {'S', kScanF1 + 3, 1},
    {'Z', kScanShiftTab, 1},
    {'a', kScanUp, 1},    {'b', kScanDown, 1},  {'c', kScanRight, 1}, {'d', kScanLeft, 1},  // rxvt Shift
};

constexpr LetterKey kSs3Letters[] = {
    {'A', kScanUp, 1},    {'B', kScanDown, 1},  {'C', kScanRight, 1}, {'D', kScanLeft, 1},
    {'H', kScanHome, 1},  {'F', kScanEnd, 1},   {'E', kScanCentre, 1},
    {'P', kScanF1, 1},    {'Q', kScanF1 + 1, 1}, {'R', kScanF1 + 2, 1}, {'S', kScanF1 + 3, 1},
    {'a', kScanUp, 1},    {'b', kScanDown, 1},  {'c', kScanRight, 1}, {'d', kScanLeft, 1},  // rxvt Ctrl
    // The application keypad.
    {'M', kKeyEnter, 0},  {'I', '\t', 0},       {'X', '=', 0},        {'j', '*', 0},
    {'k', '+', 0},        {'l', ',', 0},        {'m', '-', 0},        {'n', '.', 0},
    {'o', '/', 0},        {'p', '0', 0},        {'q', '1', 0},        {'r', '2', 0},
    {'s', '3', 0},        {'t', '4', 0},        {'u', '5', 0},        {'v', '6', 0},
    {'w', '7', 0},        {'x', '8', 0},        {'y', '9', 0},
};

// ESC [ n ~ (and rxvt's ^, $ and @ for Ctrl, Shift and both): VT220, PuTTY,
// rxvt, the Linux console, tmux and screen.
struct NumberKey {
  int number;
  int code;
};

constexpr NumberKey kTildeNumbers[] = {
    {1, kScanHome},       {2, kScanInsert},     {3, kScanDelete},     {4, kScanEnd},
    {5, kScanPageUp},     {6, kScanPageDown},   {7, kScanHome},       {8, kScanEnd},
    {11, kScanF1},        {12, kScanF1 + 1},    {13, kScanF1 + 2},    {14, kScanF1 + 3},
    {15, kScanF1 + 4},    {17, kScanF1 + 5},    {18, kScanF1 + 6},    {19, kScanF1 + 7},
    {20, kScanF1 + 8},    {21, kScanF1 + 9},    {23, kScanF11},        {24, kScanF12},
};

// st with the keypad in its normal mode (nevrath never asks for the
// application keypad) sends its own forms for keys of the table, with and
// without modifiers: whole parameter runs and final bytes.
struct StKey {
  std::string_view params;
  char final;
  int code;
};

constexpr StKey kStKeys[] = {
    {"2", 'J', kScanHome},   // Shift+Home
    {"", 'J', kScanEnd},     // Ctrl+End
    {"", 'K', kScanEnd},     // Shift+End
    {"4", 'h', kScanInsert}, // Insert
    {"", 'L', kScanInsert},  // Ctrl+Insert
    {"4", 'l', kScanInsert}, // Shift+Insert
    {"", 'P', kScanDelete},  // Delete
    {"2", 'K', kScanDelete}, // Shift+Delete
};

DecodedInput Nothing(std::size_t length) {
  DecodedInput out;
  out.kind = DecodedInput::Kind::Nothing;
  out.length = length;
  return out;
}

DecodedInput Key(std::size_t length, int code, int extended) {
  DecodedInput out;
  out.kind = DecodedInput::Kind::Key;
  out.length = length;
  out.key = MakeKey(code, extended);
  return out;
}

DecodedInput Incomplete() { return DecodedInput{}; }

// An unfinished sequence: wait, or once nothing more comes, take it whole.
DecodedInput Unfinished(std::size_t length, bool no_more_bytes) {
  return no_more_bytes ? Nothing(length) : Incomplete();
}

unsigned char At(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// The decimal numbers of a parameter run ("1;5"), empty ones as 0; false
// for anything else (private markers, sub-parameters).
bool ParseNumbers(std::string_view text, int numbers[], int capacity, int& count) {
  count = 0;
  int value = 0;
  for (const char c : text) {
    if (c == ';') {
      if (count == capacity) return false;
      numbers[count++] = value;
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kMaxCoordinate) return false;
    } else {
      return false;
    }
  }
  if (count == capacity) return false;
  numbers[count++] = value;
  return true;
}

// Button byte of a mouse report: low bits the button, 32 motion, 64 wheel.
DecodedInput MouseReport(std::size_t length, int code, int column, int row, bool release) {
  if (column < 1 || row < 1 || (code & 128) != 0) return Nothing(length);
  DecodedInput out;
  out.kind = DecodedInput::Kind::Pointer;
  out.length = length;
  PointerReport& report = out.pointer;
  report.column = column - 1;
  report.row = row - 1;
  report.button = code & 3;
  if ((code & 64) != 0) {
    if (release || report.button > 1) return Nothing(length);  // sideways wheel
    report.action = report.button == 0 ? PointerReport::Action::WheelUp : PointerReport::Action::WheelDown;
  } else if ((code & 32) != 0) {
    report.action = PointerReport::Action::Motion;
  } else if (release) {
    report.action = PointerReport::Action::Release;
  } else if (report.button == 3) {
    report.action = PointerReport::Action::Release;  // X10 does not say which
    report.button = -1;
  } else {
    report.action = PointerReport::Action::Press;
  }
  return out;
}

DecodedInput LookUpLetter(const LetterKey* table, std::size_t size, char final, std::size_t length) {
  for (std::size_t i = 0; i < size; ++i) {
    if (table[i].final == final) return Key(length, table[i].code, table[i].extended);
  }
  return Nothing(length);
}

// A complete CSI sequence: parameters, intermediates, final byte.
DecodedInput CsiMeaning(std::string_view params, std::string_view intermediates, char final, std::size_t length) {
  if (!params.empty() && params[0] == '<' && intermediates.empty() && (final == 'M' || final == 'm')) {
    int numbers[3];
    int count = 0;
    if (!ParseNumbers(params.substr(1), numbers, 3, count) || count != 3) return Nothing(length);
    return MouseReport(length, numbers[0], numbers[1], numbers[2], final == 'm');
  }
  if (intermediates.empty()) {
    for (const StKey& entry : kStKeys) {
      if (entry.params == params && entry.final == final) return Key(length, entry.code, 1);
    }
  }
  int numbers[4];
  int count = 0;
  if (!ParseNumbers(params, numbers, 4, count)) return Nothing(length);
  const bool rxvt_shift = intermediates == "$";
  if (!intermediates.empty() && !rxvt_shift) return Nothing(length);
  if (final == '~' || final == '^' || final == '@' || rxvt_shift) {
    if (rxvt_shift && final != '\0') return Nothing(length);
    for (const NumberKey& entry : kTildeNumbers) {
      if (entry.number == numbers[0]) return Key(length, entry.code, 1);
    }
    return Nothing(length);  // bracketed paste markers, F13 and up, ...
  }
  // Keys put their modifiers second ("1;5C"); a first number above 1 is a
  // report (the cursor position "12;40R" is not Shift+F3).
  if (numbers[0] > 1) return Nothing(length);
  return LookUpLetter(kCsiLetters, std::size(kCsiLetters), final, length);
}

// ESC [ ...: the Linux console's ESC [ [ A..E, X10 mouse reports (ESC [ M
// and three bytes), and the CSI grammar.
DecodedInput DecodeCsi(std::string_view bytes, bool no_more_bytes) {
  if (bytes.size() == 2) return Unfinished(2, no_more_bytes);
  if (bytes[2] == '[') {
    if (bytes.size() == 3) return Unfinished(3, no_more_bytes);
    if (bytes[3] >= 'A' && bytes[3] <= 'E') return Key(4, kScanF1 + (bytes[3] - 'A'), 1);
    return bytes[3] == kEsc ? Nothing(3) : Nothing(4);
  }
  if (bytes[2] == 'M') {
    // st's Ctrl+Delete is ESC [ M alone: what nothing follows within the
    // escape delay.
    if (bytes.size() == 3 && no_more_bytes) return Key(3, kScanDelete, 1);
    if (bytes.size() < 6) return Unfinished(bytes.size(), no_more_bytes);
    return MouseReport(6, At(bytes, 3) - 32, At(bytes, 4) - 32, At(bytes, 5) - 32, false);
  }
  std::size_t i = 2;
  while (i < bytes.size() && At(bytes, i) >= 0x30 && At(bytes, i) <= 0x3F) {
    if (++i - 2 > kMaxControlLength) return Nothing(i);
  }
  const std::string_view params = bytes.substr(2, i - 2);
  // rxvt ends Shift+key with "$", which the grammar reads as an intermediate.
  if (i < bytes.size() && bytes[i] == '$' && !params.empty() && params[0] >= '0' && params[0] <= '9') {
    return CsiMeaning(params, "$", '\0', i + 1);
  }
  const std::size_t intermediates_start = i;
  while (i < bytes.size() && At(bytes, i) >= 0x20 && At(bytes, i) <= 0x2F) {
    if (++i - 2 > kMaxControlLength) return Nothing(i);
  }
  if (i == bytes.size()) return Unfinished(i, no_more_bytes);
  if (!IsFinal(At(bytes, i))) return Nothing(i);  // broken off: what follows is read anew
  return CsiMeaning(params, bytes.substr(intermediates_start, i - intermediates_start), bytes[i], i + 1);
}

// ESC O, optionally modifiers ("ESC O 5 A"), and a final byte.
DecodedInput DecodeSs3(std::string_view bytes, bool no_more_bytes) {
  std::size_t i = 2;
  while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
    if (++i - 2 > kMaxControlLength) return Nothing(i);
  }
  if (i == bytes.size()) return Unfinished(i, no_more_bytes);
  if (!IsFinal(At(bytes, i))) return Nothing(i);
  return LookUpLetter(kSs3Letters, std::size(kSs3Letters), bytes[i], i + 1);
}

// OSC, DCS, SOS, PM and APC run to BEL or ESC \ (string terminator).
DecodedInput DecodeStringSequence(std::string_view bytes, bool no_more_bytes) {
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (i > kMaxStringLength) return Nothing(i);
    if (bytes[i] == '\a') return Nothing(i + 1);
    if (bytes[i] != kEsc) continue;
    if (i + 1 == bytes.size()) return Unfinished(i + 1, no_more_bytes);
    return bytes[i + 1] == '\\' ? Nothing(i + 2) : Nothing(i);
  }
  return Unfinished(bytes.size(), no_more_bytes);
}

// One character typed: ASCII and control codes as themselves, UTF-8 as its
// code page 437 byte where the screen has the glyph.
DecodedInput DecodeCharacter(std::string_view bytes, bool no_more_bytes) {
  const unsigned char lead = At(bytes, 0);
  if (lead < 0x80) {
    if (lead == '\r' || lead == '\n') return Key(1, kKeyEnter, 0);
    if (lead == 127 || lead == 8) return Key(1, kKeyBackspace, 0);
    if (lead == 0) return Nothing(1);
    return Key(1, lead, 0);
  }
  const std::size_t length = Utf8SequenceLength(lead);
  if (length == 0) return Nothing(1);
  for (std::size_t i = 1; i < length && i < bytes.size(); ++i) {
    if ((At(bytes, i) & 0xC0) != 0x80) return Nothing(i);
  }
  if (bytes.size() < length) return Unfinished(bytes.size(), no_more_bytes);
  char32_t code_point = 0;
  if (DecodeUtf8(std::string(bytes.substr(0, length)), 0, code_point) == 0) return Nothing(length);
  const std::uint8_t glyph = UnicodeToCp437(code_point);
  if (glyph == '?' || glyph < 0x20) return Nothing(length);
  return Key(length, glyph, 0);
}

// ESC and what follows it.
DecodedInput DecodeEscape(std::string_view bytes, bool no_more_bytes) {
  if (bytes.size() == 1) return no_more_bytes ? Key(1, kKeyEsc, 0) : Incomplete();
  switch (bytes[1]) {
    case '[':
      return DecodeCsi(bytes, no_more_bytes);
    case 'O':
      return DecodeSs3(bytes, no_more_bytes);
    case ']': case 'P': case 'X': case '^': case '_':
      return DecodeStringSequence(bytes, no_more_bytes);
    case kEsc: {
      // Alt with a key that sends a sequence (rxvt: ESC ESC [ A) is that
      // key; ESC ESC alone is Esc.
      if (bytes.size() == 2) return no_more_bytes ? Key(2, kKeyEsc, 0) : Incomplete();
      if (bytes[2] != '[' && bytes[2] != 'O') return Key(2, kKeyEsc, 0);
      DecodedInput inner = DecodeEscape(bytes.substr(1), no_more_bytes);
      if (inner.kind != DecodedInput::Kind::Incomplete) ++inner.length;
      return inner;
    }
    default: {
      // Alt with an ordinary key: both taken, no key.
      DecodedInput typed = DecodeCharacter(bytes.substr(1), no_more_bytes);
      if (typed.kind == DecodedInput::Kind::Incomplete) return typed;
      return Nothing(typed.length + 1);
    }
  }
}

}  // namespace

DecodedInput DecodeTerminalInput(std::string_view bytes, bool no_more_bytes) {
  if (bytes.empty()) return Incomplete();
  if (bytes[0] == kEsc) return DecodeEscape(bytes, no_more_bytes);
  return DecodeCharacter(bytes, no_more_bytes);
}

void TerminalInputDecoder::Feed(std::string_view bytes, long long now_ms) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_ms_ = now_ms;
}

bool TerminalInputDecoder::Next(DecodedInput& out, long long now_ms) {
  while (!pending_.empty()) {
    const DecodedInput decoded = DecodeTerminalInput(pending_, now_ms >= Deadline());
    if (decoded.kind == DecodedInput::Kind::Incomplete) return false;
    pending_.erase(0, decoded.length);
    if (decoded.kind == DecodedInput::Kind::Nothing) continue;
    out = decoded;
    return true;
  }
  return false;
}
