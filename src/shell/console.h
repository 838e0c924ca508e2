#pragma once
#include <cstdint>
#include <string>

#include "shell/startup.h"
#include "terminal/key_event.h"
#include "terminal/screen_model.h"

// The console text interface: every screen output and every key and pointer
// input of the program passes through these routines.

// Screen
void OpenConsole();
void ClearScreen();
void MoveCursor(int row, int column);
void PrintText(const std::string& text);  // code page 437 bytes, no control codes
// count of one character, as PrintText of them would draw them.
void PrintRepeated(std::uint8_t ch, int count);
void EndLine();
void EndLineIndented();
void IndentCursor();
void SetTextColour(int code);
std::uint8_t AttributeForColourCode(int code);

// Keyboard
KeyEvent PollKey();
KeyEvent WaitForKey();
KeyEvent WaitForKeyLower();
KeyEvent AskYesNo();
void PressEnterPrompt();
// Sleeps until input arrives or a short interval passes; every loop that
// waits for a key or a click calls it between its polls so an idle screen
// uses no CPU.
void IdleWait();
// Takes any keys already waiting (the discarding before a typed reply).
void DiscardWaitingKeys();
// The console's own line input: echo, Backspace, Enter; at most max_length
// characters.
std::string ReadLineInput(int max_length);

// Pointer
void MouseReset();
void MouseShow();
void MouseHide();
struct MouseStatus {
  int buttons = 0;
  int x = 0;
  int y = 0;
};
MouseStatus MouseRead();
void WaitMouseRelease();

// Progress: counts one unit of work, prints a dot every TickInterval units
// and lets Esc end the program. It runs once per pixel, so the counting is
// inline and the input is looked at only now and then.
void ProgressDot();
void ProgressLook();
// The dots due and the look at the input for count units (ProgressTicks).
void ProgressTicksDue(std::int32_t count);
inline void ProgressTick() {
  if (++Screen.tick_counter >= Startup.TickInterval) ProgressDot();
  if (--Screen.ticks_until_look <= 0) ProgressLook();
}
// count units at once, exactly as count calls of ProgressTick would show
// them (the same dots), for loops that handle many units in one step.
inline void ProgressTicks(std::int32_t count) {
  if (count <= 0) return;
  // No dot and no look at the input fall within them: just the counting.
  if (Screen.tick_counter + count < Startup.TickInterval && Screen.ticks_until_look > count) {
    Screen.tick_counter = static_cast<std::int16_t>(Screen.tick_counter + count);
    Screen.ticks_until_look -= count;
    return;
  }
  ProgressTicksDue(count);
}

// The two halves of ProgressTicks, for work whose dots are shown later
// than the work is done: the looks at the input and the signals that count
// units call for as they are done, and their dots when they are due to be
// shown. Both together show what ProgressTicks(count) shows.
inline void ProgressLooks(std::int32_t count) {
  Screen.ticks_until_look -= count;
  if (Screen.ticks_until_look <= 0) ProgressLook();
}
void ProgressDots(std::int32_t count);

// Numbers and texts
std::string NumberField(std::int16_t value);
std::string NumberText(std::int16_t value);
std::string TrimText(const std::string& text);
