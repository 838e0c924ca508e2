/*
 * Forks copies of the program that each run one function, and lets the parent wait for them and
 * stop them. WorkerStart sets up a pipe and a SIGCHLD handler before forking; the handler's byte
 * wakes the poll in WorkerWait, which then collects the ended child. The worker sheds the parent's
 * pipe, handler and input, can turn its output into capture files, and leaves through ProcessExit
 * with the function's result as status.
 */
#include "platform/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/console_backend.h"
#include "platform/dos_path.h"
#include "platform/error_code.h"
#include "platform/error_lines.h"
#include "platform/process.h"
#include "platform/work_directory.h"

namespace {

// A worker's end wakes the parent's wait through this pipe, so waiting
// costs nothing and answers at once.
int ended_pipe[2] = {-1, -1};

// Runs inside a signal, so it puts errno back for the code it interrupted. A full pipe loses the
// byte harmlessly: those already in it wake the wait.
void NoteWorkerEnded(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(ended_pipe[1], &byte, 1);
  errno = saved;
}

// Does its work once per process. The pipe comes before the handler that writes to it, and its
// nonblocking ends keep the handler from stalling and let DrainEndedPipe stop at an empty pipe.
bool EndedPipeReady() {
  if (ended_pipe[0] >= 0) return true;
  if (pipe2(ended_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    return false;
  }
  struct sigaction action {};
  action.sa_handler = NoteWorkerEnded;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
  return true;
}

void DrainEndedPipe() {
  char bytes[64];
  while (read(ended_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Sets ErrorCode on failure only, so the caller clears it first. A short write goes on from done:
// if 4 of 10 bytes went out, the next call offers 6.
void WriteAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, bytes + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ErrorCode = written < 0 ? DosErrorFromHost(errno, "") : std::uint8_t{kErrShortWrite};
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

// What the worker was given of the parent that is the parent's alone.
void BecomeWorker() {
  // Asked for before the parent is checked: a parent that died earlier sends no signal, and the
  // check below catches that case.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) _exit(128 + SIGTERM);  // the parent is already gone
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  // The handler goes before the pipe, or it could write to a closed descriptor.
  sigaction(SIGCHLD, &defaults, nullptr);
  close(ended_pipe[0]);
  close(ended_pipe[1]);
  // With -1 here, EndedPipeReady builds a new pipe should this worker start workers itself.
  ended_pipe[0] = ended_pipe[1] = -1;
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing >= 0) {
    dup2(nothing, STDIN_FILENO);
    close(nothing);
  }
  ProcessClearPendingSignal();
  ForgetWaitingErrorLines();
  BackendBecomeWorkerStream();
}

}  // namespace

int WorkersCoreCount() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online < 1 ? 1 : static_cast<int>(online);
}

int CaptureFileOpen() {
  ErrorCode = 0;
  const int directory = WorkDirectoryDescriptor();
  if (directory < 0) return -1;
  int fd = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a name of the run's own, taken
    // away at once.
    static unsigned serial = 0;
    const std::string name = "capture-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    fd = openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) unlinkat(directory, name.c_str(), 0);
  }
  if (fd < 0) ErrorCode = DosErrorFromHost(errno, "");
  return fd;
}

void CaptureFileClose(int fd) {
  if (fd >= 0) close(fd);
}

void CaptureFileRead(int fd, void (*take)(const char*, std::size_t, void*), void* context) {
  ErrorCode = 0;
  char buffer[16384];
  off_t at = 0;
  for (;;) {
    // Reading by position leaves the descriptor's shared offset alone, so writing can go on where
    // it stood.
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ErrorCode = DosErrorFromHost(errno, "");
    if (got <= 0) return;
    take(buffer, static_cast<std::size_t>(got), context);
    at += got;
  }
}

void CaptureFileAppend(int fd, const std::string& bytes) {
  ErrorCode = 0;
  WriteAll(fd, bytes.data(), bytes.size());
}

int WorkerStart(int (*body)(int), int argument) {
  ErrorCode = 0;
  if (!EndedPipeReady()) return -1;
  // Nothing buffered may be printed twice, once by each process.
  if (BackendIsOpen()) Backend().FlushOutput();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    return -1;
  }
  if (child > 0) return static_cast<int>(child);
  BecomeWorker();
  const int status = body(argument);
  // Does not return, so the worker cannot run on into the parent's code.
  ProcessExit(status, "");
}

void WorkerCaptureInto(int out_fd, int err_fd) {
  if (BackendIsOpen()) Backend().FlushOutput();
  std::fflush(nullptr);
  dup2(out_fd, STDOUT_FILENO);
  dup2(err_fd, STDERR_FILENO);
}

// Looks for an ended worker, waits once if there is none, then looks again. Draining comes before
// the second look, so an end after the drain leaves a fresh byte. Two ends drained together lose
// nothing, since the next call looks before it waits.
int WorkerWait(int timeout_ms, int& status) {
  for (int round = 0; round < 2; ++round) {
    int raw = 0;
    const pid_t ended = waitpid(-1, &raw, WNOHANG);
    if (ended > 0) {
      // An exit with 3 gives 3; a death by SIGTERM (15) gives 143.
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
      return static_cast<int>(ended);
    }
    if (round == 1 || ended_pipe[0] < 0) break;
    pollfd wake{ended_pipe[0], POLLIN, 0};
    // A signal to the parent cuts the wait short (EINTR).
    poll(&wake, 1, timeout_ms);
    DrainEndedPipe();
  }
  return 0;
}

// The test matters: kill with 0 or a negative number addresses whole groups of processes.
void WorkerStop(int worker) {
  if (worker > 0) kill(static_cast<pid_t>(worker), SIGTERM);
}
