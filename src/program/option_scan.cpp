#include "program/option_scan.h"

#include <cstring>

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The rule a long option names: its whole name, else the only rule whose
// name it begins. nullptr when none or several do.
const OptionRule* FindLong(const std::vector<OptionRule>& rules, const std::string& name) {
  const OptionRule* prefixed = nullptr;
  int prefix_count = 0;
  for (const OptionRule& rule : rules) {
    if (rule.LongName == nullptr) continue;
    if (name == rule.LongName) return &rule;
    if (!name.empty() && std::strncmp(rule.LongName, name.c_str(), name.size()) == 0) {
      prefixed = &rule;
      ++prefix_count;
    }
  }
  return prefix_count == 1 ? prefixed : nullptr;
}

const OptionRule* FindShort(const std::vector<OptionRule>& rules, char letter) {
  for (const OptionRule& rule : rules) {
    if (rule.ShortName != 0 && rule.ShortName == letter) return &rule;
  }
  return nullptr;
}

void Fail(OptionScan& scan, OptionScanFailure failure, const std::string& offending) {
  scan.Failure = failure;
  scan.Offending = offending;
}

}  // namespace

// Reads the arguments in order: "--" ends the options, "-" alone is an
// operand, "--name[=value]" is a long option, and "-abc" a cluster of short
// options in which one that takes a value takes the rest of the cluster or
// the next argument.
OptionScan ScanOptions(int argc, char** argv, const std::vector<OptionRule>& rules) {
  OptionScan scan;
  int i = 0;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      scan.Operands.push_back(arg);
      continue;
    }
    if (StartsWith(arg, "--")) {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const std::string typed = arg.substr(0, equals);
      const OptionRule* rule = FindLong(rules, name);
      if (rule == nullptr) {
        Fail(scan, OptionScanFailure::Unknown, typed);
        return scan;
      }
      OptionUse use{rule->Id, ""};
      if (equals != std::string::npos) {
        if (!rule->TakesValue) {
          Fail(scan, OptionScanFailure::UnwantedValue, typed);
          return scan;
        }
        use.Value = arg.substr(equals + 1);
      } else if (rule->TakesValue && !rule->ValueOptional) {
        if (i + 1 >= argc) {
          Fail(scan, OptionScanFailure::MissingValue, typed);
          return scan;
        }
        use.Value = argv[++i];
      }
      scan.Options.push_back(use);
      continue;
    }
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const OptionRule* rule = FindShort(rules, arg[at]);
      if (rule == nullptr) {
        Fail(scan, OptionScanFailure::Unknown, std::string("-") + arg[at]);
        return scan;
      }
      OptionUse use{rule->Id, ""};
      if (rule->TakesValue) {
        if (at + 1 < arg.size()) {
          use.Value = arg.substr(at + 1);
        } else if (i + 1 < argc) {
          use.Value = argv[++i];
        } else {
          Fail(scan, OptionScanFailure::MissingValue, std::string("-") + arg[at]);
          return scan;
        }
        scan.Options.push_back(use);
        break;
      }
      scan.Options.push_back(use);
    }
  }
  for (; i < argc; ++i) scan.Operands.push_back(argv[i]);
  return scan;
}
