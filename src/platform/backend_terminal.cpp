// The terminal backend: shows the screen model through ncursesw and turns
// terminal keys and mouse reports into the system's key events and polled
// pointer state.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <string>

#include "platform/console_backend.h"
#include "platform/cp437.h"
#include "platform/monotonic_clock.h"
#include "platform/screen_model.h"

namespace {

// Input is looked at once a millisecond while work runs, and the screen is
// shown about 25 times a second; the clock is read only every 256 calls.
constexpr long kWorkLookNanoseconds = 1000000L;
constexpr long kWorkShowNanoseconds = 40000000L;
constexpr unsigned kCallsBetweenClockReads = 256;
constexpr int kIdleWaitMilliseconds = 30;
constexpr int kEscapeDelayMilliseconds = 25;
constexpr std::size_t kMaxPointerEvents = 64;

// Colour numbers of the text palette (blue is 1) as curses numbers (red is 1).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A rate limit driven by a call counter, so the clock is read rarely.
class CallThrottle {
 public:
  explicit CallThrottle(long interval) : interval_(interval) {}
  bool Due() {
    if ((++calls_ % kCallsBetweenClockReads) != 0) return false;
    const long long now = MonotonicNanoseconds();
    if (now - last_ < interval_) return false;
    last_ = now;
    return true;
  }
  void Restart() { last_ = MonotonicNanoseconds(); }

