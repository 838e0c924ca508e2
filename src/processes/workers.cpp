/*
 * Forks copies of the program to share a batch and keeps one socket pair per worker, over which
 * the parent sends work with descriptors and the worker answers in short messages. WorkerStart
 * records the parent's end in channels; in the parent, WorkerReceive polls those ends and is where
 * an ended worker is removed and reaped. A worker has parent_channel as its link back, and its
 * printed text can go to capture files, which the CaptureFile functions measure, read, move and
 * empty. The worker flushes before it reports or measures, so buffered text is not missed.
 */
#include "processes/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_pieces.h"
#include "files/private_directory.h"
#include "processes/process.h"
#include "terminal/console_backend.h"
#include "terminal/error_lines.h"
#include "terminal/standard_streams.h"

namespace {

// A message must fit in this many bytes: a SOCK_SEQPACKET read discards whatever its buffer cannot
// hold.
constexpr std::size_t kMostMessageBytes = 256;
// An upper bound for fd_count, since the control buffers at both ends are sized for it.
constexpr int kMostMessageFds = 16;

// The parent's end of each worker's channel, by worker id.
std::map<int, int> channels;
// In a worker: its end of the channel to the parent.
int parent_channel = -1;

// Messages keep their bounds (SOCK_SEQPACKET) and carry descriptors.
bool SendMessage(int channel, const std::string& bytes, const int* fds, int fd_count) {
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostMessageFds)];
  if (fd_count > 0) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * static_cast<std::size_t>(fd_count));
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    // cmsg_len leaves out the trailing padding that msg_controllen counts. On 64-bit Linux one
    // descriptor gives 20 here and 24 there.
    header->cmsg_len = CMSG_LEN(sizeof(int) * static_cast<std::size_t>(fd_count));
    std::memcpy(CMSG_DATA(header), fds, sizeof(int) * static_cast<std::size_t>(fd_count));
  }
  for (;;) {
    // With the other end gone this fails with EPIPE and raises no SIGPIPE.
    if (sendmsg(channel, &message, MSG_NOSIGNAL) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// 1 with a message, 0 at the end of the channel, -1 when cut short.
int ReceiveMessage(int channel, std::string& bytes, std::vector<int>* fds) {
  char buffer[kMostMessageBytes];
  iovec part{buffer, sizeof buffer};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostMessageFds)];
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
  if (got < 0) return -1;
  // An empty message would look the same as the end of the channel, so each message needs at least
  // one byte.
  if (got == 0) return 0;
  bytes.assign(buffer, static_cast<std::size_t>(got));
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    // What follows the header, in descriptors: on 64-bit Linux a cmsg_len of 24 less the header's
    // 16 leaves 8 bytes, two descriptors.
    const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t n = 0; n < count; ++n) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(header) + n * sizeof(int), sizeof(int));
      // Received descriptors are already open in this process, so a caller that passes no vector
      // has them closed here instead of leaked.
      if (fds != nullptr) {
        fds->push_back(fd);
      } else {
        close(fd);
      }
    }
  }
  return 1;
}

// Blocks until the worker has exited, and reaps it. A worker killed by SIGTERM (15) gives 143; one
// that cannot be waited for gives 128.
int ExitStatusOf(int worker) {
  int raw = 0;
  while (waitpid(static_cast<pid_t>(worker), &raw, 0) < 0) {
    if (errno != EINTR) return 128;
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
}

// What the worker was given of the parent that is the parent's alone.
void BecomeWorker(int channel) {
  // The death signal covers only a parent that dies after this call. The parent check below must
  // come second, to catch a death between the fork and here.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) _exit(128 + SIGTERM);  // the parent is already gone
  // These are inherited copies of the parent's ends. Kept open, they would hold the other workers'
  // channels open after the parent itself had gone.
  for (const auto& other : channels) close(other.second);
  channels.clear();
  parent_channel = channel;
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing >= 0) {
    dup2(nothing, STDIN_FILENO);
    close(nothing);
  }
  // A signal already noted stays noted: the worker ends at its first look.
  ForgetWaitingErrorLines();
  ForgetFailedWrites();
  BackendBecomeWorkerStream();
}

