// `nevrath --pack ARCHIVE...`: its options come through the shared option
// table (program/options.cpp).
#include <string>
#include <vector>

#include "pack/pack_archives.h"
#include "processes/process.h"
#include "program/options.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "terminal/console_backend.h"
#include "terminal/error_lines.h"

void RunPackCommand(const ProgramOptions& options) {
  PackOptions pack;
  pack.FromDirectory = options.From;
  if (options.OutputDirectoryGiven) pack.OutputDirectory = options.OutputDirectory;
  pack.IgnorePalette = options.IgnorePalette;
  if (options.Format == "png") {
    pack.Format = PictureFormat::Png;
  } else if (!options.Format.empty() && options.Format != "pcx") {
    WriteErrorLine("nevrath: --format takes png or pcx, not '" + options.Format + "'");
    ProcessExit(2, "");
  }
  std::vector<std::string> names;
  for (const std::string& operand : options.Operands) {
    if (!operand.empty()) names.push_back(operand);
  }

  OpenQuietRun();
  ProcessExit(PackArchives(names, pack), "");
}
