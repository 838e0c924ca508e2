/*
 * Forks a child, points its standard streams at files, applies the limits and executes the
 * program. Starting and waiting are separate steps joined by a StartedProgram, which carries the
 * child's id and the names of its temporary files. WaitForProgram reads and deletes those files,
 * so a started run must be waited for exactly once. The remaining helpers search /proc for holders
 * of a file and probe whether private mounts work.
 */
#include "support/program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/temp_dir.h"

namespace {

std::string MakeCaptureFile(const char* pattern) {
  std::string name = pattern;
  // mkstemp writes the chosen name over the X's, so it needs a copy it may change.
  const int fd = mkstemp(name.data());
  if (fd < 0) std::abort();
  close(fd);
  return name;
}

void Limit(int resource, long value) {
  // Soft and hard limits are set alike, so an unprivileged program cannot raise its own again;
  // both last across exec.
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  setrlimit(resource, &limit);
}

// Starts file with argv (argv[0] included) as set up; a file without "/" is
// looked up on PATH.
StartedProgram StartExecutable(const std::string& file, const std::string& work_dir,
                               const std::vector<std::string>& args, const ProgramRunSetup& setup) {
  StartedProgram started;
  started.out_name = MakeCaptureFile("/tmp/nevrath-run-out-XXXXXX");
  started.err_name = MakeCaptureFile("/tmp/nevrath-run-err-XXXXXX");
  started.in_name = MakeCaptureFile("/tmp/nevrath-run-in-XXXXXX");
  WriteWholeFile(started.in_name, setup.input);

  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // putenv keeps the pointer it is given instead of copying, so these strings have to live until
  // exec.
  std::vector<std::string> environment = setup.environment;

  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int input = open(setup.input.empty() ? "/dev/null" : started.in_name.c_str(), O_RDONLY);
    // Opened before the chdir below, so a relative output_file is found from the test's directory.
    // Without O_CREAT, it must already exist.
    const int output = setup.output_file.empty() ? open(started.out_name.c_str(), O_WRONLY)
                                                 : open(setup.output_file.c_str(), O_WRONLY);
    const int errors = open(started.err_name.c_str(), O_WRONLY);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    // Nothing of the test's own is handed on: a limit on open files counts
    // the program's alone.
    close_range(3, ~0U, 0);
    if (chdir(work_dir.c_str()) != 0) _exit(126);
    for (std::string& setting : environment) putenv(setting.data());
    if (setup.file_size_limit > 0) {
      // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
      // instead of killing the program.
      signal(SIGXFSZ, SIG_IGN);
      Limit(RLIMIT_FSIZE, setup.file_size_limit);
    }
    if (setup.address_space_limit > 0) Limit(RLIMIT_AS, setup.address_space_limit);
    if (setup.open_files_limit > 0) Limit(RLIMIT_NOFILE, setup.open_files_limit);
    alarm(static_cast<unsigned>(setup.time_limit_seconds));  // stays set across exec
    execvp(file.c_str(), argv.data());
    // Reached only when execvp fails. _exit keeps the child from running the test's exit handlers
    // or flushing its copied buffers.
    _exit(127);
  }
  started.pid = child;
  return started;
}

}  // namespace

StartedProgram StartProgram(const std::string& work_dir, const std::vector<std::string>& args,
                            const ProgramRunSetup& setup) {
  // Through the wrapper, the program's path is the wrapper's last word.
  std::vector<std::string> argv = setup.wrapper;
  // Run directly, the program sees "nevrath" as argv[0]. With the wrapper sh, -c, SCRIPT, the
  // binary's path becomes the script's $0 and args its "$@".
  argv.push_back(setup.wrapper.empty() ? std::string("nevrath") : std::string(NEVRATH_BINARY));
  argv.insert(argv.end(), args.begin(), args.end());
  return StartExecutable(setup.wrapper.empty() ? std::string(NEVRATH_BINARY) : argv.front(), work_dir, argv, setup);
}

ProgramRunResult WaitForProgram(StartedProgram& started) {
  int wait_status = 0;
  // Waiting before reading cannot deadlock: output goes to files, so the child never blocks on a
  // full pipe.
  waitpid(started.pid, &wait_status, 0);
  ProgramRunResult result;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal_number = WTERMSIG(wait_status);
  result.out = ReadWholeFile(started.out_name);
  result.err = ReadWholeFile(started.err_name);
  for (const std::string& name : {started.out_name, started.err_name, started.in_name}) unlink(name.c_str());
  // waitpid takes -1 as any child, so a second wait on this record could reap another run.
  started.pid = -1;
  return result;
}

ProgramRunResult RunProgram(const std::string& work_dir, const std::vector<std::string>& args,
                            const ProgramRunSetup& setup) {
  StartedProgram started = StartProgram(work_dir, args, setup);
  return WaitForProgram(started);
}

ProgramRunResult RunCommand(const std::string& work_dir, const std::vector<std::string>& command,
                            const ProgramRunSetup& setup) {
  StartedProgram started = StartExecutable(command.at(0), work_dir, command, setup);
  return WaitForProgram(started);
}

std::vector<pid_t> ProcessesHolding(const std::string& path) {
  std::vector<pid_t> holders;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return holders;
  while (const dirent* process = readdir(processes)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(process->d_name));
    // atoi gives 0 for names that are not numbers, such as "self" or "meminfo", which drops them
    // here.
    if (pid <= 0 || pid == getpid()) continue;
    const std::string fds = std::string("/proc/") + process->d_name + "/fd";
    DIR* descriptors = opendir(fds.c_str());
    // A process that has ended or whose descriptors may not be read is passed over, so it is
    // missing from the result.
    if (descriptors == nullptr) continue;
    while (const dirent* fd = readdir(descriptors)) {
      char target[PATH_MAX];
      const ssize_t length = readlink((fds + "/" + fd->d_name).c_str(), target, sizeof target - 1);
      if (length <= 0) continue;
      // The kernel gives the absolute path with links resolved, and path must be spelled the same
      // way to match.
      if (std::string(target, static_cast<std::size_t>(length)) == path) {
        holders.push_back(pid);
        break;
      }
    }
    closedir(descriptors);
  }
  closedir(processes);
  return holders;
}

bool OwnMountsPossible() {
  // Tried once per test process and remembered. The trial mount lives in the shell's own namespace
  // and vanishes with it.
  static const bool possible =
      std::system("unshare -Urm sh -c 'mount -t tmpfs -o size=64k tmpfs /tmp' >/dev/null 2>&1") == 0;
  return possible;
}
