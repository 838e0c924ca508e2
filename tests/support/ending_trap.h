#pragma once
#include <string>

// Runs a piece of the program in this process and takes its ending back: an
// error report, an Esc or a signal unwinds out of the piece to here, where
// the ending's own steps run (the screen's last words, the clean-up), and
// the process goes on.
//
// What the ending leaves the process holds is the caller's to release, as the
// end of the process would: every slot (SlotsCloseAll), the run's files, and
// every program-wide record (ResetProgramState).
struct TrappedRun {
  bool ended = false;  // through the ending (else body returned)
  int status = 0;      // the ending's exit status
  std::string error_words;  // the error report's words, when one ended it
  std::string last_words;   // what the restored terminal would show
};

TrappedRun RunTrappingTheEnding(void (*body)());
