#include "program/program.h"

#include <cstdio>
#include <cstring>

#include "frontend/conversion_menu.h"
#include "platform/dos_path.h"
#include "platform/error_code.h"
#include "platform/fs_ops.h"
#include "platform/process.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/termination.h"

static void PrintUsage() {
  std::fputs(
      "Usage: nevrath [ARCHIVE-OR-PATTERN ...]\n"
      "Converts TLB art archives into PCX pictures.\n"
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
      "\n"
      "  -h, --help     show this text and exit\n"
      "      --version  show the version and exit\n"
      "\n"
      "nevrath --pack [OPTION...] ARCHIVE-OR-PATTERN...\n"
      "Packs the pictures of each archive, as edited since its conversion, back into\n"
      "a new archive; only the images whose visible pixels changed are stored anew.\n"
      "      --from DIR        read the pictures from DIR (default: where the\n"
      "                        conversion writes them)\n"
      "  -o, --output DIR      write the new archives into DIR (default: packed)\n"
      "      --format pcx|png  the pictures' format (default: pcx)\n"
      "      --ignore-palette  pack the indices of pictures whose palette changed\n",
      stdout);
}

// Options are answered before the console opens; nothing else is an option,
// so an archive is never named like one.
static bool AnswerOption(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("nevrath %s\n", NEVRATH_VERSION);
      return true;
    }
  }
  return false;
}

void ProgramEntry(int argc, char** argv) {
  if (AnswerOption(argc, argv)) {
    std::fflush(stdout);
    std::exit(0);
  }
  if (IsPackCommand(argc, argv)) RunPackCommand(argc, argv);
  RegisterEndingSteps();
  ProcessInstallSignalHandlers();
  for (int i = 0; i < argc; ++i) {
    std::string argument = LowerAscii(TrimText(argv[i]));
    if (!argument.empty()) Startup.Arguments.push_back(argument);
  }
  if (!Startup.Arguments.empty()) Startup.CommandArgument = Startup.Arguments.front();

  OpenConsole();
  Startup.TickInterval = 64;
  LoadSettings();
  if (Dirs.HostMode == 1) Startup.Arguments.clear();
  MouseReset();
  Startup.CompanionState = -1;

  if (!Startup.Arguments.empty()) {
    // Every run starts where the first began.
    const std::string first_directory = FullCurrentDirectory(0);
    const std::string first_input = Dirs.InputDirectory;
    for (const std::string& argument : Startup.Arguments) {
      FsChangeDirectory(first_directory);
      Dirs.InputDirectory = first_input;
      Startup.CommandArgument = argument;
      CommandLineRun(argument);
      // The next run may work in another directory: leave none behind here.
      DeleteWorkFilesHere();
    }
    if (Startup.CompanionState == 0) {
      Startup.TickInterval = 0;
      AbortProgram();
    }
  }
  Startup.CompanionState = static_cast<std::int16_t>(Dirs.HostMode);
  MainMenu();
}
