#pragma once
#include <string>
#include <vector>

// GNU-style options, as getopt_long reads them: short options, long options and their
// unambiguous prefixes, options anywhere before "--", and "--" ending them
// so every later argument is an operand however it begins.
struct OptionRule {
  int Id;                 // handed back for each use of the option
  char ShortName;         // 0: long form only
  const char* LongName;   // nullptr: short form only
  bool TakesValue;
  // With TakesValue: the value may be left out, and is then given only as
  // "--name=value" (the next argument is never taken).
  bool ValueOptional = false;
};

enum class OptionScanFailure { None, Unknown, MissingValue, UnwantedValue };

struct OptionUse {
  int Id = 0;
  std::string Value;
};

struct OptionScan {
  std::vector<OptionUse> Options;    // in the order given
  std::vector<std::string> Operands; // in the order given
  OptionScanFailure Failure = OptionScanFailure::None;
  std::string Offending;  // the option as typed ("-x", "--frobnicate"), on failure
};

// Scans the arguments (without the program name); stops at the first
// failure. Prints nothing.
OptionScan ScanOptions(int argc, char** argv, const std::vector<OptionRule>& rules);
