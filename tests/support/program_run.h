#pragma once
#include <string>
#include <vector>

// The real program (NEVRATH_BINARY) run as a script runs it: in a directory,
// with standard input from a file (or /dev/null), and standard output and
// standard error captured apart.
struct ProgramRunSetup {
  std::string input;             // bytes on standard input; empty: /dev/null
  long file_size_limit = 0;      // RLIMIT_FSIZE in bytes (0: none), SIGXFSZ ignored
  int time_limit_seconds = 30;   // a run that blocks is killed
  std::vector<std::string> environment;  // "NAME=value" set for the run, over the test's own
};

struct ProgramRunResult {
  int status = -1;        // exit status; -1 when killed by a signal
  int signal_number = 0;  // the signal that killed it (SIGALRM: it blocked)
  std::string out;
  std::string err;
};

ProgramRunResult RunProgram(const std::string& work_dir, const std::vector<std::string>& args,
                            const ProgramRunSetup& setup = {});

// Another program run the same way: command[0] is its path, or its name to
// be found on PATH.
ProgramRunResult RunCommand(const std::string& work_dir, const std::vector<std::string>& command,
                            const ProgramRunSetup& setup = {});
