#include "platform/console_backend.h"
#include "platform/process.h"
#include "platform/screen_model.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/termination.h"

// Work units between two looks at the input and the signals: a look costs
// far more than a unit of work, and a few hundred units pass in microseconds.
static constexpr int kTicksPerLook = 256;

// Runs once per unit of work (per pixel in the decoders), so it stays cheap:
// the dots are counted on every unit, the input is looked at now and then.
void ProgressTick() {
  if (++Screen.tick_counter >= Startup.TickInterval) {
    PrintText(".");
    Screen.tick_counter = 0;
  }
  if (--Screen.ticks_until_look > 0) return;
  Screen.ticks_until_look = kTicksPerLook;
  int signal_number = ProcessPendingSignal();
  if (signal_number != 0) AbortOnSignal(signal_number);
  ConsoleBackend& backend = Backend();
  backend.WorkPulse();
  KeyEvent key = backend.PollKey(PollKind::Work);
  if (key.Code() == kKeyEsc) AbortProgram();
}
