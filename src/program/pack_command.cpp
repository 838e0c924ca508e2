// `nevrath --pack ARCHIVE...` and its options, parsed GNU style.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pack/pack_archives.h"
#include "platform/console_backend.h"
#include "platform/process.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

enum : int { kOptionPack = 1000, kOptionFrom, kOptionFormat, kOptionIgnorePalette };

[[noreturn]] void UsageError(const std::string& why) {
  std::fprintf(stderr, "nevrath: %s\nTry 'nevrath --help' for more information.\n", why.c_str());
  std::exit(2);
}

}  // namespace

bool IsPackCommand(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--pack") == 0) return true;
  }
  return false;
}

void RunPackCommand(int argc, char** argv) {
  static const option kOptions[] = {
      {"pack", no_argument, nullptr, kOptionPack},
      {"from", required_argument, nullptr, kOptionFrom},
      {"output", required_argument, nullptr, 'o'},
      {"format", required_argument, nullptr, kOptionFormat},
      {"ignore-palette", no_argument, nullptr, kOptionIgnorePalette},
      {nullptr, 0, nullptr, 0},
  };
  std::vector<char*> arguments{const_cast<char*>("nevrath")};
  for (int i = 0; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  const int count = static_cast<int>(arguments.size()) - 1;

  PackOptions options;
  opterr = 0;
  optind = 1;
  for (;;) {
    const int choice = getopt_long(count, arguments.data(), "o:", kOptions, nullptr);
    if (choice == -1) break;
    switch (choice) {
      case kOptionPack:
        break;
      case kOptionFrom:
        options.FromDirectory = optarg;
        break;
      case 'o':
        options.OutputDirectory = optarg;
        break;
      case kOptionFormat:
        if (std::strcmp(optarg, "pcx") == 0) {
          options.Format = PictureFormat::Pcx;
        } else if (std::strcmp(optarg, "png") == 0) {
          options.Format = PictureFormat::Png;
        } else {
          UsageError(std::string("--format takes png or pcx, not '") + optarg + "'");
        }
        break;
      case kOptionIgnorePalette:
        options.IgnorePalette = true;
        break;
      default:
        UsageError(std::string("unknown option or missing value: '") + arguments[optind - 1] + "'");
    }
  }
  std::vector<std::string> names;
  for (int i = optind; i < count; ++i) {
    if (arguments[i][0] != '\0') names.push_back(arguments[i]);
  }
  if (names.empty()) UsageError("--pack needs at least one archive");

  RegisterEndingSteps();
  ProcessInstallSignalHandlers();
  ChooseQuietBackend();
  OpenConsole();
  Startup.TickInterval = 64;
  LoadSettings();
  ProcessExit(PackArchives(names, options), "");
}
