#include "fork_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "files/file_slots.h"
#include "shell/termination.h"

// The inline 8-bit coverage counters of every instrumented function lie in
// one section; the linker names its bounds.
extern "C" {
extern std::uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern std::uint8_t __stop___sancov_cntrs[] __attribute__((weak));
}

namespace {

// Exit codes of a child that ended the way the harness expects. Anything
// else (a sanitizer's exit code 1, a signal) is a finding.
constexpr int kChildReturned = 70;
constexpr int kChildEnded0 = 71;
constexpr int kChildEnded1 = 72;
constexpr int kChildEndedOther = 73;
constexpr int kChildLeaked = 74;
constexpr int kChildCheckFailed = 75;

std::string ending_forbidden_reason;

std::uint8_t* shared_counters = nullptr;
std::size_t counter_bytes = 0;

void PrepareSharedCounters() {
  if (shared_counters != nullptr || __start___sancov_cntrs == nullptr) return;
  counter_bytes = static_cast<std::size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
  if (counter_bytes == 0) return;
  void* block = mmap(nullptr, counter_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    std::perror("nevrath-fuzz: mmap");
    std::abort();
  }
  shared_counters = static_cast<std::uint8_t*>(block);
}

// In the child, last thing: leaks are a finding too; the counters go to the
// fuzzer's process; _exit skips every other exit handler (the fuzzer's own
// would report the exit as a failure of the target).
[[noreturn]] void FinishChild(int code) {
  if (code != kChildCheckFailed && __lsan_do_recoverable_leak_check() != 0) code = kChildLeaked;
  if (shared_counters != nullptr) std::memcpy(shared_counters, __start___sancov_cntrs, counter_bytes);
  _exit(code);
}

// The program's ending has unwound out of the body: its steps run as at the
// program's entry, and the child ends with what they give.
[[noreturn]] void ChildEnded(const RunEnding& ending) {
  if (!ending_forbidden_reason.empty()) {
    FuzzCheckFailed("the program ended (" + ending.Words + ") where " + ending_forbidden_reason);
  }
  const EndingResult end = RunTheEnding(ending);
  SlotsCloseAll();
  const int status = end.ExitStatus;
  FinishChild(status == 0 ? kChildEnded0 : status == 1 ? kChildEnded1 : kChildEndedOther);
}

int ChildSecondsLimit() {
  const char* text = std::getenv("NEVRATH_FUZZ_CHILD_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 5;
}

// Waits for the child for at most the limit; false when it ran over (it is
// then killed and collected).
bool WaitForChild(pid_t child, int* wait_status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ChildSecondsLimit());
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  for (;;) {
    const pid_t done = waitpid(child, wait_status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      std::perror("nevrath-fuzz: waitpid");
      std::abort();
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      waitpid(child, wait_status, 0);
      if (pidfd >= 0) close(pidfd);
      return false;
    }
    if (pidfd >= 0) {
      pollfd watch{pidfd, POLLIN, 0};
      poll(&watch, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  if (pidfd >= 0) close(pidfd);
  return true;
}

}  // namespace

ChildEnd RunInChild(const std::string& work_dir, const std::function<void()>& body) {
  PrepareSharedCounters();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("nevrath-fuzz: fork");
    std::abort();
  }
  if (child == 0) {
    if (chdir(work_dir.c_str()) != 0) _exit(kChildCheckFailed);
    const int null_device = open("/dev/null", O_RDWR);
    if (null_device < 0) _exit(kChildCheckFailed);
    dup2(null_device, STDIN_FILENO);
    dup2(null_device, STDOUT_FILENO);
    close(null_device);
    try {
      body();
    } catch (const RunEnding& ending) {
      ChildEnded(ending);
    }
    FinishChild(kChildReturned);
  }

  int wait_status = 0;
  if (!WaitForChild(child, &wait_status)) {
    FuzzFinding("hang: the conversion ran longer than " + std::to_string(ChildSecondsLimit()) + " s");
  }
  if (shared_counters != nullptr) {
    // The child's paths, as if they had run here.
    for (std::size_t n = 0; n < counter_bytes; ++n) {
      if (shared_counters[n] > __start___sancov_cntrs[n]) __start___sancov_cntrs[n] = shared_counters[n];
    }
    std::memset(shared_counters, 0, counter_bytes);
  }
  if (WIFSIGNALED(wait_status)) FuzzFinding("the child died by signal " + std::to_string(WTERMSIG(wait_status)));
  const int code = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  switch (code) {
    case kChildReturned: return ChildEnd{false, 0};
    case kChildEnded0: return ChildEnd{true, 0};
    case kChildEnded1: return ChildEnd{true, 1};
    case kChildEndedOther: FuzzFinding("the program ended with an unexpected status");
    case kChildLeaked: FuzzFinding("memory leak (see the report above)");
    case kChildCheckFailed: FuzzFinding("a check of the harness failed (see above)");
    default: FuzzFinding("the child exited with code " + std::to_string(code) + " (a sanitizer report?)");
  }
}

void ForbidEndingInChild(const std::string& reason) { ending_forbidden_reason = reason; }

void AllowEndingInChild() { ending_forbidden_reason.clear(); }

void FuzzCheckFailed(const std::string& what) {
  std::fprintf(stderr, "nevrath-fuzz: check failed: %s\n", what.c_str());
  std::fflush(stderr);
  _exit(kChildCheckFailed);
}
