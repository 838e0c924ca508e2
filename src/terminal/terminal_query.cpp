#include "terminal/terminal_query.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each query is one that terminals without the feature ignore; the device
// attributes come last, and every terminal answers them, so their answer
// says that nothing more is coming.
constexpr char kQueries[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics
    "\x1b]1337;ReportCellSize\a"                   // iTerm2
    "\x1b[16t"                                     // the cell size in pixels
    "\x1b[c";                                      // primary device attributes
constexpr int kAnswerMilliseconds = 1000;

TerminalColours ColoursOffered() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return TerminalColours::Direct;
  }
  int colours = 8;
  int failure = 0;
  if (std::getenv("TERM") != nullptr && setupterm(nullptr, STDOUT_FILENO, &failure) == OK) {
    colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    cur_term = nullptr;
  }
  if (colours >= 1 << 24) return TerminalColours::Direct;
  if (colours >= 256) return TerminalColours::TwoFiftySix;
  return TerminalColours::Sixteen;
}

// A descriptor to read the terminal's answers from: standard input when it
// is the terminal of standard output, else /dev/tty when that is; -1 when
// the answers cannot be read. owned is set when the caller must close it.
int AnswerDescriptor(bool& owned) {
  owned = false;
  struct stat out;
  if (fstat(STDOUT_FILENO, &out) != 0) return -1;
  struct stat in;
  if (isatty(STDIN_FILENO) && fstat(STDIN_FILENO, &in) == 0 && in.st_rdev == out.st_rdev) return STDIN_FILENO;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat tty;
  if (fstat(fd, &tty) != 0 || tty.st_rdev != out.st_rdev) {
    close(fd);
    return -1;
  }
  owned = true;
  return fd;
}

void AskForGraphics(TerminalFacts& facts) {
  bool owned = false;
  const int fd = AnswerDescriptor(owned);
  if (fd < 0) return;
  struct termios saved;
  if (tcgetattr(fd, &saved) == 0) {
    struct termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) == 0) {
      std::string answers;
      if (write(STDOUT_FILENO, kQueries, sizeof kQueries - 1) == static_cast<ssize_t>(sizeof kQueries - 1)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMilliseconds);
        for (;;) {
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
          if (left.count() <= 0) break;
          struct pollfd wait = {fd, POLLIN, 0};
          if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
          char bytes[256];
          const ssize_t got = read(fd, bytes, sizeof bytes);
          if (got <= 0) break;
          answers.append(bytes, static_cast<std::size_t>(got));
          if (answers.size() > 65536) break;
          TerminalFacts read_so_far = facts;
          if (ReadTerminalAnswers(answers, read_so_far)) break;
        }
      }
      ReadTerminalAnswers(answers, facts);
      tcsetattr(fd, TCSANOW, &saved);
    }
  }
  if (owned) close(fd);
}

}  // namespace

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

TerminalFacts AskTerminal(bool ask_graphics) {
  TerminalFacts facts;
  facts.IsTerminal = StandardOutputIsTerminal();
  facts.Colours = ColoursOffered();
  struct winsize size;
  if (facts.IsTerminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    facts.Columns = size.ws_col;
    facts.Rows = size.ws_row > 0 ? size.ws_row : facts.Rows;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_row > 0) {
      facts.CellWidth = size.ws_xpixel / size.ws_col;
      facts.CellHeight = size.ws_ypixel / size.ws_row;
    }
  } else if (!facts.IsTerminal) {
    const char* columns_text = std::getenv("COLUMNS");
    const int wanted = columns_text != nullptr ? std::atoi(columns_text) : 0;
    if (wanted > 0 && wanted <= 1000) facts.Columns = wanted;
  }
  const char* term_name = std::getenv("TERM");
  const bool console = term_name != nullptr && std::strncmp(term_name, "linux", 5) == 0;
  if (ask_graphics && facts.IsTerminal && !console) {
    const int known_width = facts.CellWidth;
    const int known_height = facts.CellHeight;
    AskForGraphics(facts);
    // The kernel's figures, where it has them, are the terminal's own.
    if (known_width > 0) {
      facts.CellWidth = known_width;
      facts.CellHeight = known_height;
    }
  }
  return facts;
}
