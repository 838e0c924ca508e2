#pragma once
#include <string>
#include <vector>

// The command line parsed GNU style: options may stand anywhere before "--",
// which ends them, so a later argument is an operand however it begins.
struct CommandOption {
  const char* LongName;  // without "--"
  char ShortName;        // 0: none
  bool TakesValue;
  int Id;
};

struct ParsedOption {
  int Id = 0;
  std::string Value;
};

struct ParsedCommandLine {
  std::vector<ParsedOption> Options;  // in the order given
  std::vector<std::string> Operands;
  // An unknown option or a missing value: its line is already on standard
  // error.
  bool UsageError = false;
};

// args are the process's arguments without the program's name.
ParsedCommandLine ParseCommandLine(int argc, char** argv, const std::vector<CommandOption>& table);
