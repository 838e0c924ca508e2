#pragma once
#include <string>

#include "program/options.h"

// "-o, --output-dir=DIR", "--version", "--show[=symbols]": an option as the
// usage text and the manual page name it.
inline std::string OptionHeading(const OptionHelp& option) {
  std::string names = option.ShortName != 0 ? std::string("-") + option.ShortName + ", " : std::string();
  names += std::string("--") + option.LongName;
  if (option.ValueName != nullptr) {
    names += option.ValueOptional ? std::string("[=") + option.ValueName + "]" : std::string("=") + option.ValueName;
  }
  return names;
}
