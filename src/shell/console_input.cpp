#include "processes/process.h"
#include "shell/console.h"
#include "shell/termination.h"
#include "terminal/console_backend.h"

// A pending Ctrl-C, SIGTERM or SIGHUP ends the program the next time it
// looks for input.
static void EndOnPendingSignal() {
  int signal_number = ProcessPendingSignal();
  if (signal_number != 0) AbortOnSignal(signal_number);
}

KeyEvent PollKey() {
  EndOnPendingSignal();
  return Backend().PollKey(PollKind::Waiting);
}

void IdleWait() {
  EndOnPendingSignal();
  Backend().Idle();
}

KeyEvent WaitForKey() {
  for (;;) {
    KeyEvent key = PollKey();
    if (!key.Empty()) return key;
    IdleWait();
  }
}

KeyEvent WaitForKeyLower() {
  KeyEvent key = WaitForKey();
  int code = key.Code();
  if (code >= 'A' && code <= 'Z') key.text[0] = static_cast<char>(code + ('a' - 'A'));
  return key;
}

KeyEvent AskYesNo() {
  PrintText(" (Y)es or (N)o:");
  return WaitForKeyLower();
}

void PressEnterPrompt() {
  MoveCursor(23, 2);
  PrintText("Press enter to continue");
  WaitForKey();
}

void DiscardWaitingKeys() {
  EndOnPendingSignal();
  while (!Backend().PollKey(PollKind::Work).Empty()) {
  }
}

// Echoes what is typed; Backspace takes back the last character; Enter ends
// the line. Esc (also what the end of a script's input reads as) abandons
// the reply, so the caller sees an empty line.
std::string ReadLineInput(int max_length) {
  std::string line;
  for (;;) {
    KeyEvent key = WaitForKey();
    int code = key.Code();
    if (key.extended) continue;
    if (code == kKeyEnter) {
      EndLine();
      return line;
    }
    if (code == kKeyEsc) {
      EndLine();
      return std::string();
    }
    if (code == kKeyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        if (Screen.cursor_col > 0) {
          --Screen.cursor_col;
          PrintText(" ");
          --Screen.cursor_col;
        }
      }
      continue;
    }
    if (code >= 32 && static_cast<int>(line.size()) < max_length) {
      line.push_back(static_cast<char>(code));
      PrintText(key.text);
    }
  }
}

void MouseReset() { Backend().PointerReset(); }
void MouseShow() { Backend().PointerShow(true); }
void MouseHide() { Backend().PointerShow(false); }

MouseStatus MouseRead() {
  EndOnPendingSignal();
  PointerState state = Backend().PointerRead();
  return MouseStatus{state.buttons, state.x, state.y};
}

void WaitMouseRelease() {
  while (MouseRead().buttons != 0) IdleWait();
}
