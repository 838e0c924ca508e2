#include "platform/console_backend.h"
#include "platform/process.h"
#include "platform/screen_model.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/termination.h"

// Work units between two looks at the input and the signals: a look costs
// far more than a unit of work, and a few hundred units pass in microseconds.
static constexpr int kTicksPerLook = 256;

void ProgressDot() {
  PrintText(".");
  Screen.tick_counter = 0;
}

void ProgressLook() {
  Screen.ticks_until_look = kTicksPerLook;
  int signal_number = ProcessPendingSignal();
  if (signal_number != 0) AbortOnSignal(signal_number);
  ConsoleBackend& backend = Backend();
  backend.WorkPulse();
  KeyEvent key = backend.PollKey(PollKind::Work);
  if (key.Code() == kKeyEsc) AbortOnEsc();
}

void ProgressTicks(std::int32_t count) {
  if (count <= 0) return;
  const std::int32_t interval = Startup.TickInterval;
  if (interval <= 1) {
    for (std::int32_t n = 0; n < count; ++n) ProgressTick();
    return;
  }
  // Dots fall where the counter reaches the interval.
  std::int32_t left = count;
  while (left > 0) {
    const std::int32_t to_dot = interval - Screen.tick_counter;
    if (left < to_dot) {
      Screen.tick_counter = static_cast<std::int16_t>(Screen.tick_counter + left);
      break;
    }
    left -= to_dot;
    ProgressDot();
  }
  Screen.ticks_until_look -= count;
  if (Screen.ticks_until_look <= 0) ProgressLook();
}
