#include "platform/console_backend.h"
#include "platform/process.h"
#include "platform/screen_model.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/termination.h"

// Runs once per unit of work (per pixel in the decoders), so it stays cheap:
// the backend decides how often it really looks at the input.
void ProgressTick() {
  if (++Screen.tick_counter >= Startup.TickInterval) {
    PrintText(".");
    Screen.tick_counter = 0;
  }
  int signal_number = ProcessPendingSignal();
  if (signal_number != 0) AbortOnSignal(signal_number);
  ConsoleBackend& backend = Backend();
  backend.WorkPulse();
  KeyEvent key = backend.PollKey(PollKind::Work);
  if (key.Code() == kKeyEsc) AbortProgram();
}
