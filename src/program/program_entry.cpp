#include "program/program.h"
#include "program/run_options.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/conversion_menu.h"
#include "listing/list_archives.h"
#include "platform/command_options.h"
#include "platform/dos_path.h"
#include "platform/error_code.h"
#include "platform/fs_ops.h"
#include "platform/process.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/termination.h"

static void PrintUsage() {
  std::fputs(
      "Usage: nevrath [OPTION ...] [ARCHIVE-OR-PATTERN ...]\n"
      "Converts TLB art archives into PCX (or PNG) pictures.\n"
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
      "      --format png|pcx   the pictures' format (default pcx)\n"
      "  -o, --output-dir DIR   write the pictures of the named archives into DIR\n"
      "                         (made when missing) instead of beside the archives\n"
      "  -l, --list             show what each named archive holds and what converting\n"
      "                         it would write; nothing is written\n"
      "      --json             with --list: one JSON document\n"
      "  -h, --help             show this text and exit\n"
      "      --version          show the version and exit\n",
      stdout);
}

namespace {

enum : int { kOptionHelp = 256, kOptionVersion, kOptionFormat, kOptionOutputDir, kOptionList, kOptionJson };

const std::vector<CommandOption> kOptions = {
    {"help", 'h', false, kOptionHelp},          {"version", 0, false, kOptionVersion},
    {"format", 0, true, kOptionFormat},         {"output-dir", 'o', true, kOptionOutputDir},
    {"list", 'l', false, kOptionList},          {"json", 0, false, kOptionJson},
};

[[noreturn]] void EndBeforeTheConsole(int status) {
  std::fflush(stdout);
  std::exit(status);
}

[[noreturn]] void UsageError() {
  std::fputs("Try 'nevrath --help' for more information.\n", stderr);
  EndBeforeTheConsole(2);
}

// Options are answered before the console opens. Returns the operands.
std::vector<std::string> AnswerOptions(int argc, char** argv, bool& list, bool& json) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv, kOptions);
  if (parsed.UsageError) UsageError();
  bool valid = true;
  for (const ParsedOption& option : parsed.Options) {
    switch (option.Id) {
      case kOptionHelp:
        PrintUsage();
        EndBeforeTheConsole(0);
      case kOptionVersion:
        std::printf("nevrath %s\n", NEVRATH_VERSION);
        EndBeforeTheConsole(0);
      case kOptionFormat:
        valid = SetPictureFormat(option.Value.c_str()) && valid;
        break;
      case kOptionOutputDir:
        valid = SetOutputDirectory(option.Value.c_str()) && valid;
        break;
      case kOptionList:
        list = true;
        break;
      case kOptionJson:
        json = true;
        break;
      default:
        break;
    }
  }
  if (json && !list) {
    std::fputs("nevrath: --json goes with --list\n", stderr);
    valid = false;
  }
  if (list && parsed.Operands.empty()) {
    std::fputs("nevrath: --list needs an archive or a pattern\n", stderr);
    valid = false;
  }
  if (!valid) UsageError();
  return parsed.Operands;
}

}  // namespace

void ProgramEntry(int argc, char** argv) {
  bool list = false;
  bool json = false;
  const std::vector<std::string> operands = AnswerOptions(argc, argv, list, json);
  if (list) {
    // Reads the settings for the input directory; writes nothing.
    LoadSettings();
    EndBeforeTheConsole(ListArchives(operands, json));
  }
  if (!PrepareOutputDirectory()) EndBeforeTheConsole(1);
  RegisterEndingSteps();
  ProcessInstallSignalHandlers();
  for (const std::string& operand : operands) {
    std::string argument = LowerAscii(TrimText(operand));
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
