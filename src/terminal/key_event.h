#pragma once
#include <string>

// One key read: an empty text (no key) or one character, and a flag that
// tells an extended key (arrows, page keys, function keys) from an ordinary
// one. For an extended key the character is its scan code.
struct KeyEvent {
  std::string text;
  int extended = 0;

  // Character code of the key text, 0 for no key.
  int Code() const { return text.empty() ? 0 : static_cast<unsigned char>(text[0]); }
  bool Empty() const { return text.empty(); }
};

inline KeyEvent MakeKey(int code, int extended = 0) {
  KeyEvent key;
  key.text.assign(1, static_cast<char>(code));
  key.extended = extended;
  return key;
}

// Scan codes of the extended keys the system acts on.
enum : int {
  kScanShiftTab = 15,
  kScanHome = 71,
  kScanUp = 72,
  kScanPageUp = 73,
  kScanLeft = 75,
  kScanCentre = 76,  // the keypad's 5 with Num Lock off
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPageDown = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanF1 = 59,  // F1..F10 are 59..68
  kScanF11 = 133,
  kScanF12 = 134,
};

enum : int { kKeyBackspace = 8, kKeyEnter = 13, kKeyEsc = 27 };
