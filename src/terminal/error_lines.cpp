#include "terminal/error_lines.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "terminal/console_backend.h"

namespace {

std::vector<std::string> waiting_lines;

void WriteNow(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nobody reads standard error: the line is lost
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

std::string ShownOnOneLine(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return shown;
}

void WriteErrorLine(const std::string& text) {
  const std::string line = ShownOnOneLine(text);
  if (BackendIsOpen() && Backend().Kind() == BackendKind::Terminal && isatty(STDERR_FILENO)) {
    waiting_lines.push_back(line);
    return;
  }
  WriteNow(line + "\n");
}

void ReleaseErrorLines() {
  for (const std::string& line : waiting_lines) WriteNow(line + "\n");
  waiting_lines.clear();
}

void ForgetWaitingErrorLines() { waiting_lines.clear(); }
