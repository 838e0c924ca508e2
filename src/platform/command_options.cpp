/*
 * Turns arguments into option ids with values, plus operands. The table is first translated into
 * the two forms getopt_long takes, then a private list of word pointers is scanned, and the words
 * left over become operands. A bad option sets UsageError but the scan goes on, so one run can
 * report several.
 */
#include "platform/command_options.h"

#include <getopt.h>

#include <cstdio>

ParsedCommandLine ParseCommandLine(int argc, char** argv, const std::vector<CommandOption>& table) {
  ParsedCommandLine parsed;
  std::string short_options = ":";  // a missing value is told apart from an unknown option
  std::vector<option> long_options;
  for (const CommandOption& entry : table) {
    // An entry q without a value, then o with one, make the string ":qo:".
    if (entry.ShortName != 0) {
      short_options += entry.ShortName;
      if (entry.TakesValue) short_options += ':';
    }
    long_options.push_back({entry.LongName, entry.TakesValue ? required_argument : no_argument,
                            nullptr, entry.Id});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long reorders the pointers it is given: it gets copies.
  std::string program_name = "nevrath";
  std::vector<char*> words;
  // getopt_long starts at index 1, so slot 0 must hold a name.
  words.push_back(program_name.data());
  for (int n = 0; n < argc; ++n) words.push_back(argv[n]);
  words.push_back(nullptr);
  const int count = static_cast<int>(words.size()) - 1;

  optind = 0;  // a fresh scan, however often the parser runs
  for (;;) {
    const int found = getopt_long(count, words.data(), short_options.c_str(), long_options.data(),
                                  nullptr);
    if (found == -1) break;
    if (found == '?' || found == ':') {
      // Quiet mode (the leading ":"): the line is ours.
      const std::string named = optopt > 0 && optopt < 256 ? std::string("-") + static_cast<char>(optopt)
                                            : std::string(words[optind - 1]);
      std::fprintf(stderr, found == ':' ? "nevrath: option '%s' needs a value\n"
                                        : "nevrath: unknown option '%s'\n",
                   named.c_str());
      parsed.UsageError = true;
      continue;
    }
    int id = found;
    // A long option returns its Id, a short one its letter, which is mapped here. An Id equal to
    // some entry's letter code would be remapped too.
    for (const CommandOption& entry : table) {
      if (entry.ShortName != 0 && entry.ShortName == found) id = entry.Id;
    }
    parsed.Options.push_back({id, optarg != nullptr ? std::string(optarg) : std::string()});
  }
  for (int n = optind; n < count; ++n) parsed.Operands.emplace_back(words[n]);
  return parsed;
}
