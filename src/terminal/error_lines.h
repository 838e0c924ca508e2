#pragma once
#include <string>

// Lines for standard error, each one failure a script can read. While the
// terminal screen is up and standard error is that terminal, a line written
// now would land inside the screen: such lines wait until the terminal is
// restored (ProcessFinish), where the user sees them under the last screen.
// Control characters (a newline typed inside an argument) show as "?", so
// one line stays one line.
void WriteErrorLine(const std::string& line);
std::string ShownOnOneLine(const std::string& text);
// Writes the lines that waited (called once the terminal is restored).
void ReleaseErrorLines();
// In a worker process: the lines that waited are the parent's to write.
void ForgetWaitingErrorLines();
