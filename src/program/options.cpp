/*
 * Turns the command line into a ProgramOptions, with any complaint as a message in UsageError.
 * ParseProgramOptions makes scan rules from kOptionTable, lets ScanOptions split the arguments,
 * applies the uses in order through TakeOption, and then checks which options may stand together.
 * A failed scan returns before any option is applied, and a bad value found by TakeOption keeps
 * the combination checks from running. OptionHelpTable hands out the same rows, so the help cannot
 * name an option that the scan does not know.
 */
#include "program/options.h"

#include "program/option_scan.h"
#include "terminal/error_lines.h"

namespace {

// A new option needs a name here, a row in kOptionTable and a case in TakeOption; without the case
// its use is silently ignored.
enum OptionId : int {
  kHelp, kVersion, kKeepGoing, kQuiet, kFormat, kOutputDirectory, kList, kJson, kPack, kFrom, kIgnorePalette, kJobs,
  kShow, kContactSheet
};

// ValueName does more than name the value: a row takes a value exactly when it is not null.
// LongName affects the other rows as well, because unambiguous prefixes are accepted: --fo means
// --format, but --f fails since --from begins the same way.
struct OptionRow {
  OptionId Id;
  char ShortName;           // 0: long form only
  const char* LongName;
  const char* ValueName;    // the value's name in the usage text; nullptr: takes none
  const char* Description;  // one paragraph, broken into lines where it is shown
  bool ValueOptional = false;  // the value may be left out ("--name" or "--name=value")
};

// One row per option: the scan, the usage text, and through the tests the
// manual page and the shells' completions all follow it.
const OptionRow kOptionTable[] = {
    {kHelp, 'h', "help", nullptr, "show this text and exit"},
    {kVersion, 0, "version", nullptr, "show the version and exit"},
    {kKeepGoing, 'k', "keep-going", nullptr,
     "go on after an archive that fails; a closing line on standard error then names each that failed"},
    {kQuiet, 'q', "quiet", nullptr, "in a pipe or script, print nothing but errors"},
    {kFormat, 0, "format", "FORMAT", "write the pictures as FORMAT: pcx (the default) or png"},
    {kOutputDirectory, 'o', "output-dir", "DIR",
     "write the pictures of the named archives into DIR (made when missing) instead of beside the archives"},
    {kList, 'l', "list", nullptr,
     "show what each named archive holds and what converting it would write; nothing is written"},
    {kJson, 0, "json", nullptr, "with --list: one JSON document on standard output"},
    {kPack, 0, "pack", nullptr,
     "pack each archive's pictures, as edited since its conversion, back into a new archive in the -o DIR "
     "(default: packed); the original is never written"},
    {kFrom, 0, "from", "DIR",
     "with --pack, read the pictures from DIR (default: where the conversion writes them)"},
    {kIgnorePalette, 0, "ignore-palette", nullptr,
     "with --pack, pack a palette picture's indices as they stand (for a palette changed on purpose)"},
    {kShow, 0, "show", "symbols",
     "draw each picture of the named archives in the terminal instead of writing it; =symbols: in Unicode "
     "blocks, also when standard output is no terminal",
     true},
    {kContactSheet, 0, "contact-sheet", "FILE",
     "put every picture of the named archives on one PNG, FILE, as thumbnails with their names; no picture is "
     "written"},
    {kJobs, 'j', "jobs", "N",
     "convert the archives in N worker processes (default 1, 0: one per core); the same pictures, lines in order"},
};

// A count of workers: decimal digits only, at most kMostJobs; -1 otherwise.
constexpr int kMostJobs = 1024;
int JobCount(const std::string& text) {
  // The limit of four characters keeps std::stoi from overflowing and throwing. "1024" gives 1024,
  // "0007" gives 7, while "1025", "00008", "-1" and the empty text give -1.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int count = std::stoi(text);
  return count <= kMostJobs ? count : -1;
}

// Called once per use in the order typed, so the last value of a repeated option wins. An error
// stays, however: --jobs=x --jobs=4 leaves Jobs at 4 and UsageError set.
void TakeOption(ProgramOptions& options, const OptionUse& use) {
  switch (use.Id) {
    case kHelp: options.Help = true; break;
    case kVersion: options.Version = true; break;
    case kKeepGoing: options.KeepGoing = true; break;
    case kQuiet: options.Quiet = true; break;
    case kFormat: options.Format = use.Value; break;
    case kOutputDirectory:
      // The flag is separate from the text so that an empty value still counts as the option
      // having been given, which LookingWith relies on.
      options.OutputDirectoryGiven = true;
      options.OutputDirectory = use.Value;
      break;
    case kList: options.List = true; break;
    case kJson: options.Json = true; break;
    case kPack: options.Pack = true; break;
    case kFrom: options.From = use.Value; break;
    case kIgnorePalette: options.IgnorePalette = true; break;
    case kShow:
      options.Show = true;
      // A bare --show arrives with an empty value, so --show=symbols followed by --show ends with
      // this false.
      options.ShowSymbolsOnly = use.Value == "symbols";
      if (!use.Value.empty() && use.Value != "symbols") {
        options.UsageError = "nevrath: --show takes no value but symbols, not '" + ShownOnOneLine(use.Value) +
                             "' (see 'nevrath --help')";
      }
      break;
    case kContactSheet:
      options.ContactSheet = use.Value;
      // An empty name has to be refused here, because the later checks read an empty ContactSheet
      // as the option not being given.
      if (use.Value.empty()) options.UsageError = "nevrath: --contact-sheet needs a file name (see 'nevrath --help')";
      break;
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

// --show and --contact-sheet look at the pictures instead of writing them.
const char* LookingOption(const ProgramOptions& options) { return options.Show ? "--show" : "--contact-sheet"; }

// The option that cannot go with a look at the pictures, or nullptr.
const char* LookingWith(const ProgramOptions& options) {
  if (!options.Show && options.ContactSheet.empty()) return nullptr;
  // LookingOption names --show when both are given, so the other one is returned here and the
  // message names the two.
  if (options.Show && !options.ContactSheet.empty()) return "--contact-sheet";
  if (options.List) return "--list";
  if (options.Pack) return "--pack";
  if (options.OutputDirectoryGiven) return "--output-dir";
  return nullptr;
}

}  // namespace

ProgramOptions ParseProgramOptions(int argc, char** argv) {
  std::vector<OptionRule> rules;
  for (const OptionRow& row : kOptionTable) {
    // The values follow the order of OptionRule's fields. The names are string literals, so the
    // copied pointers stay valid.
    rules.push_back({row.Id, row.ShortName, row.LongName, row.ValueName != nullptr, row.ValueOptional});
  }
  const OptionScan scan = ScanOptions(argc, argv, rules);
  ProgramOptions options;
  if (scan.Failure != OptionScanFailure::None) {
    const char* what = scan.Failure == OptionScanFailure::Unknown        ? "unknown option"
                       : scan.Failure == OptionScanFailure::MissingValue ? "missing value for option"
                                                                          : "no value is taken by option";
    options.UsageError =
        "nevrath: " + std::string(what) + " '" + ShownOnOneLine(scan.Offending) + "' (see 'nevrath --help')";
    // Options read before the failure are dropped too: after --quiet --bogus the result holds the
    // message and otherwise only defaults.
    return options;
  }
  for (const OptionUse& use : scan.Options) TakeOption(options, use);
  options.Operands = scan.Operands;
  // The checks form one chain, so only the first broken rule is reported: --pack --list without an
  // archive is told that --list needs one. This branch alone clears the operands, so a caller must
  // look at UsageError before using them.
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
    // From has no flag of its own, so an empty --from= passes as not given.
    options.UsageError = "nevrath: --from and --ignore-palette go with --pack (see 'nevrath --help')";
  } else if (const char* other = LookingWith(options); other != nullptr) {
    // By this point --list and --pack are known not to be together, so at most one of them can
    // clash with the look at the pictures.
    options.UsageError = "nevrath: " + std::string(LookingOption(options)) + " and " + other +
                         " do not go together (see 'nevrath --help')";
  } else if ((options.Show || !options.ContactSheet.empty()) && options.Operands.empty()) {
    options.UsageError = "nevrath: " + std::string(LookingOption(options)) +
                         " needs an archive or a pattern (see 'nevrath --help')";
  }
  return options;
}

std::vector<OptionHelp> OptionHelpTable() {
  std::vector<OptionHelp> table;
  for (const OptionRow& row : kOptionTable) {
    // Rows go out in table order with their markers unchanged: a ShortName of 0 and a null
    // ValueName are left for the reader to handle.
    table.push_back({row.ShortName, row.LongName, row.ValueName, row.Description, row.ValueOptional});
  }
  return table;
}