// A batch holds a few descriptors for each archive shown out of its turn.
void AllowManyDescriptors() {
  rlimit limit{};
  // Raising the soft limit as far as the hard one needs no privilege. If it fails, the old limit
  // simply stays.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int WorkersCoreCount() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online < 1 ? 1 : static_cast<int>(online);
}

int HeldTextFileOpen() { return UnnamedFileIn(PrivateDirectoryParent()); }

int CaptureFileOpen() {
  ErrorCode = 0;
  const int fd = memfd_create("nevrath-text", MFD_CLOEXEC);
  if (fd >= 0) return fd;
  return HeldTextFileOpen();
}

void CaptureFileForget(int fd, long long from, long long to) {
  if (fd >= 0 && to > from) {
    // Later offsets stay valid because the size is kept; the range itself reads as zeros from now
    // on. A failure is ignored, as it only leaves the memory in use.
    fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(to - from));
  }
}

long long CaptureFileMove(int fd, long long from, long long to, int held_fd) {
  ErrorCode = 0;
  struct stat info {};
  if (fstat(held_fd, &info) != 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    return -1;
  }
  // Text is appended at the size the held file has now. With 100 bytes held, moving 40..90 writes
  // to 100..150 and returns 100.
  const long long start = static_cast<long long>(info.st_size);
  char buffer[16384];
  for (long long at = from; at < to;) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(sizeof buffer, to - at));
    // pread and pwrite leave both file positions alone, so a process writing through a shared
    // position is not disturbed.
    const ssize_t got = pread(fd, buffer, want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Reading nothing before to is an error here, as the capture holds less than the caller
      // asked to move.
      ErrorCode = got < 0 ? DosErrorFromHost(errno, "") : std::uint8_t{kErrEndOfFile};
      return -1;
    }
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = pwrite(held_fd, buffer + put, static_cast<std::size_t>(got - put), start + (at - from) + put);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        ErrorCode = wrote < 0 ? DosErrorFromHost(errno, "") : std::uint8_t{kErrShortWrite};
        return -1;
      }
      put += wrote;
    }
    at += got;
  }
  // Reached only when the whole range has been written. An earlier failure leaves the capture
  // intact, though the held file may have gained part of the text.
  CaptureFileForget(fd, from, to);
  return start;
}

void CaptureFileClose(int fd) {
  if (fd >= 0) close(fd);
}

void CaptureFileRead(int fd, long long from, long long to, void (*take)(const char*, std::size_t, void*),
                     void* context) {
  ErrorCode = 0;
  char buffer[16384];
  off_t at = static_cast<off_t>(from);
  while (at < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<long long>(sizeof buffer, to - at));
    const ssize_t got = pread(fd, buffer, want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ErrorCode = DosErrorFromHost(errno, "");
    // A file that ends before to stops the reading with ErrorCode still 0; only a failed read sets
    // it. Pieces handed over before that are not taken back.
    if (got <= 0) return;
    take(buffer, static_cast<std::size_t>(got), context);
    at += got;
  }
}

long long CaptureFileSize(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

int WorkerStart(int (*body)(int), int argument) {
  ErrorCode = 0;
  // Done before the fork, so that the workers inherit the raised limit too.
  if (channels.empty()) AllowManyDescriptors();
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    return -1;
  }
  // Nothing buffered may be printed twice, once by each process.
  if (BackendIsOpen()) Backend().FlushOutput();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    ErrorCode = DosErrorFromHost(errno, "");
    close(ends[0]);
    close(ends[1]);
    return -1;
  }
  if (child > 0) {
    // Only the worker may keep this end open; otherwise its exit would not show as the end of the
    // channel.
    close(ends[1]);
    channels[static_cast<int>(child)] = ends[0];
    return static_cast<int>(child);
  }
  close(ends[0]);
  BecomeWorker(ends[1]);
  // The body ends its own run: nothing it throws may unwind into the
  // parent's frames, which this process holds copies of. What escapes all
  // the same is a crash of the worker (std::terminate), never the parent's.
  const int status = [body, argument]() noexcept { return body(argument); }();
  // _exit skips the exit handlers and static destructors copied from the parent, so ProcessFinish
  // has to do the closing and the last writes.
  _exit(ProcessFinish(status, ""));
}

