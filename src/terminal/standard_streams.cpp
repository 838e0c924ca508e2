#include "terminal/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The errno of each stream's first failed write; 0 while none failed.
int output_failure = 0;
int error_failure = 0;

// Writes all of text to fd; the errno of a failure, else 0.
int WriteAll(int fd, const char* text, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, text + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A stream left non-blocking by whoever opened it: wait for room.
      pollfd room{fd, POLLOUT, 0};
      poll(&room, 1, -1);
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

void Write(int fd, const std::string& text, int& failure) {
  // After a failure the stream takes nothing more: a full disk or a gone
  // reader stays so, and the lines must not come out with gaps.
  if (failure != 0 || text.empty()) return;
  failure = WriteAll(fd, text.data(), text.size());
}

// In the words of the other failure lines, with the system's code.
std::string Words(int failure) {
  switch (failure) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "no space left on the disk (error 255)";
    case EPIPE:
      return "the pipe's reader has gone (error 31)";
    case EIO:
      return "an input/output error (error 31)";
    default:
      return "the write failed (error 31)";
  }
}

}  // namespace

void WriteStandardOutput(const std::string& text) { Write(STDOUT_FILENO, text, output_failure); }

void WriteStandardError(const std::string& text) { Write(STDERR_FILENO, text, error_failure); }

int StatusAfterWrites(int status) {
  // What the C streams still hold (ncurses' own output among it).
  if (std::fflush(stdout) != 0 && output_failure == 0) output_failure = errno != 0 ? errno : EIO;
  if (std::fflush(stderr) != 0 && error_failure == 0) error_failure = errno != 0 ? errno : EIO;
  if (output_failure != 0) WriteStandardError("nevrath: standard output cannot be written: " + Words(output_failure) + "\n");
  if (output_failure == 0 && error_failure == 0) return status;
  return status == 0 ? 1 : status;
}

void ForgetFailedWrites() {
  output_failure = 0;
  error_failure = 0;
}
