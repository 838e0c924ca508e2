/*
 * Plays a prepared queue of input to the program in place of a real console and reports the final
 * screen. The Scripted functions append items to one file-wide queue, and the backend consumes
 * them from the front as the program polls keys, idles or reads the pointer. Drawing needs no work
 * here, since the grid is read from Screen. Once the queue is empty, waiting reads give Esc until
 * a shared count runs out and the process is ended. Install first and queue afterwards, because
 * installing empties the queue.
 */
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "scripted/scripted_console.h"
#include "terminal/console_backend.h"
#include "terminal/screen_model.h"

namespace {

struct ScriptItem {
  bool is_pointer = false;
  bool is_stop = false;
  int signal_number = 0;
  KeyEvent key;
  bool during_work = false;
  PointerState pointer;
};

struct ScriptState {
  std::deque<ScriptItem> queue;
  PointerState pointer;
  int report_fd = -1;
  long end_of_script_reads = 0;
};

ScriptState script;

// Kinds of report: ended through the ending path, returned, stopped at a wait.
constexpr int kReportEnded = 1;
constexpr int kReportReturned = 2;
constexpr int kReportStopped = 3;

void WriteReport(int kind, int status);

// Acts only on a stop at the very front, so the input queued before it is consumed first. The
// process ends here with status 0, without the program's own ending.
void StopIfAsked() {
  if (script.queue.empty() || !script.queue.front().is_stop) return;
  WriteReport(kReportStopped, 0);
  std::fflush(nullptr);
  _exit(0);
}

// After this many reads past the end of the script the program is plainly
// not ending on Esc; stop it rather than let a test hang.
constexpr long kMaxReadsPastEnd = 100000;

class ScriptedBackend : public ConsoleBackend {
 public:
  BackendKind Kind() const override { return BackendKind::Scripted; }
  void CellChanged(int, int) override {}
  void Scrolled() override {}
  void Cleared() override {}

  KeyEvent PollKey(PollKind kind) override {
    if (script.queue.empty()) {
      if (kind != PollKind::Waiting) return KeyEvent{};
      // Idle and PointerRead add to the same count, so a loop that never polls keys is bounded
      // too.
      if (++script.end_of_script_reads > kMaxReadsPastEnd) {
        std::fputs("scripted console: input exhausted and the program keeps waiting\n", stderr);
        WriteReport(kReportReturned, 99);
        std::fflush(nullptr);
        _exit(99);
      }
      return MakeKey(kKeyEsc);
    }
    if (kind == PollKind::Waiting) StopIfAsked();
    if (kind == PollKind::Waiting && script.queue.front().signal_number != 0) {
      int signal_number = script.queue.front().signal_number;
      // Taken off before raise, because a handler runs before raise returns and the next wait must
      // not meet the same signal again.
      script.queue.pop_front();
      raise(signal_number);
      return KeyEvent{};
    }
    const ScriptItem& front = script.queue.front();
    // Whatever is not a key holds back the keys behind it, which keeps the script's order: after
    // ScriptedClick, a key is delivered only once both pointer items have been taken by Idle or
    // PointerRead.
    if (front.is_pointer || front.is_stop || front.signal_number != 0) return KeyEvent{};
    if (kind != PollKind::Waiting && !front.during_work) return KeyEvent{};
    KeyEvent key = front.key;
    script.queue.pop_front();
    return key;
  }

  // A waiting loop that reads only keys still lets queued pointer movements
  // happen, so a script never stalls on them.
  void Idle() override {
    if (script.queue.empty()) {
      if (++script.end_of_script_reads > kMaxReadsPastEnd) PollKey(PollKind::Waiting);
      return;
    }
    StopIfAsked();
    if (script.queue.front().is_pointer) {
      script.pointer = script.queue.front().pointer;
      script.queue.pop_front();
    }
  }

  void WorkPulse() override {}
  void PointerReset() override { script.pointer = PointerState{}; }
  void PointerShow(bool) override {}