 private:
  long interval_;
  unsigned calls_ = 0;
  long long last_ = 0;
};

// How a code page 437 byte is drawn: a wide character, or a character of
// the terminal's line-drawing set where the locale cannot show the glyph.
struct Glyph {
  wchar_t wide = L'?';
  chtype line_drawing = 0;
};

// Line-drawing stand-ins for a locale that is not UTF-8.
chtype LineDrawingFor(char32_t c) {
  switch (c) {
    case U'\u2502': case U'\u2551':
      return ACS_VLINE;
    case U'\u2500': case U'\u2550':
      return ACS_HLINE;
    case U'\u250C': case U'\u2554': case U'\u2552': case U'\u2553':
      return ACS_ULCORNER;
    case U'\u2510': case U'\u2557': case U'\u2555': case U'\u2556':
      return ACS_URCORNER;
    case U'\u2514': case U'\u255A': case U'\u2558': case U'\u2559':
      return ACS_LLCORNER;
    case U'\u2518': case U'\u255D': case U'\u255B': case U'\u255C':
      return ACS_LRCORNER;
    case U'\u251C': case U'\u2560': case U'\u255E': case U'\u255F':
      return ACS_LTEE;
    case U'\u2524': case U'\u2563': case U'\u2561': case U'\u2562':
      return ACS_RTEE;
    case U'\u252C': case U'\u2566': case U'\u2564': case U'\u2565':
      return ACS_TTEE;
    case U'\u2534': case U'\u2569': case U'\u2567': case U'\u2568':
      return ACS_BTEE;
    case U'\u253C': case U'\u256C': case U'\u256A': case U'\u256B':
      return ACS_PLUS;
    case U'\u2591':
      return ACS_BOARD;
    case U'\u2592': case U'\u2593':
      return ACS_CKBOARD;
    case U'\u2588': case U'\u2584': case U'\u2580': case U'\u258C': case U'\u2590': case U'\u25A0':
      return ACS_BLOCK;
    case U'\u25B2': case U'\u2191':
      return ACS_UARROW;
    case U'\u25BC': case U'\u2193':
      return ACS_DARROW;
    case U'\u25BA': case U'\u2192':
      return ACS_RARROW;
    case U'\u25C4': case U'\u2190':
      return ACS_LARROW;
    case U'\u00B0':
      return ACS_DEGREE;
    case U'\u00B1':
      return ACS_PLMINUS;
    case U'\u2022': case U'\u2219': case U'\u00B7':
      return ACS_BULLET;
    case U'\u2264':
      return ACS_LEQUAL;
    case U'\u2265':
      return ACS_GEQUAL;
    case U'\u03C0':
      return ACS_PI;
    case U'\u00A3':
      return ACS_STERLING;
    case U'\u2666':
      return ACS_DIAMOND;
    default:
      return 0;
  }
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Escapes that ncurses has no call for go straight to the terminal; ncurses
// writes its own output at each refresh, so nothing of it is waiting here.
void WriteToTerminal(const char* escapes) {
  std::fflush(stdout);
  std::fputs(escapes, stdout);
  std::fflush(stdout);
}

bool HasCapability(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

class TerminalBackend;
TerminalBackend* open_terminal = nullptr;
void RestoreTerminalAtExit();

class TerminalBackend final : public ConsoleBackend {
 public:
  bool Open();

  BackendKind Kind() const override { return BackendKind::Terminal; }
  void CellChanged(int, int) override { model_changed_ = true; }
  void Scrolled() override { model_changed_ = true; }
  void Cleared() override { model_changed_ = true; }

  KeyEvent PollKey(PollKind kind) override {
    if (kind == PollKind::Work) {
      if (keys_.empty() && work_look_.Due()) ReadInput();
    } else {
      Show();
      ReadInput();
    }
    if (keys_.empty()) return KeyEvent{};
    KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void Idle() override {
    Show();
    if (!keys_.empty() || !pointer_events_.empty()) return;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, kIdleWaitMilliseconds);  // a signal or a resize ends it early too
    // The terminal went away without a SIGHUP reaching us (the process
    // that held it outlived it): end as the signal would, not spin on it.
    if ((input.revents & POLLHUP) != 0 && !hangup_raised_) {
      hangup_raised_ = true;
      raise(SIGHUP);
    }
  }

  void WorkPulse() override {
    if (work_show_.Due()) Show();
  }

  void PointerReset() override {
    pointer_.buttons = 0;
    pointer_events_.clear();
  }
  void PointerShow(bool) override {}  // the terminal draws its own pointer

  PointerState PointerRead() override {
    ReadInput();
    if (!pointer_events_.empty()) {
      pointer_ = pointer_events_.front();
      pointer_events_.pop_front();
    }
    return pointer_;
  }

  void Close(const std::string& last_words, int) override {
    if (closed_) return;
    Show();
    Restore();
    if (!last_words.empty()) {
      std::fputs(last_words.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
  }

  // Hands the terminal back to the shell; safe to call more than once.
  void Restore() {
    if (closed_) return;
    closed_ = true;
    WriteToTerminal(sgr_mouse_ ? "\033[?1002l\033[?1006l" : "\033[?1002l");
    mousemask(0, nullptr);
    endwin();
    open_terminal = nullptr;
  }

 private:
  void BuildGlyphs();
  void SetUpColours();
  void Show();
  void DrawCell(int row, int col, const ScreenCell& cell);
  void ShowSizeNotice();
  bool BigEnough() const { return LINES >= kScreenRows && COLS >= kScreenColumns; }
  void CheckSize();
  void ReadInput();
  void TakeKey(int code, int extended) { keys_.push_back(MakeKey(code, extended)); }
  void TakeCharacter(wint_t c);
  void TakeFunctionKey(int key);
  void TakeMouseEvents();
  void QueuePointer(const PointerState& state);

  SCREEN* screen_ = nullptr;
  bool closed_ = false;
  bool hangup_raised_ = false;
  int colours_ = 0;  // 16, 8 or 0 (monochrome)
  bool sgr_mouse_ = false;
  Glyph glyphs_[256];

  bool too_small_ = false;
  bool shadow_valid_ = false;
  bool model_changed_ = true;
  ScreenCell shadow_[kScreenRows][kScreenColumns];
  int shown_cursor_row_ = -1;
  int shown_cursor_col_ = -1;

  std::deque<KeyEvent> keys_;
  std::deque<PointerState> pointer_events_;
  PointerState pointer_;
  CallThrottle work_look_{kWorkLookNanoseconds};
  CallThrottle work_show_{kWorkShowNanoseconds};
};

bool TerminalBackend::Open() {
  static bool locale_set = false;
  if (!locale_set) {
    // Only the character type follows the user's locale: number formats and
    // collation stay those of the C library's default.
    std::setlocale(LC_CTYPE, "");
    locale_set = true;
  }
  // An unknown TERM gives no screen; a terminal that cannot place the cursor
  // (a "dumb" one) is served by the plain stream as well.
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) return false;
  set_term(screen_);
  if (!HasCapability("cup")) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    return false;
  }
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMilliseconds);

  // Ctrl-C must still raise SIGINT, so cbreak rather than raw.
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(1);

  SetUpColours();
  BuildGlyphs();

  // Press and release arrive as two events (no click synthesis), and the
  // pointer is followed while a button is held (mode 1002). SGR coordinates
  // (mode 1006) are asked for only where the terminal description tells
  // ncurses to decode them.
  mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  mouseinterval(0);
  const char* mouse_prefix = tigetstr("kmous");
  sgr_mouse_ = HasCapability("kmous") && std::strcmp(mouse_prefix, "\033[<") == 0;

  open_terminal = this;
  std::atexit(RestoreTerminalAtExit);

  too_small_ = !BigEnough();
  clear();
  if (too_small_) {
    ShowSizeNotice();
  } else {
    refresh();
  }
  // After ncurses has sent its own set-up, so the terminal sees these last.
  WriteToTerminal(sgr_mouse_ ? "\033[?1002h\033[?1006h" : "\033[?1002h");
  return true;
}

// A pair for every foreground on every background: pair number foreground
// + 16 (or 8) x background. Pair 0, black on black, is made the terminal's
// default pair, so the many 8-colour descriptions with only 64 pairs fit.
void TerminalBackend::SetUpColours() {
  colours_ = 0;
  if (!has_colors() || start_color() != OK) return;
  int foregrounds = 0;
  if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8) {
    foregrounds = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
    foregrounds = 8;
  } else {
    return;
  }
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  colours_ = foregrounds;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < foregrounds; ++fg) {
      if (fg == 0 && bg == 0) continue;
      const short curses_fg = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
      init_pair(static_cast<short>(fg + foregrounds * bg), curses_fg, kCursesColour[bg]);
    }
  }
}

