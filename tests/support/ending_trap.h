#pragma once

// Runs a piece of the program in this process and takes its ending back: the
// ending's last step (EndingSteps.EndProcess) becomes a jump back into this
// call, so an error report, an Esc or a signal ends the piece instead of the
// process. No exceptions: the jump leaves the frames between here and the
// ending without running anything of theirs, which is sound because the
// routines that can reach the ending hold nothing that owns memory across
// such a call (termination.h), and body must hold nothing either.
//
// What the ending leaves the process holds is the caller's to release, as the
// end of the process would: every slot (SlotsCloseAll), the run's files, and
// every program-wide record (ResetProgramState).
struct TrappedRun {
  bool ended = false;  // through the ending (else body returned)
  int status = 0;      // the ending's exit status
};

// The previous last step is put back before this returns.
TrappedRun RunTrappingTheEnding(void (*body)());
