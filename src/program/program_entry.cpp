#include "program/program.h"

#include <optional>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"
#include "frontend/conversion_menu.h"
#include "listing/list_archives.h"
#include "processes/process.h"
#include "processes/workers.h"
#include "program/options.h"
#include "program/parallel_batch.h"
#include "program/run_options.h"
#include "shell/console.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/termination.h"
#include "terminal/console_backend.h"
#include "terminal/error_lines.h"
#include "terminal/standard_streams.h"

// Options are answered before the console opens. A usage error converts
// nothing. The status when the run ends here (help, version, a usage error,
// the listing, packing), else nothing; --show and --contact-sheet end by
// the ending they throw, as the conversion's runs do.
static std::optional<int> TakeOptions(int argc, char** argv) {
  const ProgramOptions options = ParseProgramOptions(argc, argv);
  if (!options.UsageError.empty()) {
    WriteErrorLine(options.UsageError);
    return 2;
  }
  if (options.Help || options.Version) {
    WriteStandardOutput(options.Help ? UsageText() : VersionText());
    return 0;
  }
  if (!options.Format.empty() && !SetPictureFormat(options.Format.c_str())) return 2;
  if (options.OutputDirectoryGiven && !SetOutputDirectory(options.OutputDirectory.c_str())) return 2;
  if (options.List) {
    // Reads the settings for the input directory; writes nothing.
    LoadSettings();
    return ListArchives(options.Operands, options.Json);
  }
  if (options.Pack) return RunPackCommand(options);
  if (options.Show || !options.ContactSheet.empty()) {
    if (!PreviewHasItsOutput(options)) return 2;
    // Never returns: the run ends by the ending it throws.
    RunPreviewCommand(options);
  }
  if (!PrepareOutputDirectory()) return 1;
  Startup.KeepGoing = options.KeepGoing;
  Startup.Quiet = options.Quiet;
  Startup.Jobs = options.Jobs;
  SetPlainConsoleQuiet(options.Quiet);
  for (const std::string& operand : options.Operands) {
    std::string argument = TrimText(operand);
    if (!argument.empty()) Startup.Arguments.push_back(argument);
  }
  return std::nullopt;
}

void OpenQuietRun() {
  RegisterEndingSteps();
  ProcessInstallSignalHandlers();
  ChooseQuietBackend();
  OpenConsole();
  Startup.TickInterval = 64;
  LoadSettings();
}

void RunArgumentsInOrder(const std::string& first_directory, const std::string& first_input) {
  for (const std::string& argument : Startup.Arguments) {
    FsChangeDirectory(first_directory);
    Dirs.InputDirectory = first_input;
    Startup.CommandArgument = LowerAscii(argument);
    const bool done = CommandLineRun(argument);
    // The next run may work in another directory: leave none behind here.
    DeleteWorkFiles();
    // Without --keep-going the first failure ends the runs.
    if (!done && !Startup.KeepGoing) break;
  }
}

// The runs the arguments ask for, then the menu. Never returns: the run
// ends by the ending it throws.
[[noreturn]] static void RunProgram() {
  RegisterEndingSteps();
  ProcessInstallSignalHandlers();
  if (!Startup.Arguments.empty()) Startup.CommandArgument = LowerAscii(Startup.Arguments.front());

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
    const int workers = Startup.Jobs == 0 ? WorkersCoreCount() : Startup.Jobs;
    if (workers > 1) RunArgumentsInWorkers(workers, first_directory, first_input);
    if (workers <= 1) RunArgumentsInOrder(first_directory, first_input);
    // What fails in the menu names itself.
    RunReport.Argument.clear();
    RunReport.ArgumentDirectory.clear();
    if (Startup.CompanionState == 0) {
      Startup.TickInterval = 0;
      AbortProgram();
    }
  }
  Startup.CompanionState = static_cast<std::int16_t>(Dirs.HostMode);
  MainMenu();
}

int EndProgram(const RunEnding& ending) {
  const EndingResult end = RunTheEnding(ending);
  return ProcessFinish(end.ExitStatus, end.LastWords);
}

int ProgramEntry(int argc, char** argv) {
  ProcessOpenStandardDescriptors();
  ReportRunningOutOfMemory();
  try {
    if (const std::optional<int> status = TakeOptions(argc, argv)) return ProcessFinish(*status, "");
    RunProgram();
  } catch (const RunEnding& ending) {
    // The one place the run ends: every frame between has unwound.
    return EndProgram(ending);
  }
}
