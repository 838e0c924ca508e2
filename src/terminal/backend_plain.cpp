// The plain backend: what is printed becomes a stream of readable UTF-8
// text on standard output, and keys are read from standard input without
// blocking, so the program can run in scripts and pipes.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>

#include "terminal/console_backend.h"
#include "terminal/cp437.h"
#include "terminal/monotonic_clock.h"
#include "terminal/screen_model.h"
#include "terminal/standard_streams.h"

namespace {

constexpr int kIdleWaitMilliseconds = 30;
constexpr unsigned kCallsBetweenClockReads = 256;
constexpr long kWorkLookNanoseconds = 1000000L;
constexpr std::size_t kFlushThreshold = 4096;
constexpr std::size_t kMaxWaitingBytes = 4096;

bool quiet_stream = false;

// Where standard input is a terminal that could not be used as a screen
// (an unknown TERM, output into a pipe), each key still counts at once:
// line editing and the terminal's echo are off while the program runs, and
// Ctrl-C still raises SIGINT.
struct termios saved_modes;
bool modes_changed = false;

void RestoreInputModes() {
  if (!modes_changed) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  modes_changed = false;
}

void TakeKeysOneByOne() {
  if (modes_changed || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_modes) != 0) return;
  struct termios modes = saved_modes;
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0) return;
  modes_changed = true;
  std::atexit(RestoreInputModes);
}

class PlainBackend final : public ConsoleBackend {
 public:
  PlainBackend() { TakeKeysOneByOne(); }
  BackendKind Kind() const override { return BackendKind::Plain; }
  void CellChanged(int row, int col) override;
  void CellsChanged(int row, int col, int count) override;
  void Scrolled() override;
  void Cleared() override;
  KeyEvent PollKey(PollKind kind) override;
  void Idle() override;
  void WorkPulse() override {}
  void PointerReset() override {}
  void PointerShow(bool) override {}
  PointerState PointerRead() override { return PointerState{}; }
  void Close(const std::string&, int) override;
  void FlushOutput() override { Flush(); }
  bool WriteThrough(const std::string& text) override;

 private:
  void NewLine();
  void Flush();
  void ReadWaitingBytes();
  bool WorkLookDue();
  int EscapeSequenceWaiting(std::size_t& length) const;
  void DropLineFeedAfterReturn();
  bool TakeUtf8(KeyEvent& key);
  KeyEvent TakeKey();

  // Where the stream stands, in screen terms: the row its current line
  // shows, the column after the last cell written, and the blanks owed
  // before the next visible character (so lines carry no trailing blanks).
  int row_ = 0;
  int col_ = 0;
  int owed_blanks_ = 0;
  bool line_started_ = false;
  bool printed_since_clear_ = false;
  std::string out_;

  std::deque<unsigned char> in_;
  std::deque<KeyEvent> decoded_;  // the further bytes of one UTF-8 character
  bool input_ended_ = false;
  bool skip_line_feed_ = false;  // CR LF is one Enter
  unsigned work_calls_ = 0;
  long long last_look_ = 0;
};

void PlainBackend::NewLine() {
  out_ += '\n';
  col_ = 0;
  owed_blanks_ = 0;
  line_started_ = false;
}

void PlainBackend::CellChanged(int row, int col) {
  if (quiet_stream) return;
  if (row > row_) {
    // Every row stepped over becomes a line of its own.
    for (int i = row_; i < row; ++i) NewLine();
    row_ = row;
  } else if (row < row_ || col < col_) {
    NewLine();  // a move back or up starts a fresh line
    row_ = row;
  }
  owed_blanks_ += col - col_;
  const std::uint8_t ch = Screen.cells[row][col].ch;
  if (ch == ' ' || ch == 0) {
    ++owed_blanks_;
  } else {
    out_.append(static_cast<std::size_t>(owed_blanks_), ' ');
    owed_blanks_ = 0;
    // Code page 437 agrees with ASCII on its printable characters (the
    // progress dots, most text): those need no table.
    if (ch > 0x20 && ch < 0x7F) {
      out_ += static_cast<char>(ch);
    } else {
      out_ += Cp437ToUtf8(std::string(1, static_cast<char>(ch)));
    }
    line_started_ = true;
    printed_since_clear_ = true;
  }
  col_ = col + 1;
  if (out_.size() >= kFlushThreshold) Flush();
}

