#pragma once
#include <cstdint>
#include <string>

// The program's entry: arguments as the process got them (without argv[0]).
// Returns the exit status once the run has ended (the terminal restored,
// the work files gone).
int ProgramEntry(int argc, char** argv);
// Where the run's ending is caught: the ending's steps, then the process's
// last steps (the terminal restored, the lines that waited written).
// Returns the exit status.
struct RunEnding;
int EndProgram(const RunEnding& ending);
[[noreturn]] void MainMenu();
// One command-line run for one argument, as typed (trimmed). False when it
// failed (its line is on standard error): its directory could not be
// entered, it matched nothing, or an archive failed under --keep-going.
bool CommandLineRun(const std::string& argument);

// Packs the edited pictures of the named archives back into new archives.
// Returns the packing's exit status.
struct ProgramOptions;
int RunPackCommand(const ProgramOptions& options);

// `--show` and `--contact-sheet`: whether the run has where to draw (--show
// draws in a terminal unless --show=symbols asks for symbols anyway); the
// usage error's line on standard error when not.
bool PreviewHasItsOutput(const ProgramOptions& options);
// The pictures of the named archives drawn in the terminal or put on one
// sheet instead of written. Never returns: the run ends by the ending it
// throws, with the conversion's status.
[[noreturn]] void RunPreviewCommand(const ProgramOptions& options);

// The command-line runs of Startup.Arguments, one after another in this
// process, each starting in the first one's directory; the first failure
// ends them unless --keep-going.
void RunArgumentsInOrder(const std::string& first_directory, const std::string& first_input);

// Where a command-line argument points: its directory entered (the input
// directory, and the picture directory where -o gives one), the run's report
// naming it, and the pattern left for the art list. Prints nothing.
struct ArgumentPlace {
  std::string Pattern;
  bool Entered = true;
  std::uint8_t Failure = 0;  // the ErrorCode of entering its directory
};
ArgumentPlace EnterArgument(const std::string& argument);

// Tells the ending what the dialog needs of it.
void RegisterEndingSteps();
// The start of a run whose words are its own lines on standard output
// (packing, --show, --contact-sheet): the ending steps and signal handlers,
// the quiet console (the conversion's screens are never shown) and the
// settings.
void OpenQuietRun();

// Resets every program-wide record to its start-up value and registers what
// the lower floors ask of the higher ones (for scenarios and fuzz inputs).
void ResetProgramState();
