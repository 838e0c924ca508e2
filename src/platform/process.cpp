#include "platform/process.h"

#include <csignal>
#include <cstdlib>

#include "platform/console_backend.h"
#include "platform/file_slots.h"

namespace {

volatile std::sig_atomic_t pending_signal = 0;

// Only the first signal counts; the program ends through its ordinary path
// the next time it looks for input.
void NoteSignal(int signal_number) {
  if (pending_signal == 0) pending_signal = signal_number;
}

}  // namespace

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
}

int ProcessPendingSignal() { return pending_signal; }

void ProcessClearPendingSignal() { pending_signal = 0; }

void ProcessExit(int status, const std::string& last_words) {
  SlotsCloseAll();
  if (BackendIsOpen()) Backend().Close(last_words, status);
  std::exit(status);
}

std::vector<std::string> BreakLastWords(const std::string& words, int width) {
  const std::size_t room = static_cast<std::size_t>(width < 1 ? 1 : width);
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < words.size()) {
    if (words[pos] == ' ') {
      ++pos;
      continue;
    }
    std::size_t end = words.find(' ', pos);
    if (end == std::string::npos) end = words.size();
    std::string word = words.substr(pos, end - pos);
    pos = end;
    const std::size_t needed = line.empty() ? word.size() : line.size() + 1 + word.size();
    if (needed <= room) {
      if (!line.empty()) line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    while (word.size() > room) {
      lines.push_back(word.substr(0, room));
      word.erase(0, room);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}
