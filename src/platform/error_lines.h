#pragma once
#include <string>

// Lines for standard error, each one failure a script can read. While the
// terminal screen is up and standard error is that terminal, a line written
// now would land inside the screen: such lines wait until the terminal is
// restored (ProcessExit), where the user sees them under the last screen.
void WriteErrorLine(const std::string& line);
// Writes the lines that waited (called once the terminal is restored).
void ReleaseErrorLines();
