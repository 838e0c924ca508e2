#pragma once
#include <string>
#include <vector>

// The command line's options, GNU style. Each option is one row of the table
// in options.cpp (its names, its help line) and one case of its handling.
struct ProgramOptions {
  bool Help = false;
  bool Version = false;
  bool KeepGoing = false;
  bool Quiet = false;
  std::string Format;           // --format, as typed; empty when not given
  bool OutputDirectoryGiven = false;
  std::string OutputDirectory;  // -o / --output-dir
  bool List = false;            // -l / --list
  bool Json = false;            // --json, with --list
  bool Pack = false;            // --pack: pictures back into archives
  std::string From;             // --from DIR, with --pack
  bool IgnorePalette = false;   // --ignore-palette, with --pack
  bool Show = false;             // --show[=symbols]: the pictures drawn in the terminal
  bool ShowSymbolsOnly = false;  // --show=symbols
  std::string ContactSheet;      // --contact-sheet FILE.png
  int Jobs = 1;                 // -j / --jobs: worker processes; 0 asks for one per core
  std::vector<std::string> Operands;  // archive names and patterns, as typed
  std::string UsageError;             // the line for standard error, or empty
};

ProgramOptions ParseProgramOptions(int argc, char** argv);

// An option of the table as the usage text shows it.
struct OptionHelp {
  char ShortName;           // 0: long form only
  const char* LongName;
  const char* ValueName;    // "DIR", "N", "FORMAT"; nullptr: takes no value
  const char* Description;  // one paragraph
  bool ValueOptional;       // the value may be left out: "--show[=symbols]"
};
std::vector<OptionHelp> OptionHelpTable();

// The usage text (what the program does and every option of the table, in
// the GNU layout, no line over 79 columns) and the version text (name and
// version, copyright and licence).
std::string UsageText();
std::string VersionText();
