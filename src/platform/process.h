#pragma once
#include <string>
#include <vector>

// Ctrl-C, SIGTERM and SIGHUP only set a flag; the program ends through its
// ordinary ending path when it next looks for input or counts progress.
void ProcessInstallSignalHandlers();
// The number of the first signal received, or 0.
int ProcessPendingSignal();
void ProcessClearPendingSignal();

// Ends the process: closes every file slot, restores the terminal (showing
// last_words on the restored terminal where needed) and exits with status.
[[noreturn]] void ProcessExit(int status, const std::string& last_words);

// The last words as lines of at most width columns, broken at blanks; a word
// longer than a line is cut across lines, so nothing is lost.
std::vector<std::string> BreakLastWords(const std::string& words, int width);
