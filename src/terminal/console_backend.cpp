/*
 * Holds the process's one current console, picked on first use and kept until a forked worker
 * swaps in a plain stream. An installed backend is consulted only while nothing is open, so it has
 * to be set before the first Backend() call.
 */
#include "terminal/console_backend.h"

#include <unistd.h>

static ConsoleBackend* active_backend = nullptr;
static ConsoleBackend* installed_backend = nullptr;

void InstallConsoleBackend(ConsoleBackend* backend) { installed_backend = backend; }

void ChooseQuietBackend() {
  if (installed_backend == nullptr && active_backend == nullptr) installed_backend = MakeQuietBackend();
}

void BackendOpen() {
  if (active_backend != nullptr) return;
  if (installed_backend != nullptr) {
    active_backend = installed_backend;
    return;
  }
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) active_backend = MakeTerminalBackend();
  // Covers both a redirected stream and a terminal that could not be opened.
  if (active_backend == nullptr) active_backend = MakePlainBackend();
}

ConsoleBackend& Backend() {
  if (active_backend == nullptr) BackendOpen();
  return *active_backend;
}

bool BackendIsOpen() { return active_backend != nullptr; }

void BackendBecomeWorkerStream() {
  TerminalBackendAbandon();
  // The parent's backend object stays allocated: closing it would act on
  // the parent's terminal.
  active_backend = MakePlainBackend();
}
