#include "program/options.h"

#include <algorithm>

#include "program/option_scan.h"
#include "terminal/error_lines.h"

namespace {

enum OptionId : int {
  kHelp, kVersion, kKeepGoing, kQuiet, kFormat, kOutputDirectory, kList, kJson, kPack, kFrom, kIgnorePalette, kJobs
};

struct OptionRow {
  OptionRule Rule;
  const char* Help;  // the usage text's line after the option's names
};

// One row per option; an option taking a value names it in its help line.
const OptionRow kOptionTable[] = {
    {{kHelp, 'h', "help", false}, "show this text and exit"},
    {{kVersion, 0, "version", false}, "show the version and exit"},
    {{kKeepGoing, 'k', "keep-going", false},
     "go on after an archive that fails; a closing line on\n"
     "                      standard error then names each that failed"},
    {{kQuiet, 'q', "quiet", false}, "in a pipe or script, print nothing but errors"},
    {{kFormat, 0, "format", true}, "png|pcx: the pictures' format (default pcx)"},
    {{kOutputDirectory, 'o', "output-dir", true},
     "DIR: write the pictures of the named archives into DIR\n"
     "                      (made when missing) instead of beside the archives"},
    {{kList, 'l', "list", false},
     "show what each named archive holds and what converting\n"
     "                      it would write; nothing is written"},
    {{kJson, 0, "json", false}, "with --list: one JSON document on standard output"},
    {{kPack, 0, "pack", false},
     "pack each archive's pictures, as edited since its\n"
     "                      conversion, back into a new archive in the -o DIR\n"
     "                      (default: packed); the original is never written"},
    {{kFrom, 0, "from", true}, "DIR: with --pack, read the pictures from DIR (default:\n"
                               "                      where the conversion writes them)"},
    {{kIgnorePalette, 0, "ignore-palette", false},
     "with --pack, pack a palette picture's indices as they\n"
     "                      stand (for a palette changed on purpose)"},
    {{kJobs, 'j', "jobs", true},
     "N: convert the archives in N worker processes (default 1,\n"
     "                      0: one per core); the same pictures, lines in order"},
};

// A count of workers: decimal digits only, at most kMostJobs; -1 otherwise.
constexpr int kMostJobs = 1024;
int JobCount(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int count = std::stoi(text);
  return count <= kMostJobs ? count : -1;
}

void TakeOption(ProgramOptions& options, const OptionUse& use) {
  switch (use.Id) {
    case kHelp: options.Help = true; break;
    case kVersion: options.Version = true; break;
    case kKeepGoing: options.KeepGoing = true; break;
    case kQuiet: options.Quiet = true; break;
    case kFormat: options.Format = use.Value; break;
    case kOutputDirectory:
      options.OutputDirectoryGiven = true;
      options.OutputDirectory = use.Value;
      break;
    case kList: options.List = true; break;
    case kJson: options.Json = true; break;
    case kPack: options.Pack = true; break;
    case kFrom: options.From = use.Value; break;
    case kIgnorePalette: options.IgnorePalette = true; break;
    case kJobs:
      options.Jobs = JobCount(use.Value);
      if (options.Jobs < 0) {
        options.UsageError = "nevrath: --jobs takes a number of workers from 0 to " + std::to_string(kMostJobs) +
                             ", not '" + ShownOnOneLine(use.Value) + "' (see 'nevrath --help')";
      }
      break;
    default: break;
  }
}

std::string OptionNames(const OptionRule& rule) {
  std::string names = rule.ShortName != 0 ? std::string("-") + rule.ShortName : std::string("  ");
  if (rule.LongName != nullptr) names += std::string(rule.ShortName != 0 ? ", --" : "  --") + rule.LongName;
  return names;
}

}  // namespace

ProgramOptions ParseProgramOptions(int argc, char** argv) {
  std::vector<OptionRule> rules;
  for (const OptionRow& row : kOptionTable) rules.push_back(row.Rule);
  const OptionScan scan = ScanOptions(argc, argv, rules);
  ProgramOptions options;
  if (scan.Failure != OptionScanFailure::None) {
    const char* what = scan.Failure == OptionScanFailure::Unknown        ? "unknown option"
                       : scan.Failure == OptionScanFailure::MissingValue ? "missing value for option"
                                                                          : "no value is taken by option";
    options.UsageError =
        "nevrath: " + std::string(what) + " '" + ShownOnOneLine(scan.Offending) + "' (see 'nevrath --help')";
    return options;
  }
  for (const OptionUse& use : scan.Options) TakeOption(options, use);
  options.Operands = scan.Operands;
  if (!options.UsageError.empty()) {
    options.Operands.clear();
  } else if (options.Json && !options.List) {
    options.UsageError = "nevrath: --json goes with --list (see 'nevrath --help')";
  } else if (options.List && options.Operands.empty()) {
    options.UsageError = "nevrath: --list needs an archive or a pattern (see 'nevrath --help')";
  } else if (options.Pack && options.List) {
    options.UsageError = "nevrath: --pack and --list do not go together (see 'nevrath --help')";
  } else if (options.Pack && options.Operands.empty()) {
    options.UsageError = "nevrath: --pack needs at least one archive (see 'nevrath --help')";
  } else if (!options.Pack && (!options.From.empty() || options.IgnorePalette)) {
    options.UsageError = "nevrath: --from and --ignore-palette go with --pack (see 'nevrath --help')";
  }
  return options;
}

std::string UsageText() {
  std::string text =
      "Usage: nevrath [OPTION]... [--] [ARCHIVE-OR-PATTERN]...\n"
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
      "Options may stand anywhere before \"--\":\n";
  for (const OptionRow& row : kOptionTable) {
    // A name that fills its column puts the help on the next line.
    std::string names = OptionNames(row.Rule);
    if (names.size() >= 20) names += "\n" + std::string(22, ' ');
    names.resize(std::max<std::size_t>(names.size(), 20), ' ');
    text += "  " + names + row.Help + "\n";
  }
  text +=
      "\n"
      "Exit status: 0 when everything asked was done, 1 after an error or when an\n"
      "argument matched nothing, a directory could not be entered or Esc ended the\n"
      "run, 2 for a usage error, 128 + N after signal N. Each failure prints one line\n"
      "on standard error naming the archive.\n";
  return text;
}
