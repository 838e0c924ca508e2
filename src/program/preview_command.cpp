// `nevrath --show ARCHIVE...` and `nevrath --contact-sheet FILE.png
// ARCHIVE...`: the archives are converted as a command-line run converts
// them (-k, the failure lines and the exit statuses included), but each
// finished page goes to a writer that draws it in the terminal or places it
// on the sheet. The pages are composed in a work directory inside a private
// directory of the run under the system's temporary directory, so nothing
// is written beside the archives (which may lie on read-only media), and
// everything there is removed at every ending.
#include <cstdio>
#include <string>
#include <vector>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/whole_files.h"
#include "listing/list_archives.h"
#include "output/picture_writer.h"
#include "preview/contact_sheet.h"
#include "preview/show_geometry.h"
#include "preview/show_writer.h"
#include "processes/process.h"
#include "program/options.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/failure_words.h"
#include "shell/picture_directory.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "terminal/error_lines.h"
#include "terminal/terminal_query.h"

namespace {

struct PreviewRun {
  std::string private_directory;
  // The writer of the run: the show's or the sheet's, with the extension
  // the run's picture names take (--format names them as a conversion would).
  PictureWriter writer = kShowPictureWriter;
};
PreviewRun run;

void ClosePreview() {
  DropContactSheet();
  // The work directory lies in the private directory.
  DeleteWorkFiles();
  if (!run.private_directory.empty()) RemovePrivateDirectory(run.private_directory);
  run.private_directory.clear();
  EndingSteps.DeletePrivateFiles = nullptr;
}

bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

[[noreturn]] void EndWithLine(const std::string& line) {
  WriteErrorLine(line);
  Ending.ExitStatus = 1;
  Startup.TickInterval = 0;
  AbortProgram();
}

void StartSheet(const ProgramOptions& options, const std::vector<std::string>& arguments) {
  const std::int64_t pictures = CountListedPictures(arguments);
  const std::string& file = options.ContactSheet;
  const std::string path = IsAbsolute(file) ? file : JoinDosPath(Dirs.StartDirectory, file);
  if (!StartContactSheet(path, file, pictures)) EndWithLine(file + ": cannot be made: " + FailureWords(ErrorCode));
}

void FinishSheet(const ProgramOptions& options) {
  const std::string& file = options.ContactSheet;
  // Without --keep-going a failure leaves no sheet, as it leaves no picture.
  if (AnythingFailed() && !Startup.KeepGoing) return;
  if (ContactSheetPictures() == 0) EndWithLine(file + ": no pictures to put on the contact sheet");
  FinishContactSheet();
  if (ErrorCode != 0) EndWithLine(file + ": cannot be written: " + FailureWords(ErrorCode));
  if (!Startup.Quiet) {
    const std::int64_t count = ContactSheetPictures();
    std::printf("%s: %lld picture%s\n", ShownOnOneLine(file).c_str(), static_cast<long long>(count),
                count == 1 ? "" : "s");
    std::fflush(stdout);
  }
}

}  // namespace

void RunPreviewCommand(const ProgramOptions& options) {
  const bool show = options.Show;
  if (show && !options.ShowSymbolsOnly && !StandardOutputIsTerminal()) {
    WriteErrorLine("nevrath: --show draws in a terminal, and standard output is none (--show=symbols draws anyway)");
    ProcessExit(2, "");
  }
  Startup.KeepGoing = options.KeepGoing;
  Startup.Quiet = options.Quiet;
  std::vector<std::string> arguments;
  for (const std::string& operand : options.Operands) {
    std::string argument = TrimText(operand);
    if (!argument.empty()) arguments.push_back(argument);
  }

  // The conversion's own screens are not shown: the output is the pictures.
  OpenQuietRun();
  EndingSteps.DeletePrivateFiles = ClosePreview;
  run.private_directory = MakePrivateDirectory(show ? "show" : "sheet");
  if (run.private_directory.empty()) {
    EndWithLine("nevrath: no private directory for the work could be made: " + FailureWords(ErrorCode));
  }
  if (show) {
    ShowSettings.Terminal = AskTerminal(!options.ShowSymbolsOnly);
    ShowSettings.Mode = ChooseDrawingMode(ShowSettings.Terminal, options.ShowSymbolsOnly);
    ShowSettings.Quiet = options.Quiet;
  } else {
    StartSheet(options, arguments);
  }

  run.writer = show ? kShowPictureWriter : kContactSheetWriter;
  run.writer.Extension = PictureOutput.Writer->Extension;
  PictureOutput.Writer = &run.writer;
  // The run's pages are composed in the private directory, as -o would
  // have them in its directory; the archives are read where they lie.
  PictureDirectory.Path = run.private_directory;
  Startup.Arguments = arguments;
  Startup.CompanionState = -1;
  RunArgumentsInOrder(FullCurrentDirectory(0), Dirs.InputDirectory);
  RunReport.Argument.clear();
  RunReport.ArgumentDirectory.clear();
  if (!show) FinishSheet(options);
  Startup.TickInterval = 0;
  AbortProgram();
}
