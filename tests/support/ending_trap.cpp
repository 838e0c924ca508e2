/*
 * Turns a RunEnding thrown by body into a returned record; any other exception passes through to
 * the caller.
 */
#include "support/ending_trap.h"

#include "shell/termination.h"

TrappedRun RunTrappingTheEnding(void (*body)()) {
  TrappedRun run;
  try {
    body();
  } catch (const RunEnding& ending) {
    const EndingResult end = RunTheEnding(ending);
    run.ended = true;
    run.status = end.ExitStatus;
    run.error_words = ending.Words;
    run.last_words = end.LastWords;
  }
  return run;
}
