#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// The real program (NEVRATH_BINARY) run as a script runs it: in a directory,
// with standard input from a file (or /dev/null), and standard output and
// standard error captured apart.
struct ProgramRunSetup {
  std::string input;             // bytes on standard input; empty: /dev/null
  long file_size_limit = 0;      // RLIMIT_FSIZE in bytes (0: none), SIGXFSZ ignored
  long address_space_limit = 0;  // RLIMIT_AS in bytes (0: none): memory runs out past it
  int open_files_limit = 0;      // RLIMIT_NOFILE (0: as inherited)
  int time_limit_seconds = 30;   // a run that blocks is killed
  // Standard output goes to this file (such as /dev/full) instead of being
  // captured.
  std::string output_file;
  std::vector<std::string> environment;  // "NAME=value" set for the run, over the test's own
  // Run through this command, which runs the program with the arguments
  // it is given last (a shell that mounts a file system first).
  std::vector<std::string> wrapper;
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

// The same, started and waited for apart, for a test that acts while the
// program runs.
struct StartedProgram {
  pid_t pid = -1;
  std::string out_name;
  std::string err_name;
  std::string in_name;
};
StartedProgram StartProgram(const std::string& work_dir, const std::vector<std::string>& args,
                            const ProgramRunSetup& setup = {});
ProgramRunResult WaitForProgram(StartedProgram& started);

// Processes (other than this one) that hold the file open, by their ids.
std::vector<pid_t> ProcessesHolding(const std::string& path);

// Whether the system lets a test mount a small file system of its own
// (tmpfs in a user and mount namespace of its own, through unshare).
bool OwnMountsPossible();
