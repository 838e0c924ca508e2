#pragma once

// A piece of work that can be given up from deep inside: RunAbandonable runs
// body and returns true when it returns, false when something it called
// gave it up with AbandonBody. The frames between are dropped without their
// destructors running, so a body must hold its state in the program-wide
// records (which the caller then resets), not in objects that own memory.
// Used where the ending, which never returns, must instead let a batch go on.
bool RunAbandonable(void (*body)());
// Gives up the innermost running body; without one, does nothing and returns.
void AbandonBody();