bool WorkerSend(int worker, const std::string& bytes, const int* fds, int fd_count) {
  const auto channel = channels.find(worker);
  return channel != channels.end() && SendMessage(channel->second, bytes, fds, fd_count);
}

void WorkerFinish(int worker) {
  const auto channel = channels.find(worker);
  // Only the sending direction is shut: the worker's WorkerTake returns false once the queue is
  // empty, while its own messages still arrive.
  if (channel != channels.end()) shutdown(channel->second, SHUT_WR);
}

int WorkerReceive(int timeout_ms, std::string& bytes, bool& ended, int& status) {
  ended = false;
  std::vector<pollfd> waiting;
  std::vector<int> workers;
  for (const auto& channel : channels) {
    waiting.push_back(pollfd{channel.second, POLLIN, 0});
    workers.push_back(channel.first);
  }
  if (waiting.empty()) return 0;
  // A signal to the parent cuts the wait short (EINTR).
  if (poll(waiting.data(), waiting.size(), timeout_ms) <= 0) return 0;
  for (std::size_t n = 0; n < waiting.size(); ++n) {
    // Handles one ready channel per call, lowest id first; the others are still ready at the next
    // poll. A hang-up also counts as ready, but messages queued before it are read first.
    if (waiting[n].revents == 0) continue;
    const int got = ReceiveMessage(waiting[n].fd, bytes, nullptr);
    if (got > 0) return workers[n];
    if (got < 0 && errno == EINTR) return 0;
    // The worker has ended: its channel closed with it.
    close(waiting[n].fd);
    channels.erase(workers[n]);
    ended = true;
    status = ExitStatusOf(workers[n]);
    return workers[n];
  }
  return 0;
}

void WorkerStop(int worker) {
  // kill treats 0 and negative numbers as groups of processes, so the -1 of a failed WorkerStart
  // must not reach it.
  if (worker > 0) kill(static_cast<pid_t>(worker), SIGTERM);
}

bool WorkerTake(std::string& bytes, std::vector<int>& fds) {
  fds.clear();
  for (;;) {
    const int got = ReceiveMessage(parent_channel, bytes, &fds);
    if (got > 0) return true;
    if (got == 0 || errno != EINTR) return false;
    // An interrupted wait is resumed unless a signal has been noted. False can therefore also mean
    // that the worker was asked to end.
    if (ProcessPendingSignal() != 0) return false;
  }
}

void WorkerTell(const std::string& bytes) {
  // What the worker printed is in its files before the parent hears of it.
  if (BackendIsOpen()) Backend().FlushOutput();
  std::fflush(nullptr);
  SendMessage(parent_channel, bytes, nullptr, 0);
}

void WorkerCapturedSoFar(long long& out_size, long long& err_size) {
  if (BackendIsOpen()) Backend().FlushOutput();
  std::fflush(nullptr);
  // These descriptors lead to the capture files only after WorkerCaptureInto has run.
  out_size = CaptureFileSize(STDOUT_FILENO);
  err_size = CaptureFileSize(STDERR_FILENO);
}

void WorkerCaptureInto(int out_fd, int err_fd) {
  if (BackendIsOpen()) Backend().FlushOutput();
  std::fflush(nullptr);
  // The copies made by dup2 stay open across exec. The originals stay open too and are still the
  // caller's to close.
  dup2(out_fd, STDOUT_FILENO);
  dup2(err_fd, STDERR_FILENO);
}
