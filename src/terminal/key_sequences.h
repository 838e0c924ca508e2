#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/key_event.h"

// What terminals send, decoded without their terminfo entries: the key
// sequences of xterm (CSI and SS3 forms), VT220, PuTTY, rxvt, st, the Linux
// console, tmux and screen, mouse reports in SGR (1006) and X10 encoding, and
// every other escape sequence taken whole as no key.

// A mouse report in cells of the terminal (0-based).
struct PointerReport {
  enum class Action { Press, Release, Motion, WheelUp, WheelDown };
  Action action = Action::Motion;
  int button = 0;  // 0 left, 1 middle, 2 right; -1 for an X10 release (any button)
  int column = 0;
  int row = 0;
};

struct DecodedInput {
  enum class Kind {
    Incomplete,  // a sequence has begun: wait for more bytes (or the escape delay)
    Nothing,     // bytes taken whole that mean no key
    Key,
    Pointer,
  };
  Kind kind = Kind::Incomplete;
  std::size_t length = 0;  // bytes taken from the front
  KeyEvent key;
  PointerReport pointer;
};

// Decodes the first item of bytes (not empty). no_more_bytes says nothing
// further arrived within the escape delay, so a begun sequence is settled
// now: a lone Esc is Esc, any other unfinished sequence is no key.
DecodedInput DecodeTerminalInput(std::string_view bytes, bool no_more_bytes);

// The bytes read so far and the escape delay's clock. Times are
// milliseconds of any clock that never goes back.
class TerminalInputDecoder {
 public:
  explicit TerminalInputDecoder(int escape_delay_ms) : escape_delay_ms_(escape_delay_ms) {}
  void Feed(std::string_view bytes, long long now_ms);
  // The next key or pointer report; false when none is complete yet.
  bool Next(DecodedInput& out, long long now_ms);
  // A begun sequence waits for its end until this time.
  bool Waiting() const { return !pending_.empty(); }
  long long Deadline() const { return last_byte_ms_ + escape_delay_ms_; }
  void Clear() { pending_.clear(); }

 private:
  int escape_delay_ms_;
  std::string pending_;
  long long last_byte_ms_ = 0;
};
