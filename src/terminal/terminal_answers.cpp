// The answers a terminal sends back to the queries of AskTerminal.
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/terminal_query.h"

namespace {

constexpr char kEsc = '\x1b';

// Decimal parameters separated by ";", as CSI sequences carry them; a
// parameter that is no number reads as -1.
std::vector<int> Parameters(const std::string& text) {
  std::vector<int> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int value = -1;
    if (!part.empty() && part.size() <= 6 && part.find_first_not_of("0123456789") == std::string::npos) {
      value = std::atoi(part.c_str());
    }
    values.push_back(value);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return values;
}

// The end of a string sequence (APC, OSC) that starts at from: its ST
// (Esc \) or BEL; npos when it has not come yet.
std::size_t StringEnd(const std::string& answers, std::size_t from, std::size_t& after) {
  for (std::size_t at = from; at < answers.size(); ++at) {
    if (answers[at] == '\a') {
      after = at + 1;
      return at;
    }
    if (answers[at] == kEsc && at + 1 < answers.size() && answers[at + 1] == '\\') {
      after = at + 2;
      return at;
    }
  }
  return std::string::npos;
}

}  // namespace

bool ReadTerminalAnswers(const std::string& answers, TerminalFacts& facts) {
  std::size_t at = 0;
  while (at < answers.size()) {
    if (answers[at] != kEsc || at + 1 >= answers.size()) {
      ++at;
      continue;
    }
    const char kind = answers[at + 1];
    if (kind == '[') {
      // CSI: parameter bytes, then one final byte.
      std::size_t end = at + 2;
      while (end < answers.size() && static_cast<unsigned char>(answers[end]) >= 0x20 &&
             static_cast<unsigned char>(answers[end]) <= 0x3F) {
        ++end;
      }
      if (end >= answers.size()) break;
      const std::string body = answers.substr(at + 2, end - at - 2);
      const char final_byte = answers[end];
      if (final_byte == 'c' && !body.empty() && body[0] == '?') {
        for (const int value : Parameters(body.substr(1))) {
          if (value == 4) facts.Sixel = true;
        }
        facts.Answered = true;
      } else if (final_byte == 't') {
        const std::vector<int> values = Parameters(body);
        if (values.size() == 3 && values[0] == 6 && values[1] > 0 && values[2] > 0 && values[1] <= 1000 &&
            values[2] <= 1000) {
          facts.CellHeight = values[1];
          facts.CellWidth = values[2];
        }
      }
      at = end + 1;
      continue;
    }
    if (kind == '_' || kind == ']') {
      std::size_t after = 0;
      const std::size_t end = StringEnd(answers, at + 2, after);
      if (end == std::string::npos) break;
      const std::string body = answers.substr(at + 2, end - at - 2);
      if (kind == '_' && body.rfind("Gi=31", 0) == 0 && body.find(";OK") != std::string::npos) facts.Kitty = true;
      if (kind == ']' && body.rfind("1337;ReportCellSize=", 0) == 0) facts.Iterm2 = true;
      at = after;
      continue;
    }
    at += 2;
  }
  return facts.Answered;
}
