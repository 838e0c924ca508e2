#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Program-wide values of the start-up and main menu.
struct StartupRecord {
  // The current command-line argument, trimmed and lower-cased. Each argument
  // of the process is one command-line run, in the order given.
  std::string CommandArgument;
  std::vector<std::string> Arguments;
  std::int16_t TickInterval = 64;
  std::int16_t CompanionState = -1;
};
extern StartupRecord Startup;

// The program's entry: arguments as the process got them (without argv[0]).
// Returns only when a test asks it to (it never returns in the program).
[[noreturn]] void ProgramEntry(int argc, char** argv);
void ShowTitle();
[[noreturn]] void MainMenu();
// One command-line run for one argument.
void CommandLineRun(const std::string& argument);

// Resets every program-wide record to its start-up value (for scenarios).
void ResetProgramState();
