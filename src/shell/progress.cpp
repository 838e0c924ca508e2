#include <string>

#include "processes/process.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "terminal/console_backend.h"
#include "terminal/screen_model.h"

// Work units between two looks at the input and the signals: a look costs
// far more than a unit of work, and a few hundred units pass in microseconds.
static constexpr int kTicksPerLook = 256;

namespace {

// The dot's text is made once: a dot falls due once every TickInterval
// units, millions of times over a large image.
const std::string kDot = ".";

void DrawDot() { PrintText(kDot); }

}  // namespace

void ProgressDot() {
  DrawDot();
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

void ProgressDots(std::int32_t count) {
  if (count <= 0) return;
  const std::int32_t interval = Startup.TickInterval;
  if (interval <= 1) {
    for (std::int32_t n = 0; n < count; ++n) {
      if (++Screen.tick_counter >= interval) ProgressDot();
    }
    return;
  }
  const std::int32_t total = Screen.tick_counter + count;
  Screen.tick_counter = static_cast<std::int16_t>(total % interval);
  PrintRepeated('.', total / interval);
}

void ProgressTicksDue(std::int32_t count) {
  const std::int32_t interval = Startup.TickInterval;
  if (interval <= 1) {
    for (std::int32_t n = 0; n < count; ++n) ProgressTick();
    return;
  }
  // A dot wherever the counter reaches the interval: the counting is
  // arithmetic, and only the dots due are drawn.
  const std::int32_t total = Screen.tick_counter + count;
  Screen.tick_counter = static_cast<std::int16_t>(total % interval);
  PrintRepeated('.', total / interval);
  Screen.ticks_until_look -= count;
  if (Screen.ticks_until_look <= 0) ProgressLook();
}
