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

#include "terminal/block_glyphs.h"
#include "terminal/console_backend.h"
#include "terminal/cp437.h"
#include "terminal/key_sequences.h"
#include "terminal/last_words.h"
#include "terminal/monotonic_clock.h"
#include "terminal/screen_colours.h"
#include "terminal/screen_model.h"
#include "terminal/standard_streams.h"
#include "terminal/terminal_type.h"
#include "terminal/terminal_viewport.h"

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
// A description with this many colours takes red, green and blue values.
constexpr int kDirectColours = 0x1000000;

enum class ColourSource { Palette, Cube, Direct };

// A text colour (0 to 15) as the terminal's colour number.
int TerminalColour(int colour, ColourSource source) {
  if (source == ColourSource::Palette) return kCursesColour[colour & 7] + (colour & 8);
  const int entry = CubeEntryFor(colour);
  if (source == ColourSource::Cube) return entry;
  const Rgb rgb = CubeEntryRgb(entry);
  const int value = (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
  // Direct values below 8 name the terminal's own first eight colours:
  // black is sent as the nearest value that is not one of them.
  return value < 8 ? 0x010101 : value;
}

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
// the terminal's line-drawing set where the locale cannot show the glyph;
// blocks as blanks in reversed colours.
struct Glyph {
  wchar_t wide = L'?';
  chtype line_drawing = 0;
  bool reversed = false;
};

// A character of the terminal's line-drawing set that its description
// really holds (ncurses puts an ASCII stand-in in place of one it lacks).
bool InLineDrawingSet(chtype c) { return (c & A_ALTCHARSET) != 0; }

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

long long MonotonicMilliseconds() { return MonotonicNanoseconds() / 1000000; }

// Opens TERM's description, or its fallback with a line on standard error
// that says so; nullptr when neither can be used.
SCREEN* OpenTerminalDescription(std::string& opened) {
  const char* from_environment = std::getenv("TERM");
  const std::string term = from_environment != nullptr ? from_environment : "";
  if (!term.empty()) {
    SCREEN* screen = newterm(term.c_str(), stdout, stdin);
    if (screen != nullptr) {
      opened = term;
      return screen;
    }
  }
  const std::string fallback = FallbackTerminalType(term);
  SCREEN* screen = fallback.empty() ? nullptr : newterm(fallback.c_str(), stdout, stdin);
  WriteStandardError(TerminalFallbackNotice(term, screen != nullptr ? fallback : "") + "\n");
  opened = fallback;
  return screen;
}

class TerminalBackend final : public ConsoleBackend {
 public:
  bool Open();

  BackendKind Kind() const override { return BackendKind::Terminal; }
  void CellChanged(int, int) override { model_changed_ = true; }
  void Scrolled() override { model_changed_ = true; }
  // A new screen: what the pointer did on the one before is dropped, so no
  // click or wheel turn made there acts here.
  void Cleared() override {
    model_changed_ = true;
    ReadInput();
    StopPointer();
  }

  KeyEvent PollKey(PollKind kind) override {
    if (kind != PollKind::Waiting) {
      wheel_keys_.clear();
      if (keys_.empty() && (kind == PollKind::BetweenWork || work_look_.Due())) ReadInput();
    } else {
      // A wait that reads no pointer between its polls is a screen of keys
      // only: pointer events are not kept for it.
      if (!pointer_read_since_poll_) StopPointer();
      pointer_read_since_poll_ = false;
      Show();
      ReadInput();
    }
    std::deque<KeyEvent>& queue = !keys_.empty() || kind != PollKind::Waiting ? keys_ : wheel_keys_;
    if (queue.empty()) return KeyEvent{};
    KeyEvent key = queue.front();
    queue.pop_front();
    return key;
  }

  void Idle() override {
    Show();
    if (!keys_.empty() || !pointer_events_.empty() || !wheel_keys_.empty()) return;
    int wait = kIdleWaitMilliseconds;
    if (decoder_.Waiting()) {
      // A begun sequence is settled once the escape delay has passed.
      const long long left = decoder_.Deadline() - MonotonicMilliseconds();
      wait = static_cast<int>(std::clamp<long long>(left + 1, 1, kIdleWaitMilliseconds));
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, wait);  // a signal or a resize ends it early too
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

  void PointerReset() override { StopPointer(); }
  void PointerShow(bool) override {}  // the terminal draws its own pointer

  PointerState PointerRead() override {
    pointer_wanted_ = true;
    pointer_read_since_poll_ = true;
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
    const int width = std::clamp(COLS, 1, kScreenColumns);
    Restore();
    if (!last_words.empty()) {
      // After what ncurses left in the C stream.
      std::fflush(stdout);
      for (const std::string& line : BreakLastWords(last_words, width)) WriteStandardOutput(line + "\n");
    }
  }

  // Hands the terminal back to the shell; safe to call more than once.
  void Restore() {
    if (closed_) return;
    closed_ = true;
    if (pointer_enabled_) WriteToTerminal("\033[?1006l\033[?1002l");
    endwin();
    open_terminal = nullptr;
  }

 private:
  void BuildGlyphs();
  void SetUpColours();
  void Show();
  void PlaceView(bool repaint);
  void DrawCell(int row, int col, const ScreenCell& cell);
  void ShowSizeNotice();
  void ReadInput();
  void Take(const DecodedInput& input);
  void TakePointer(const PointerReport& report);
  void QueuePointer(const PointerState& state);
  void StopPointer() {
    pointer_wanted_ = false;
    pointer_events_.clear();
    wheel_keys_.clear();
    pointer_.buttons = 0;
  }

  SCREEN* screen_ = nullptr;
  bool closed_ = false;
  bool hangup_raised_ = false;
  int colours_ = 0;  // 16, 8 or 0 (monochrome)
  bool pointer_enabled_ = false;
  Glyph glyphs_[256];

  TerminalViewport view_;
  bool shadow_valid_ = false;
  bool model_changed_ = true;
  ScreenCell shadow_[kScreenRows][kScreenColumns];
  int shown_cursor_row_ = -1;
  int shown_cursor_col_ = -1;

  TerminalInputDecoder decoder_{kEscapeDelayMilliseconds};
  std::deque<KeyEvent> keys_;
  // Wheel turns as Up and Down, handed out only to a screen that reads the
  // pointer.
  std::deque<KeyEvent> wheel_keys_;
  std::deque<PointerState> pointer_events_;
  PointerState pointer_;
  bool pointer_wanted_ = false;
  bool pointer_read_since_poll_ = false;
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
  std::string opened;
  screen_ = OpenTerminalDescription(opened);
  if (screen_ == nullptr) return false;
  set_term(screen_);
  // A terminal that cannot place the cursor (a "dumb" one) is served by the
  // plain stream.
  if (!HasCapability("cup")) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    return false;
  }
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMilliseconds);
  decoder_ = TerminalInputDecoder(get_escdelay());

  // Ctrl-C must still raise SIGINT, so cbreak rather than raw. Keys arrive as
  // the bytes the terminal sends (no keypad mode): the sequences are decoded
  // here whatever the description lists.
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(1);

  SetUpColours();
  BuildGlyphs();
  pointer_enabled_ = TerminalHasPointer(opened, HasCapability("kmous"));

  open_terminal = this;
  std::atexit(RestoreTerminalAtExit);

  clear();
  PlaceView(true);
  if (!view_.fits) {
    ShowSizeNotice();
  } else {
    refresh();
  }
  // After ncurses has sent its own set-up, so the terminal sees these last.
  // The pointer is followed while a button is held (1002), never on every
  // move; SGR coordinates (1006) where the terminal takes them, X10 reports
  // otherwise; both are decoded.
  if (pointer_enabled_) WriteToTerminal("\033[?1002h\033[?1006h");
  return true;
}

