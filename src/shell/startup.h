#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Program-wide values of the start-up and main menu.
struct StartupRecord {
  // The current command-line argument, trimmed and lower-cased. Each argument
  // of the process is one command-line run, in the order given.
  std::string CommandArgument;
  std::vector<std::string> Arguments;
  std::int16_t TickInterval = 64;
  std::int16_t CompanionState = -1;
  // --keep-going: an archive of a batch that fails is given up and the
  // batch goes on; the ending then sums up what failed.
  bool KeepGoing = false;
  // --quiet: the plain console shows nothing but the error report.
  bool Quiet = false;
  // -j / --jobs: worker processes for the command-line runs' archives (0:
  // one per core).
  int Jobs = 1;
  bool operator==(const StartupRecord&) const = default;
};
extern StartupRecord Startup;
