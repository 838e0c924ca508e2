// Fuzz target: the command line's options (the GNU-style scan through the option
// table). Input: the arguments, separated by zero bytes. The parse must
// either fail with one line naming an argument's option, or hand back every
// argument that is not an option as an operand, in order, and every
// argument after the first "--" untouched.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/options.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::abort();
}

// Whether an option argument takes the next argument as its value: a long
// option that takes one (or a prefix that names only it) without "=" (--show
// takes one only after "="), or a cluster of short options whose last is -o.
bool TakesNextArgument(const std::string& arg) {
  if (arg.rfind("--", 0) == 0) {
    const std::string name = arg.substr(2);
    if (name.empty() || name.find('=') != std::string::npos) return false;
    for (const char* long_name : {"format", "output-dir", "from", "jobs", "contact-sheet"}) {
      if (std::string(long_name).rfind(name, 0) == 0) return true;
    }
    return false;
  }
  const std::size_t o = arg.find_first_of("oj", 1);
  return o != std::string::npos && o == arg.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const ProgramOptions options = ParseProgramOptions(static_cast<int>(args.size()), argv.data());

  if (!options.UsageError.empty()) {
    if (options.UsageError.find('\n') != std::string::npos) Finding("a usage error of more than one line");
    if (options.UsageError.rfind("nevrath: ", 0) != 0) Finding("a usage error that does not name the program");
    return 0;
  }
  // The operands are the arguments in order, less the options, and, after
  // the first "--", every argument as it is.
  std::size_t next = 0;
  bool after_end = false;
  bool value_next = false;
  for (const std::string& arg : args) {
    if (value_next) {
      value_next = false;
      continue;
    }
    if (!after_end && arg.size() > 1 && arg[0] == '-' && arg != "--") value_next = TakesNextArgument(arg);
    if (after_end || arg.empty() || arg == "-" || arg[0] != '-') {
      if (next >= options.Operands.size() || options.Operands[next] != arg) Finding("an operand lost: " + arg);
      ++next;
    } else if (arg == "--") {
      after_end = true;
    }
  }
  if (next != options.Operands.size()) Finding("an operand that was never given");
  return 0;
}
