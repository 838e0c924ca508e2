/*
 * Picks the process's console on first use and keeps it: scripted, terminal or plain, tried in
 * that order.
 */
#include "platform/console_backend.h"

#include <unistd.h>

#include "platform/scripted_console.h"

static ConsoleBackend* active_backend = nullptr;

void BackendOpen() {
  if (active_backend != nullptr) return;
  if (ScriptedInstalled()) {
    active_backend = MakeScriptedBackend();
    return;
  }
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) active_backend = MakeTerminalBackend();
  // Reached without a terminal, or when MakeTerminalBackend gave null.
  if (active_backend == nullptr) active_backend = MakePlainBackend();
}

ConsoleBackend& Backend() {
  if (active_backend == nullptr) BackendOpen();
  return *active_backend;
}

bool BackendIsOpen() { return active_backend != nullptr; }
