// `nevrath --pack ARCHIVE...`: its options come through the shared option
// table (program/options.cpp).
#include <string>
#include <vector>

#include "pack/pack_archives.h"
#include "program/options.h"
#include "program/program.h"
#include "terminal/error_lines.h"

// Copies the parsed options into a PackOptions and returns what PackArchives returns; a bad format
// returns 2 before any packing starts.
int RunPackCommand(const ProgramOptions& options) {
  PackOptions pack;
  pack.FromDirectory = options.From;
  // Tested by the flag, so a directory given as empty text still replaces the default.
  if (options.OutputDirectoryGiven) pack.OutputDirectory = options.OutputDirectory;
  pack.IgnorePalette = options.IgnorePalette;
  // Matched exactly as typed: "PNG" is refused, while "pcx" or no format keeps the default of
  // PackOptions.
  if (options.Format == "png") {
    pack.Format = PictureFormat::Png;
  } else if (!options.Format.empty() && options.Format != "pcx") {
    WriteErrorLine("nevrath: --format takes png or pcx, not '" + options.Format + "'");
    return 2;
  }
  std::vector<std::string> names;
  for (const std::string& operand : options.Operands) {
    if (!operand.empty()) names.push_back(operand);
  }

  OpenQuietRun();
  return PackArchives(names, pack);
}
