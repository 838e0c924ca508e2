// Fuzz target: the reading of a terminal's answers to --show's queries, in
// process.
//
// Input: the bytes a terminal might send back (answers, typed keys, noise).
// They are read whole and as every prefix of up to 64 cuts. Then:
//   - a cell size is either unknown (0) or from 1 to 1000 pixels each way;
//   - what a prefix shows (the device attributes answered, sixel, kitty,
//     iTerm2) the whole shows too: more bytes never take a fact away.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/terminal_query.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "terminal answers check failed: %s\n", what);
  std::abort();
}

void CheckSizes(const TerminalFacts& facts) {
  const bool none = facts.CellWidth == 0 && facts.CellHeight == 0;
  const bool known = facts.CellWidth >= 1 && facts.CellWidth <= 1000 && facts.CellHeight >= 1 && facts.CellHeight <= 1000;
  if (!none && !known) Fail("a cell size out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answers(reinterpret_cast<const char*>(data), size);
  TerminalFacts whole;
  const bool answered = ReadTerminalAnswers(answers, whole);
  if (answered != whole.Answered) Fail("the result is not the facts' own");
  CheckSizes(whole);
  const std::size_t step = size / 64 + 1;
  for (std::size_t cut = 0; cut < size; cut += step) {
    TerminalFacts part;
    ReadTerminalAnswers(answers.substr(0, cut), part);
    CheckSizes(part);
    if ((part.Answered && !whole.Answered) || (part.Sixel && !whole.Sixel) || (part.Kitty && !whole.Kitty) ||
        (part.Iterm2 && !whole.Iterm2)) {
      Fail("more bytes took a fact away");
    }
  }
  return 0;
}
