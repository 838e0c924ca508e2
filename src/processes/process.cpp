#include "processes/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "files/file_slots.h"
#include "terminal/console_backend.h"
#include "terminal/error_lines.h"
#include "terminal/standard_streams.h"

namespace {

volatile std::sig_atomic_t pending_signal = 0;

// Only the first signal counts; the program ends through its ordinary path
// the next time it looks for input.
void NoteSignal(int signal_number) {
  if (pending_signal == 0) pending_signal = signal_number;
}

}  // namespace

void ProcessOpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free number, which is fd itself.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

void ProcessInstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: an idle wait wakes up at once
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the starting shell ignores stays ignored (nohup, background
    // jobs of a shell without job control).
    struct sigaction inherited {};
    if (sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }

  // A reader that goes away (a pipe into head) must not kill the program
  // before it has cleaned up; the failed write is simply lost.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A picture past the file-size limit is a failed write: the error report,
  // the work files removed, never a silent death.
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int ProcessPendingSignal() { return pending_signal; }

void ProcessClearPendingSignal() { pending_signal = 0; }

void ProcessReleaseFreedMemory() { malloc_trim(0); }

int ProcessFinish(int status, const std::string& last_words) {
  SlotsCloseAll();
  if (BackendIsOpen()) Backend().Close(last_words, status);
  ReleaseErrorLines();
  return StatusAfterWrites(status);
}