  PointerState PointerRead() override {
    StopIfAsked();
    if (!script.queue.empty() && script.queue.front().is_pointer) {
      script.pointer = script.queue.front().pointer;
      script.queue.pop_front();
    } else if (script.queue.empty()) {
      // The position stays but the buttons are released, so a loop that waits for the release can
      // end after a script that stopped on a press.
      script.pointer.buttons = 0;
      if (++script.end_of_script_reads > kMaxReadsPastEnd) PollKey(PollKind::Waiting);
    }
    return script.pointer;
  }

  void Close(const std::string&, int exit_status) override {
    WriteReport(kReportEnded, exit_status);
    // _exit does not flush the stdio streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    _exit(exit_status);
  }
};

}  // namespace

ConsoleBackend* MakeScriptedBackend() {
  static ScriptedBackend backend;
  return &backend;
}

void ScriptedReset() {
  script.queue.clear();
  script.pointer = PointerState{};
  // The report descriptor is left as it is, so it may be set before or after a reset.
  script.end_of_script_reads = 0;
}

void ScriptedInstall() {
  InstallConsoleBackend(MakeScriptedBackend());
  ScriptedReset();
}

void ScriptedKey(int code, bool extended, bool during_work) {
  ScriptItem item;
  item.key = MakeKey(code, extended ? 1 : 0);
  item.during_work = during_work;
  script.queue.push_back(item);
}

void ScriptedText(const std::string& text) {
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      ScriptedKey(kKeyEnter);
    } else {
      // Through unsigned char a byte such as 0xE1 becomes 225, not a negative code where char is
      // signed.
      ScriptedKey(static_cast<unsigned char>(c));
    }
  }
}

void ScriptedPointer(int buttons, int row, int col) {
  ScriptItem item;
  item.is_pointer = true;
  // A cell is eight pointer units each way, column first: row 3, column 10 becomes 80, 24.
  item.pointer = PointerState{buttons, col * 8, row * 8};
  script.queue.push_back(item);
}

void ScriptedClick(int row, int col) {
  ScriptedPointer(1, row, col);
  ScriptedPointer(0, row, col);
}

int ScriptedPending() { return static_cast<int>(script.queue.size()); }

std::string ScriptedRow(int row) {
  std::string text;
  if (row < 0 || row >= kScreenRows) return text;
  for (const ScreenCell& cell : Screen.cells[row]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

int ScriptedAttr(int row, int col) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenColumns) return -1;
  return Screen.cells[row][col].attr;
}

std::string ScriptedScreenDump() {
  std::string dump;
  for (int row = 0; row < kScreenRows; ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    dump += label;
    dump += ScriptedRow(row);
    dump += "|\n";
  }
  return dump;
}

void ScriptedSetReportFd(int fd) { script.report_fd = fd; }

// Report layout: five ints (magic, kind, status, cursor row, cursor column),
// then 25 x 80 characters and 25 x 80 attributes.
void ScriptedSignal(int signal_number) {
  ScriptItem item;
  item.signal_number = signal_number;
  script.queue.push_back(item);
}

void ScriptedStop() {
  ScriptItem item;
  item.is_stop = true;
  script.queue.push_back(item);
}

void ScriptedWriteReport(bool ended, int status) { WriteReport(ended ? kReportEnded : kReportReturned, status); }

namespace {
void WriteReport(int kind, int status) {
  if (script.report_fd < 0) return;
  // The ints go out in the host's byte order. With four-byte ints and a grid of 25 by 80 the
  // report is 20 + 2000 + 2000 = 4020 bytes.
  int header[5] = {0x4E455652, kind, status, Screen.cursor_row, Screen.cursor_col};
  std::string body;
  for (int row = 0; row < kScreenRows; ++row) body += ScriptedRow(row);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) body.push_back(static_cast<char>(Screen.cells[row][col].attr));
  }
  std::string all(reinterpret_cast<const char*>(header), sizeof header);
  all += body;
  const char* data = all.data();
  std::size_t left = all.size();
  while (left > 0) {
    ssize_t written = write(script.report_fd, data, left);
    if (written <= 0) break;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // Forgetting the descriptor makes later calls return at once, so one setting of it yields at
  // most one report.
  script.report_fd = -1;
}
}  // namespace