// The run's first cell places the stream; the rest follow it on the line,
// each as CellChanged would take it, with the stream written out at the
// same points: stretches of visible ASCII go across at once.
void PlainBackend::CellsChanged(int row, int col, int count) {
  if (quiet_stream || count <= 0) return;
  CellChanged(row, col);
  const auto plain = [](std::uint8_t ch) { return ch > 0x20 && ch < 0x7F; };
  const int end = col + count;
  int c = col + 1;
  while (c < end) {
    if (owed_blanks_ != 0 || !plain(Screen.cells[row][c].ch)) {
      CellChanged(row, c++);
      continue;
    }
    // The stream holds less than kFlushThreshold here: each cell's own
    // write-out point is where the stream reaches it.
    const int room = static_cast<int>(kFlushThreshold - out_.size());
    int stop = c;
    while (stop < end && stop - c < room && plain(Screen.cells[row][stop].ch)) ++stop;
    const std::size_t at = out_.size();
    out_.resize(at + static_cast<std::size_t>(stop - c));
    for (int k = c; k < stop; ++k) out_[at + static_cast<std::size_t>(k - c)] = static_cast<char>(Screen.cells[row][k].ch);
    line_started_ = true;
    printed_since_clear_ = true;
    col_ = stop;
    c = stop;
    if (out_.size() >= kFlushThreshold) Flush();
  }
}

// The screen moved up under the stream: its current line now shows the row
// above.
void PlainBackend::Scrolled() {
  if (!quiet_stream) --row_;
}

// A cleared screen is one empty line in the stream; clears with nothing
// printed between them make no more.
void PlainBackend::Cleared() {
  if (quiet_stream) return;
  if (line_started_) NewLine();
  if (printed_since_clear_) NewLine();
  printed_since_clear_ = false;
  row_ = 0;
}

// A closed pipe or a full disk: the rest is lost and the run goes on, to
// end with status 1 and a line that says so (standard_streams.h).
void PlainBackend::Flush() {
  WriteStandardOutput(out_);
  out_.clear();
}

// The text ends its own lines; the stream goes on at the start of a line,
// where a fresh screen's first row would begin.
bool PlainBackend::WriteThrough(const std::string& text) {
  if (line_started_) NewLine();
  Flush();
  out_ = text;
  if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  Flush();
  col_ = 0;
  owed_blanks_ = 0;
  line_started_ = false;
  return true;
}

// Takes what standard input already holds, never waiting for more.
void PlainBackend::ReadWaitingBytes() {
  while (!input_ended_ && in_.size() < kMaxWaitingBytes) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) return;
    if (ready <= 0) return;
    if (input.revents & POLLNVAL) {
      input_ended_ = true;
      return;
    }
    unsigned char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      input_ended_ = true;
      return;
    }
    in_.insert(in_.end(), buffer, buffer + got);
  }
}

bool PlainBackend::WorkLookDue() {
  if ((++work_calls_ % kCallsBetweenClockReads) != 0) return false;
  const long long now = MonotonicNanoseconds();
  if (now - last_look_ < kWorkLookNanoseconds) return false;
  last_look_ = now;
  return true;
}

// The usual terminal sequences for the cursor and page keys, when the whole
// sequence is already waiting: ESC [ A, ESC O A, ESC [ 5 ~ and so on. Gives
// the scan code and the sequence's length, or 0.
int PlainBackend::EscapeSequenceWaiting(std::size_t& length) const {
  if (in_.size() < 3 || in_[0] != kKeyEsc || (in_[1] != '[' && in_[1] != 'O')) return 0;
  length = 3;
  switch (in_[2]) {
    case 'A': return 72;
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;
    case 'F': return 79;
    default: break;
  }
  if (in_[1] != '[' || in_.size() < 4 || in_[3] != '~') return 0;
  length = 4;
  switch (in_[2]) {
    case '1': case '7': return 71;
    case '2': return 82;
    case '3': return 83;
    case '4': case '8': return 79;
    case '5': return 73;
    case '6': return 81;
    default: return 0;
  }
}

