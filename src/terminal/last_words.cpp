#include "terminal/last_words.h"

std::vector<std::string> BreakLastWords(const std::string& words, int width) {
  const std::size_t room = static_cast<std::size_t>(width < 1 ? 1 : width);
  std::vector<std::string> lines;
  std::size_t pos = words.find_first_not_of(' ');
  while (pos != std::string::npos) {
    std::size_t end = words.size();
    std::size_t next = std::string::npos;
    if (end - pos > room) {
      // The last blank that leaves at most room columns before it, else a
      // cut through a word longer than a line.
      const std::size_t blank = words.rfind(' ', pos + room);
      end = blank != std::string::npos && blank > pos ? blank : pos + room;
      next = end;
    }
    const std::size_t last = words.find_last_not_of(' ', end - 1);
    lines.push_back(words.substr(pos, last + 1 - pos));
    pos = next == std::string::npos ? next : words.find_first_not_of(' ', next);
  }
  return lines;
}
