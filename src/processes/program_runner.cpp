#include "processes/program_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_slots.h"

extern char** environ;

int RunProgram(const std::string& dos_program, const std::string& command_tail) {
  ErrorCode = 0;
  std::string host;
  if (!ResolveDosPath(dos_program, host)) return -1;
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    ErrorCode = DosErrorFromHost(errno, host);
    return -1;
  }
  if (!S_ISREG(info.st_mode) || access(host.c_str(), X_OK) != 0) {
    ErrorCode = kErrAccessDenied;
    return -1;
  }

  // The program itself is started, never a shell: the tail reaches it as one
  // argument, whatever characters it holds.
  std::string tail = command_tail;
  char* argv[3] = {host.data(), tail.empty() ? nullptr : tail.data(), nullptr};

  // The child starts with the signals the program handles or ignores back at
  // their defaults and none blocked.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
    sigaddset(&defaults, signal_number);
  }
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  SlotsFlushAll();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, host.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ErrorCode = DosErrorFromHost(spawned, host);
    return -1;
  }

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      ErrorCode = kErrGeneralFailure;
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by a signal ends as a shell would report it.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}
