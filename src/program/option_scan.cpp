#include "program/option_scan.h"

#include <getopt.h>

#include <cstring>

OptionScan ScanOptions(int argc, char** argv, const std::vector<OptionRule>& rules) {
  OptionScan scan;
  // "-": operands come back in place (code 1) whatever POSIXLY_CORRECT says,
  // so options may stand anywhere before "--"; ":": a missing value is told
  // apart from an unknown option, and getopt prints nothing.
  std::string short_options = "-:";
  std::vector<option> long_options;
  for (const OptionRule& rule : rules) {
    if (rule.ShortName != 0) {
      short_options += rule.ShortName;
      if (rule.TakesValue) short_options += ':';
    }
    if (rule.LongName != nullptr) {
      long_options.push_back(option{rule.LongName, rule.TakesValue ? required_argument : no_argument, nullptr,
                                    rule.ShortName != 0 ? rule.ShortName : 256 + rule.Id});
    }
  }
  long_options.push_back(option{nullptr, 0, nullptr, 0});

  // getopt wants the program name first and may reorder the pointers: it
  // works on a copy.
  std::vector<char*> args;
  char program_name[] = "nevrath";
  args.push_back(program_name);
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  const int count = static_cast<int>(args.size()) - 1;

  opterr = 0;
  optind = 0;  // a fresh scan, even after an earlier one
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int code = getopt_long(count, args.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      scan.Operands.push_back(optarg);
      continue;
    }
    if (code == '?' || code == ':') {
      scan.Failure = code == '?' ? OptionScanFailure::Unknown : OptionScanFailure::MissingValue;
      // A short option is named by its letter; a long one as typed, without
      // any "=value".
      const char* typed = args[previous];
      if (std::strncmp(typed, "--", 2) == 0) {
        scan.Offending.assign(typed, std::strcspn(typed, "="));
        // A known long option given "=value" it does not take.
        if (code == '?' && optopt != 0 && std::strchr(typed, '=') != nullptr) {
          scan.Failure = OptionScanFailure::UnwantedValue;
        }
      } else {
        scan.Offending = std::string("-") + static_cast<char>(optopt);
      }
      return scan;
    }
    for (const OptionRule& rule : rules) {
      if (code == rule.ShortName || code == 256 + rule.Id) {
        scan.Options.push_back(OptionUse{rule.Id, optarg != nullptr ? optarg : ""});
        break;
      }
    }
  }
  for (int i = optind; i < count; ++i) scan.Operands.push_back(args[i]);
  return scan;
}
