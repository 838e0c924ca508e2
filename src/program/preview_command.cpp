// `nevrath --show ARCHIVE...` and `nevrath --contact-sheet FILE.png
// ARCHIVE...`: the archives are converted as a command-line run converts
// them (-k, the failure lines and the exit statuses included), but each
// finished page goes to a writer that draws it in the terminal or places it
// on the sheet. The pages are composed in a work directory inside a private
// directory of the run under the system's temporary directory, so nothing
// is written beside the archives (which may lie on read-only media), and
// everything there is removed at every ending.
#include <optional>
#include <string>
#include <vector>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/private_directory.h"
#include "listing/list_archives.h"
#include "output/picture_writer.h"
#include "preview/contact_sheet.h"
#include "preview/show_geometry.h"
#include "preview/show_writer.h"
#include "preview/terminal_picture.h"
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
#include "terminal/standard_streams.h"
#include "terminal/terminal_query.h"

namespace {

// The writer of the run: the show's or the sheet's, with the extension the
// run's picture names take (--format names them as a conversion would).
PictureWriter preview_writer = kShowPictureWriter;

// Owns the run's private directory: it goes, with the work directory made
// inside it, however the run ends.
class PrivateDirectoryOwner {
 public:
  explicit PrivateDirectoryOwner(const char* purpose) : path_(MakePrivateDirectory(purpose)) {}
  ~PrivateDirectoryOwner() {
    DeleteWorkFiles();
    if (!path_.empty()) RemovePrivateDirectory();
  }
  PrivateDirectoryOwner(const PrivateDirectoryOwner&) = delete;
  PrivateDirectoryOwner& operator=(const PrivateDirectoryOwner&) = delete;

  // "" when none could be made (ErrorCode set).
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

// The run ends at one line of its own, with status 1 and no last words
// after it.
[[noreturn]] void EndWithLine(const std::string& line) {
  WriteErrorLine(line);
  Startup.TickInterval = 0;
  AbortAfterItsLine();
}

void OpenSheet(ContactSheet& sheet, const ProgramOptions& options) {
  const std::string& file = options.ContactSheet;
  const std::string path = IsAbsolute(file) ? file : JoinDosPath(Dirs.StartDirectory, file);
  if (!sheet.Open(path)) EndWithLine(file + ": cannot be made: " + FailureWords(ErrorCode));
}

void FinishSheet(ContactSheet& sheet, const ProgramOptions& options) {
  const std::string& file = options.ContactSheet;
  // Without --keep-going a failure leaves no sheet, as it leaves no picture.
  if (AnythingFailed() && !Startup.KeepGoing) return;
  if (sheet.Pictures() == 0) EndWithLine(file + ": no pictures to put on the contact sheet");
  sheet.Finish();
  if (ErrorCode != 0) EndWithLine(file + ": cannot be written: " + FailureWords(ErrorCode));
  if (!Startup.Quiet) {
    const std::int64_t count = sheet.Pictures();
    WriteStandardOutput(ShownOnOneLine(file) + ": " + std::to_string(count) + " picture" + (count == 1 ? "" : "s") +
                        "\n");
  }
}

}  // namespace

bool PreviewHasItsOutput(const ProgramOptions& options) {
  if (!options.Show || options.ShowSymbolsOnly || StandardOutputIsTerminal()) return true;
  WriteErrorLine("nevrath: --show draws in a terminal, and standard output is none (--show=symbols draws anyway)");
  return false;
}

void RunPreviewCommand(const ProgramOptions& options) {
  const bool show = options.Show;
  Startup.KeepGoing = options.KeepGoing;
  Startup.Quiet = options.Quiet;
  std::vector<std::string> arguments;
  for (const std::string& operand : options.Operands) {
    std::string argument = TrimText(operand);
    if (!argument.empty()) arguments.push_back(argument);
  }

  // The conversion's own screens are not shown: the output is the pictures.
  OpenQuietRun();
  const PrivateDirectoryOwner directory(show ? "show" : "sheet");
  if (directory.Path().empty()) {
    EndWithLine("nevrath: no private directory for the work could be made: " + FailureWords(ErrorCode));
  }
  std::optional<ContactSheet> sheet;
  if (show) {
    std::string why;
    if (!TerminalPicturesCanBeDrawn(why)) {
      EndWithLine(std::string("nevrath: --show needs ") + kTerminalPictureLibrary + ", which cannot be loaded: " + why);
    }
    ShowSettings.Terminal = AskTerminal(!options.ShowSymbolsOnly);
    ShowSettings.Mode = ChooseDrawingMode(ShowSettings.Terminal, options.ShowSymbolsOnly);
    ShowSettings.Quiet = options.Quiet;
  } else {
    sheet.emplace(options.ContactSheet, CountListedPictures(arguments));
    OpenSheet(*sheet, options);
  }

  preview_writer = show ? kShowPictureWriter : kContactSheetWriter;
  preview_writer.Extension = PictureOutput.Writer->Extension;
  PictureOutput.Writer = &preview_writer;
  // The run's pages are composed in the private directory, as -o would
  // have them in its directory; the archives are read where they lie.
  PictureDirectory.Path = directory.Path();
  Startup.Arguments = arguments;
  Startup.CompanionState = -1;
  RunArgumentsInOrder(FullCurrentDirectory(0), Dirs.InputDirectory);
  RunReport.Argument.clear();
  RunReport.ArgumentDirectory.clear();
  if (sheet) FinishSheet(*sheet, options);
  Startup.TickInterval = 0;
  AbortProgram();
}
