#include "terminal/error_lines.h"

#include <unistd.h>

#include <vector>

#include "terminal/console_backend.h"
#include "terminal/standard_streams.h"

namespace {

std::vector<std::string> waiting_lines;

// A line nobody can read (standard error gone or full) is lost; the run
// ends with status 1 all the same (standard_streams.h).
void WriteNow(const std::string& text) { WriteStandardError(text); }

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
