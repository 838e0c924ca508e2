/*
 * Builds the replies to the help and version options as strings; printing them is left to the
 * caller. The option part of the help is laid out at each call from OptionHelpTable: OptionNames
 * forms the left column, and OptionLines measures the widest entry before it pads and wraps. A
 * longer name in the table can therefore move the description column and narrow the room for the
 * descriptions.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "program/options.h"
#include "terminal/last_words.h"

namespace {

constexpr int kWidestLine = 79;

// "  -o, --output-dir=DIR", "      --format=FORMAT", "      --show[=symbols]":
// the GNU form, long names lined up whether or not a short name stands
// before them.
std::string OptionNames(const OptionHelp& option) {
  // The six blanks are as wide as the part with a short name (two blanks, dash, letter, comma,
  // blank), so the long names start in column 7 either way.
  std::string names = option.ShortName != 0 ? std::string("  -") + option.ShortName + ", " : std::string(6, ' ');
  names += std::string("--") + option.LongName;
  if (option.ValueName != nullptr && option.ValueOptional) names += std::string("[=") + option.ValueName + "]";
  else if (option.ValueName != nullptr) names += std::string("=") + option.ValueName;
  return names;
}

// Every description starts in one column, two blanks past the widest names,
// and is broken into lines that end by column 79.
std::string OptionLines() {
  const std::vector<OptionHelp> table = OptionHelpTable();
  std::size_t column = 0;
  for (const OptionHelp& option : table) column = std::max(column, OptionNames(option).size() + 2);
  std::string text;
  for (const OptionHelp& option : table) {
    std::string names = OptionNames(option);
    // The column is at least two wider than these names, so resize only adds blanks and never
    // cuts. With a widest entry of 22 characters the column is 24, and 55 characters are left for
    // a line of description.
    names.resize(column, ' ');
    const int room = kWidestLine - static_cast<int>(column);
    bool first = true;
    for (const std::string& line : BreakLastWords(option.Description, room)) {
      // The names go on the first line only; a description that broke into no lines would leave
      // its option out.
      text += (first ? names : std::string(column, ' ')) + line + "\n";
      first = false;
    }
  }
  return text;
}

}  // namespace

std::string UsageText() {
  return "Usage: nevrath [OPTION]... [--] [ARCHIVE-OR-PATTERN]...\n"
         "Converts TLB art archives into PCX (or PNG) pictures.\n"
         "\n"
         "Without arguments nevrath shows its menu: convert one archive picked from a\n"
         "list, convert every archive of the input directory, or change the input\n"
         "directory.\n"
         "\n"
         "Each argument names an archive or a pattern, with an optional directory part\n"
         "(\"/\" or \"\\\" separate directories; \".tlb\" is added when missing), and is\n"
         "converted without questions; the pictures are written into that directory:\n"
         "  nevrath castle          converts castle.tlb of the input directory\n"
         "  nevrath '*'             converts every archive of the input directory\n"
         "  nevrath ~/art/alw1      converts alw1.tlb in ~/art\n"
         "  nevrath -- -odd         converts -odd.tlb: \"--\" ends the options\n"
         "\n"
         "Options may stand anywhere before \"--\":\n" +
         OptionLines() +
         "\n"
         "Exit status: 0 when everything asked was done, 1 after an error or when an\n"
         "argument matched nothing, a directory could not be entered or Esc ended the\n"
         "run, 2 for a usage error, 128 + N after signal N. Each failure prints one line\n"
         "on standard error naming the archive.\n"
         "\n"
         "The manual page nevrath(1) tells the whole story.\n";
}

std::string VersionText() {
  // The macros have to be string literals, as only neighbouring literals are joined here.
  return "nevrath " NEVRATH_VERSION "\n" NEVRATH_COPYRIGHT "\n" NEVRATH_LICENSE "\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}
