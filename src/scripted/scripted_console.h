#pragma once
#include <string>

class ConsoleBackend;

// The scripted console for tests: a queue of keys, typed text and pointer
// events, and the 80 x 25 grid to read back. Install it before the program
// opens its console.
void ScriptedInstall();
ConsoleBackend* MakeScriptedBackend();

// A key the program reads when it waits for one. during_work: the key is
// pressed while work runs, so a work poll (ProgressTick) takes it too.
void ScriptedKey(int code, bool extended = false, bool during_work = false);
// Each character as a key; "\n" and "\r" become Enter.
void ScriptedText(const std::string& text);
// A pointer state change at a screen cell (row, column): buttons held
// afterwards. A click is a press (buttons 1) followed by a release (0).
void ScriptedPointer(int buttons, int row, int col);
void ScriptedClick(int row, int col);
// Stops the program when it next waits for input: the final grid is the
// screen as the user sees it at that wait (ScenarioResult::stopped).
void ScriptedStop();
// Raises a signal (SIGINT, SIGTERM, SIGHUP) when the program next waits.
void ScriptedSignal(int signal_number);
int ScriptedPending();  // input items still queued

// The grid: a row's 80 characters as code page 437 bytes, a cell's attribute.
std::string ScriptedRow(int row);
int ScriptedAttr(int row, int col);
// The whole screen as 25 lines of text, for failure messages.
std::string ScriptedScreenDump();

// When the process ends, the scripted backend writes the final grid, the
// cursor and the exit status to this descriptor (used by the scenario runner
// that runs a whole program in a child process).
void ScriptedSetReportFd(int fd);
// Writes that report now: ended through the ending path, or returned.
void ScriptedWriteReport(bool ended, int status);
// Empties the queue and releases the pointer (ScriptedInstall does this too).
void ScriptedReset();
