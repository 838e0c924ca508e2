#pragma once
#include <string>

// The program's entry: arguments as the process got them (without argv[0]).
// Returns only when a test asks it to (it never returns in the program).
[[noreturn]] void ProgramEntry(int argc, char** argv);
[[noreturn]] void MainMenu();
// One command-line run for one argument.
void CommandLineRun(const std::string& argument);

// `--pack` stands among the arguments (before any "--").
bool IsPackCommand(int argc, char** argv);
// Packs the edited pictures of the named archives back into new archives,
// then ends the program with the packing's status.
[[noreturn]] void RunPackCommand(int argc, char** argv);

// Tells the ending what the dialog needs of it.
void RegisterEndingSteps();

// Resets every program-wide record to its start-up value and registers what
// the lower floors ask of the higher ones (for scenarios and fuzz inputs).
void ResetProgramState();