// A pair for every foreground on every background: pair number foreground
// + 16 (or 8) x background. Pair 0, black on black, is made the terminal's
// default pair, so the many 8-colour descriptions with only 64 pairs fit.
// With 256 colours the sixteen are fixed entries of the colour cube, with
// direct colour those entries' own values, so the screens look the same in
// every terminal; with 8 or 16 the terminal's palette stays.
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
  const ColourSource source = COLORS >= kDirectColours ? ColourSource::Direct
                              : COLORS >= 256          ? ColourSource::Cube
                                                       : ColourSource::Palette;
  assume_default_colors(TerminalColour(0, source), TerminalColour(0, source));
  colours_ = foregrounds;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < foregrounds; ++fg) {
      if (fg == 0 && bg == 0) continue;
      init_extended_pair(fg + foregrounds * bg, TerminalColour(fg, source), TerminalColour(bg, source));
    }
  }
}

void TerminalBackend::BuildGlyphs() {
  const bool utf8 = LocaleIsUtf8();
  BlockMeans means;
  means.has_board = InLineDrawingSet(ACS_BOARD);
  means.has_checker_board = InLineDrawingSet(ACS_CKBOARD);
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    Glyph& glyph = glyphs_[byte];
    means.locale_draws_it = utf8 && wcwidth(static_cast<wchar_t>(c)) == 1;
    const BlockDrawing block = DrawBlockAs(c, means);
    if (block != BlockDrawing::NotABlock) {
      glyph.wide = block == BlockDrawing::Glyph ? static_cast<wchar_t>(c) : L' ';
      glyph.reversed = block == BlockDrawing::ReversedBlank;
      if (block == BlockDrawing::Board) glyph.line_drawing = ACS_BOARD;
      if (block == BlockDrawing::CheckerBoard) glyph.line_drawing = ACS_CKBOARD;
    } else if (c < 0x80) {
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
  if (glyph.reversed) attrs ^= A_REVERSE;
  if (glyph.line_drawing != 0) {
    mvaddch(row, col, glyph.line_drawing | attrs | COLOR_PAIR(pair));
    return;
  }
  wchar_t text[2] = {glyph.wide, L'\0'};
  cchar_t drawn;
  setcchar(&drawn, text, attrs, pair, nullptr);
  mvadd_wch(row, col, &drawn);  // the bottom-right cell reports ERR yet is drawn
}

// Places the model on the terminal; a change of place repaints everything.
void TerminalBackend::PlaceView(bool repaint) {
  const TerminalViewport view = ChooseViewport(LINES, COLS, ReadScreenActivity(Screen));
  if (!repaint && view == view_) return;
  view_ = view;
  erase();
  shadow_valid_ = false;
  shown_cursor_row_ = -1;
}

// Draws only the cells that differ from what the terminal already shows.
void TerminalBackend::Show() {
  if (closed_) return;
  // A window shorter than the model follows what is written and the cursor.
  if (view_.fits && view_.shown_rows < kScreenRows && (model_changed_ || Screen.cursor_row != shown_cursor_row_)) {
    PlaceView(false);
  }
  if (!view_.fits) return;
  bool drawn = false;
  const int first = view_.first_model_row;
  if (model_changed_ || !shadow_valid_) {
    for (int row = first; row < first + view_.shown_rows; ++row) {
      for (int col = 0; col < kScreenColumns; ++col) {
        const ScreenCell& cell = Screen.cells[row][col];
        ScreenCell& shown = shadow_[row][col];
        if (shadow_valid_ && shown.ch == cell.ch && shown.attr == cell.attr) continue;
        DrawCell(view_.row_offset + row - first, view_.column_offset + col, cell);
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
    const int row = std::clamp(shown_cursor_row_ - first, 0, view_.shown_rows - 1);
    move(view_.row_offset + row, view_.column_offset + shown_cursor_col_);
    refresh();
  }
  work_show_.Restart();
}

void TerminalBackend::ShowSizeNotice() {
  erase();
  attrset(colours_ != 0 ? COLOR_PAIR(7) : A_NORMAL);  // light grey on black
  const std::string size = "Terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ";";
  const std::string need = "nevrath needs " + std::to_string(kMinimumTerminalColumns) + " x " +
                           std::to_string(kMinimumTerminalRows) + ".";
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

// Takes every byte waiting, then every item complete (a begun sequence
// settles once the escape delay has passed with nothing more).
void TerminalBackend::ReadInput() {
  if (closed_) return;
  std::string bytes;
  bool resized = false;
  for (;;) {
    const int c = wgetch(stdscr);
    if (c == ERR) break;
    if (c == KEY_RESIZE) {
      resized = true;
    } else if (c >= 0 && c <= 0xFF) {
      bytes.push_back(static_cast<char>(c));
    }
  }
  const long long now = MonotonicMilliseconds();
  decoder_.Feed(bytes, now);
  if (resized) {
    // Enlarged again (or resized while big enough): repaint the whole grid.
    PlaceView(true);
    if (view_.fits) {
      clear();
      Show();
    } else {
      ShowSizeNotice();
    }
  }
  DecodedInput input;
  while (decoder_.Next(input, now)) Take(input);
}

// While the screen cannot be shown, what is typed is dropped.
void TerminalBackend::Take(const DecodedInput& input) {
  if (!view_.fits) return;
  if (input.kind == DecodedInput::Kind::Key) keys_.push_back(input.key);
  if (input.kind == DecodedInput::Kind::Pointer) TakePointer(input.pointer);
}

// Each press and release becomes one pointer state in order, so a quick
// click between two reads is still seen held once; movements with the same
// buttons only update the last position. The wheel never clicks: its turns
// are Up and Down.
void TerminalBackend::TakePointer(const PointerReport& report) {
  if (!pointer_wanted_) return;
  using Action = PointerReport::Action;
  if (report.action == Action::WheelUp || report.action == Action::WheelDown) {
    if (wheel_keys_.size() < kMaxPointerEvents) {
      wheel_keys_.push_back(MakeKey(report.action == Action::WheelUp ? kScanUp : kScanDown, 1));
    }
    return;
  }
  PointerState next = pointer_events_.empty() ? pointer_ : pointer_events_.back();
  int row = 0;
  int column = 0;
  TerminalCellToModel(view_, report.row, report.column, row, column);
  next.x = column * 8;
  next.y = row * 8;
  const int bit = report.button == 0 ? 1 : report.button == 2 ? 2 : 0;
  if (report.action == Action::Press) next.buttons |= bit;
  if (report.action == Action::Release) next.buttons &= report.button < 0 ? 0 : ~bit;
  QueuePointer(next);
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

void TerminalBackendAbandon() { open_terminal = nullptr; }