void TerminalBackend::BuildGlyphs() {
  const bool utf8 = LocaleIsUtf8();
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    Glyph& glyph = glyphs_[byte];
    if (c < 0x80) {
      glyph.wide = static_cast<wchar_t>(c);
    } else if (utf8 && wcwidth(static_cast<wchar_t>(c)) == 1) {
      glyph.wide = static_cast<wchar_t>(c);
    } else if (c == U'\u00A0') {
      glyph.wide = L' ';
    } else if (chtype line = LineDrawingFor(c); line != 0) {
      glyph.line_drawing = line;
    } else if (wcwidth(static_cast<wchar_t>(c)) == 1) {
      glyph.wide = static_cast<wchar_t>(c);  // the locale's own character set has it
    } else {
      glyph.wide = L'?';
    }
  }
}

void TerminalBackend::DrawCell(int row, int col, const ScreenCell& cell) {
  const int fg = cell.attr & 15;
  const int bg = (cell.attr >> 4) & 7;
  attr_t attrs = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colours_ == 16) {
    pair = static_cast<short>(fg + 16 * bg);
  } else if (colours_ == 8) {
    pair = static_cast<short>((fg & 7) + 8 * bg);
    if (fg & 8) attrs |= A_BOLD;
  } else {
    if (fg & 8) attrs |= A_BOLD;
    if (bg != 0) attrs |= A_REVERSE;
  }
  const Glyph& glyph = glyphs_[cell.ch];
  if (glyph.line_drawing != 0) {
    mvaddch(row, col, glyph.line_drawing | attrs | COLOR_PAIR(pair));
    return;
  }
  wchar_t text[2] = {glyph.wide, L'\0'};
  cchar_t drawn;
  setcchar(&drawn, text, attrs, pair, nullptr);
  mvadd_wch(row, col, &drawn);  // the bottom-right cell reports ERR yet is drawn
}

// Draws only the cells that differ from what the terminal already shows.
void TerminalBackend::Show() {
  if (closed_ || too_small_) return;
  bool drawn = false;
  if (model_changed_ || !shadow_valid_) {
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenColumns; ++col) {
        const ScreenCell& cell = Screen.cells[row][col];
        ScreenCell& shown = shadow_[row][col];
        if (shadow_valid_ && shown.ch == cell.ch && shown.attr == cell.attr) continue;
        DrawCell(row, col, cell);
        shown = cell;
        drawn = true;
      }
    }
    shadow_valid_ = true;
    model_changed_ = false;
  }
  if (drawn || Screen.cursor_row != shown_cursor_row_ || Screen.cursor_col != shown_cursor_col_) {
    shown_cursor_row_ = Screen.cursor_row;
    shown_cursor_col_ = Screen.cursor_col;
    move(shown_cursor_row_, shown_cursor_col_);
    refresh();
  }
  work_show_.Restart();
}

void TerminalBackend::ShowSizeNotice() {
  erase();
  attrset(colours_ != 0 ? COLOR_PAIR(7) : A_NORMAL);  // light grey on black
  const std::string size = "Terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ";";
  const std::string need = "nevrath needs " + std::to_string(kScreenColumns) + " x " +
                           std::to_string(kScreenRows) + ".";
  const std::string ask = "Please enlarge the window.";
  const std::string whole = size + " " + need + " " + ask;
  if (static_cast<int>(whole.size()) <= COLS) {
    mvaddstr(0, 0, whole.c_str());
  } else {
    mvaddnstr(0, 0, size.c_str(), COLS);
    mvaddnstr(1, 0, need.c_str(), COLS);
    mvaddnstr(2, 0, ask.c_str(), COLS);
  }
  refresh();
}

void TerminalBackend::CheckSize() {
  const bool small = !BigEnough();
  if (small) {
    too_small_ = true;
    ShowSizeNotice();
    return;
  }
  // Big enough again (or resized while big): repaint the whole grid.
  too_small_ = false;
  clear();
  shadow_valid_ = false;
  shown_cursor_row_ = -1;
  Show();
}

