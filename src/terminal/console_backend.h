#pragma once
#include <string>

#include "terminal/key_event.h"

// A backend shows the screen model and supplies keys and the pointer.
//   terminal: ncursesw, used when standard input and output are terminals;
//   plain:    a readable text stream, used in scripts and pipes;
//   scripted: a queue of input and a readable grid, used by the tests;
//   quiet:    shows nothing and takes no keys, for runs whose words are
//             their own lines on standard output (packing archives).
enum class BackendKind { Terminal, Plain, Scripted, Quiet };

// Which poll is asking: a waiting loop (WaitForKey, the picker's and the
// dialog's waits) or running work (ProgressTick, discarding keys before the
// number reply). At the end of standard input a waiting poll gets Esc; a work
// poll gets nothing. The plain and scripted backends hand a work poll only an
// Esc (or, scripted, a key queued as typed during work) and leave other keys
// waiting so a script can type its answers ahead.
// A look between work (the parent of worker processes, waiting for them)
// is a work poll that looks at the input every time it is asked.
enum class PollKind { Waiting, Work, BetweenWork };

struct PointerState {
  int buttons = 0;  // bit 0 left, bit 1 right
  int x = 0;        // pixels of an 8 x 8 cell grid
  int y = 0;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  virtual BackendKind Kind() const = 0;
  // The grid changed at a cell, scrolled, or was cleared (the plain stream
  // turns these into text; the others just redraw from the grid).
  virtual void CellChanged(int row, int col) = 0;
  // count cells of one row changed from col on, as count calls of
  // CellChanged in turn would tell (a row of progress dots at once).
  virtual void CellsChanged(int row, int col, int count) {
    for (int n = 0; n < count; ++n) CellChanged(row, col + n);
  }
  virtual void Scrolled() = 0;
  virtual void Cleared() = 0;
  // Never waits.
  virtual KeyEvent PollKey(PollKind kind) = 0;
  // Shows the screen and sleeps until input arrives or a short interval
  // passes, so an idle wait uses no CPU.
  virtual void Idle() = 0;
  // Called often while work runs; shows the screen now and then.
  virtual void WorkPulse() = 0;
  virtual void PointerReset() = 0;
  virtual void PointerShow(bool visible) = 0;
  virtual PointerState PointerRead() = 0;
  // Restores the terminal; last_words (may be empty) are the final message of
  // an unfinished run, printed again where a separate screen was dropped.
  virtual void Close(const std::string& last_words, int exit_status) = 0;
  // Sends what the stream holds so far (the plain stream buffers its text).
  virtual void FlushOutput() {}
  // Writes text that another process printed through a plain stream straight
  // into this one; false where the console is no text stream.
  virtual bool WriteThrough(const std::string&) { return false; }
};

// Opens the backend: one installed before the console opens (the tests'
// scripted console), else the terminal when standard input and output are
// terminals and the terminal can be opened, else the plain stream.
void BackendOpen();
ConsoleBackend& Backend();
bool BackendIsOpen();

// Factories, one per backend file.
ConsoleBackend* MakeTerminalBackend();  // nullptr when the terminal cannot be opened
ConsoleBackend* MakePlainBackend();
ConsoleBackend* MakeQuietBackend();
// Makes the quiet backend the one BackendOpen opens, unless another was
// installed (the tests' scripted console stays).
void ChooseQuietBackend();
// Makes backend the one BackendOpen opens (test support installs its own;
// the program never calls it).
void InstallConsoleBackend(ConsoleBackend* backend);

// In a worker process made by fork: the console becomes a plain text stream
// on the worker's own standard output. The parent's console is left as it
// is, never closed from here: the terminal is the parent's to restore.
void BackendBecomeWorkerStream();
// The terminal backend's part of that: it forgets the terminal it opened.
void TerminalBackendAbandon();

// Quiet plain console (--quiet): the text stream shows nothing until the
// quiet is lifted (the error report lifts it for its screen). The terminal
// and scripted consoles are not affected.
void SetPlainConsoleQuiet(bool quiet);