void PlainBackend::DropLineFeedAfterReturn() {
  if (!skip_line_feed_ || in_.empty()) return;
  skip_line_feed_ = false;
  if (in_.front() == '\n') in_.pop_front();
}

// A character beyond ASCII: its code page 437 glyph, or "?" when it has none
// or the bytes are not UTF-8.
bool PlainBackend::TakeUtf8(KeyEvent& key) {
  const unsigned char lead = in_[0];
  std::size_t length = 1;
  if ((lead & 0xE0) == 0xC0) length = 2;
  else if ((lead & 0xF0) == 0xE0) length = 3;
  else if ((lead & 0xF8) == 0xF0) length = 4;
  std::size_t have = 1;
  while (have < length && have < in_.size() && (in_[have] & 0xC0) == 0x80) ++have;
  if (have < length && have == in_.size() && !input_ended_) return false;  // the rest is on its way
  if (have < length) length = 1;  // broken: just the lead byte, read as "?"
  const std::string bytes(in_.begin(), in_.begin() + static_cast<long>(length));
  in_.erase(in_.begin(), in_.begin() + static_cast<long>(length));
  const std::string glyphs = Utf8ToCp437(bytes);
  for (std::size_t i = 1; i < glyphs.size(); ++i) decoded_.push_back(MakeKey(static_cast<unsigned char>(glyphs[i])));
  key = MakeKey(static_cast<unsigned char>(glyphs[0]));
  return true;
}

KeyEvent PlainBackend::TakeKey() {
  KeyEvent key;
  if (!decoded_.empty()) {
    key = decoded_.front();
    decoded_.pop_front();
    return key;
  }
  while (!in_.empty()) {
    DropLineFeedAfterReturn();
    if (in_.empty()) break;
    const unsigned char byte = in_.front();
    std::size_t length = 0;
    if (const int scan = EscapeSequenceWaiting(length); byte == kKeyEsc && scan != 0) {
      in_.erase(in_.begin(), in_.begin() + static_cast<long>(length));
      return MakeKey(scan, 1);
    }
    if (byte >= 0x80) {
      if (TakeUtf8(key)) return key;
      return KeyEvent{};
    }
    in_.pop_front();
    if (byte == '\r') {
      skip_line_feed_ = true;
      return MakeKey(kKeyEnter);
    }
    if (byte == '\n') return MakeKey(kKeyEnter);
    if (byte == 127) return MakeKey(8);
    if (byte == 0) continue;
    return MakeKey(byte);
  }
  return KeyEvent{};
}

KeyEvent PlainBackend::PollKey(PollKind kind) {
  if (kind != PollKind::Waiting) {
    // Work takes only an Esc and leaves every other byte for the questions
    // that follow.
    if (kind == PollKind::Work && !WorkLookDue()) return KeyEvent{};
    Flush();
    if (in_.empty()) ReadWaitingBytes();
    DropLineFeedAfterReturn();
    std::size_t length = 0;
    if (decoded_.empty() && !in_.empty() && in_[0] == kKeyEsc && EscapeSequenceWaiting(length) == 0) {
      in_.pop_front();
      return MakeKey(kKeyEsc);
    }
    return KeyEvent{};
  }
  Flush();
  ReadWaitingBytes();
  KeyEvent key = TakeKey();
  if (!key.Empty()) return key;
  // Nothing will ever come: a waiting read gets Esc so nothing waits forever.
  if (input_ended_ && in_.empty() && decoded_.empty()) return MakeKey(kKeyEsc);
  return KeyEvent{};
}

void PlainBackend::Idle() {
  Flush();
  if (input_ended_ || !in_.empty() || !decoded_.empty()) return;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  poll(&input, 1, kIdleWaitMilliseconds);
}

void PlainBackend::Close(const std::string&, int) {
  // The stream already holds the last words; only an unfinished line ends.
  if (line_started_) NewLine();
  Flush();
  RestoreInputModes();
}

}  // namespace

void SetPlainConsoleQuiet(bool quiet) { quiet_stream = quiet; }

ConsoleBackend* MakePlainBackend() { return new PlainBackend(); }