void TerminalBackend::ReadInput() {
  if (closed_) return;
  for (;;) {
    wint_t c = 0;
    const int kind = wget_wch(stdscr, &c);
    if (kind == ERR) return;
    if (kind == KEY_CODE_YES) {
      TakeFunctionKey(static_cast<int>(c));
    } else {
      TakeCharacter(c);
    }
  }
}

void TerminalBackend::TakeCharacter(wint_t c) {
  switch (c) {
    case L'\r':
    case L'\n':
      TakeKey(13, 0);
      return;
    case 127:
    case 8:
      TakeKey(8, 0);
      return;
    case 0:
      return;
    default:
      break;
  }
  // Control codes (Ctrl-letter, Tab, Esc) are their own character codes.
  if (c < 0x80) {
    TakeKey(static_cast<int>(c), 0);
    return;
  }
  const std::uint8_t byte = UnicodeToCp437(static_cast<char32_t>(c));
  if (byte == '?' || byte < 0x20) return;  // no glyph for it on this screen
  TakeKey(byte, 0);
}

// The curses keys the system reads, as the PC keyboard's codes: the keypad
// and cursor block, Tab backwards, F11 and F12 as extended scan codes; Enter
// and Backspace as their plain characters.
struct KeyCode {
  int curses;
  int code;
  int extended;
};

const KeyCode kKeyCodes[] = {
    {KEY_HOME, 71, 1},  {KEY_A1, 71, 1},       {KEY_UP, 72, 1},
    {KEY_PPAGE, 73, 1}, {KEY_A3, 73, 1},       {KEY_LEFT, 75, 1},
    {KEY_B2, 76, 1},    {KEY_RIGHT, 77, 1},    {KEY_END, 79, 1},
    {KEY_C1, 79, 1},    {KEY_DOWN, 80, 1},     {KEY_NPAGE, 81, 1},
    {KEY_C3, 81, 1},    {KEY_IC, 82, 1},       {KEY_DC, 83, 1},
    {KEY_BTAB, 15, 1},  {KEY_F(11), 133, 1},   {KEY_F(12), 134, 1},
    {KEY_ENTER, 13, 0}, {KEY_BACKSPACE, 8, 0},
};

void TerminalBackend::TakeFunctionKey(int key) {
  if (key >= KEY_F(1) && key <= KEY_F(10)) {
    TakeKey(59 + (key - KEY_F(1)), 1);
    return;
  }
  if (key == KEY_MOUSE) {
    TakeMouseEvents();
    return;
  }
  if (key == KEY_RESIZE) {
    CheckSize();
    return;
  }
  for (const KeyCode& entry : kKeyCodes) {
    if (entry.curses == key) {
      TakeKey(entry.code, entry.extended);
      return;
    }
  }
  // Any other key the system has no use for.
}

// Each press and release becomes one pointer state in order, so a quick
// click between two reads is still seen held once; movements with the same
// buttons only update the last position.
void TerminalBackend::TakeMouseEvents() {
  MEVENT event{};
  while (getmouse(&event) == OK) {
    PointerState next = pointer_events_.empty() ? pointer_ : pointer_events_.back();
    // The pointer stays on the 80 x 25 screen, as a text-mode pointer does.
    next.x = std::clamp(event.x, 0, kScreenColumns - 1) * 8;
    next.y = std::clamp(event.y, 0, kScreenRows - 1) * 8;
    if (event.bstate & (BUTTON1_CLICKED | BUTTON3_CLICKED)) {
      PointerState pressed = next;
      pressed.buttons |= (event.bstate & BUTTON1_CLICKED) ? 1 : 2;
      QueuePointer(pressed);
    }
    if (event.bstate & BUTTON1_PRESSED) next.buttons |= 1;
    if (event.bstate & BUTTON3_PRESSED) next.buttons |= 2;
    if (event.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED)) next.buttons &= ~1;
    if (event.bstate & (BUTTON3_RELEASED | BUTTON3_CLICKED)) next.buttons &= ~2;
    QueuePointer(next);
  }
}

void TerminalBackend::QueuePointer(const PointerState& state) {
  const bool same_buttons = !pointer_events_.empty() && pointer_events_.back().buttons == state.buttons;
  if (same_buttons || pointer_events_.size() >= kMaxPointerEvents) {
    pointer_events_.back() = state;
  } else {
    pointer_events_.push_back(state);
  }
}

void RestoreTerminalAtExit() {
  if (open_terminal != nullptr) open_terminal->Restore();
}

}  // namespace

ConsoleBackend* MakeTerminalBackend() {
  auto* backend = new TerminalBackend();
  if (!backend->Open()) {
    delete backend;
    return nullptr;
  }
  return backend;
}
