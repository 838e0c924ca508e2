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
  bool operator==(const StartupRecord&) const = default;
};
extern StartupRecord Startup;
