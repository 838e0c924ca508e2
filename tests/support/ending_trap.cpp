/*
 * Lets a test survive code that ends the process: EndingSteps.EndProcess is swapped for a function
 * that stores the status and jumps back, and the previous handler is restored afterwards.
 */
#include "support/ending_trap.h"

#include <csetjmp>
#include <string>

#include "shell/termination.h"

namespace {

std::jmp_buf return_point;
int trapped_status = 0;

[[noreturn]] void JumpBackToTheHarness(int status, const std::string&) {
  trapped_status = status;
  std::longjmp(return_point, 1);
}

}  // namespace

TrappedRun RunTrappingTheEnding(void (*body)()) {
  // Static, so the jump back finds it as it was set.
  static void (*previous)(int, const std::string&) = nullptr;
  previous = EndingSteps.EndProcess;
  EndingSteps.EndProcess = JumpBackToTheHarness;
  TrappedRun run;
  // Zero on the first pass, 1 after the jump.
  if (setjmp(return_point) == 0) {
    body();
  } else {
    run.ended = true;
    run.status = trapped_status;
  }
  EndingSteps.EndProcess = previous;
  return run;
}
