#include "support/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/temp_dir.h"

namespace {

int MakeCaptureFile(char* name) {
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  return fd;
}

// Runs file with argv (argv[0] included) as set up; a file without "/" is
// looked up on PATH.
ProgramRunResult RunExecutable(const std::string& file, const std::string& work_dir,
                               const std::vector<std::string>& args, const ProgramRunSetup& setup) {
  char out_name[] = "/tmp/nevrath-run-out-XXXXXX";
  char err_name[] = "/tmp/nevrath-run-err-XXXXXX";
  char in_name[] = "/tmp/nevrath-run-in-XXXXXX";
  const int out_fd = MakeCaptureFile(out_name);
  const int err_fd = MakeCaptureFile(err_name);
  const int in_fd = MakeCaptureFile(in_name);
  WriteWholeFile(in_name, setup.input);

  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = setup.environment;

  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int input = setup.input.empty() ? open("/dev/null", O_RDONLY) : open(in_name, O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    if (chdir(work_dir.c_str()) != 0) _exit(126);
    for (std::string& setting : environment) putenv(setting.data());
    if (setup.file_size_limit > 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(setup.file_size_limit), static_cast<rlim_t>(setup.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    alarm(static_cast<unsigned>(setup.time_limit_seconds));  // stays set across exec
    execvp(file.c_str(), argv.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  ProgramRunResult result;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal_number = WTERMSIG(wait_status);
  result.out = ReadWholeFile(out_name);
  result.err = ReadWholeFile(err_name);
  for (const int fd : {out_fd, err_fd, in_fd}) close(fd);
  for (const char* name : {out_name, err_name, in_name}) unlink(name);
  return result;
}

}  // namespace

ProgramRunResult RunProgram(const std::string& work_dir, const std::vector<std::string>& args,
                            const ProgramRunSetup& setup) {
  std::vector<std::string> argv = {"nevrath"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunExecutable(NEVRATH_BINARY, work_dir, argv, setup);
}

ProgramRunResult RunCommand(const std::string& work_dir, const std::vector<std::string>& command,
                            const ProgramRunSetup& setup) {
  return RunExecutable(command.at(0), work_dir, command, setup);
}
