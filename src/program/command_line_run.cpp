#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"
#include "frontend/art_list.h"
#include "frontend/conversion_menu.h"
#include "program/program.h"
#include "shell/failure_words.h"
#include "shell/frontend_state.h"
#include "shell/picture_directory.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "terminal/console_backend.h"

namespace {

// A name without wildcards that the search passed over because it is no
// regular file (a directory, a pipe, a device named like an archive).
bool NamesSomethingElse(const std::string& pattern) {
  if (pattern.find_first_of("*?") != std::string::npos) return false;
  const std::string path = Frontend.UseFullPaths == 1 ? JoinDosPath(Dirs.InputDirectory, pattern) : pattern;
  return FsExists(path) && !FsIsRegularFile(path);
}

}  // namespace

ArgumentPlace EnterArgument(const std::string& argument) {
  ArgumentPlace place;
  std::string text = LowerAscii(argument);
  // Failure lines name the argument as typed; only the letters differ.
  std::string shown = argument;
  if (text.size() < 4 || text.compare(text.size() - 4, 4, ".tlb") != 0) {
    text += ".tlb";
    shown += ".tlb";
  }
  RunReport.Argument = shown;
  RunReport.ArgumentDirectory.clear();

  // "/" separates directories like "\", so Linux paths work as typed.
  std::size_t split = text.find_last_of("\\/");
  place.Pattern = text;
  if (split != std::string::npos) {
    std::string directory = text.substr(0, split);
    if (directory.empty()) directory = "\\";  // "/castle" lies in the root
    place.Pattern = text.substr(split + 1);
    RunReport.ArgumentDirectory = shown.substr(0, split + 1);
    Dirs.InputDirectory = directory;
    FsChangeDirectory(directory);
    // Once entered, the directory is known by its full path: the typed text
    // of a relative directory would be searched again inside itself.
    if (ErrorCode == 0) {
      Dirs.InputDirectory = FullCurrentDirectory(0);
    } else {
      place.Entered = false;
      place.Failure = ErrorCode;
    }
    ErrorCode = 0;
  }
  if (place.Entered && !PictureDirectory.Path.empty()) {
    // The pictures and work files go to the picture directory; the archives
    // are read where they lie, by full path.
    FsChangeDirectory(Dirs.InputDirectory);
    if (ErrorCode == 0) {
      Dirs.InputDirectory = FullCurrentDirectory(0);
      EnterPictureDirectory();
    }
    ErrorCode = 0;
  }
  return place;
}

// Converts what the argument lists; false when nothing was listed. Under
// --keep-going a list that cannot be made (its work file on a full disk)
// gives up this argument alone, after its error report, as a failed archive
// is given up.
bool ConvertListed(const std::string& pattern) {
  try {
    return ConvertAllListed(pattern);
  } catch (const RunEnding& failure) {
    if (!Startup.KeepGoing || !failure.GivesUpArchive()) throw;
    SetPlainConsoleQuiet(Startup.Quiet);
    ErrorCode = 0;
    return true;
  }
}

bool CommandLineRun(const std::string& argument) {
  const std::size_t failures_before = RunReport.Failed.size();
  const ArgumentPlace place = EnterArgument(argument);
  if (!place.Entered) ReportFailure(FailureWords(place.Failure));
  if (!ConvertListed(place.Pattern) && place.Entered) {
    // A search that failed found nothing for another reason than the name.
    if (Frontend.ListSearchFailure != kErrNoMoreFiles) {
      ReportFailure(FailureWords(Frontend.ListSearchFailure));
    } else {
      ReportFailure(NamesSomethingElse(place.Pattern) ? "not a regular file" : "no archive matches");
    }
  }
  return RunReport.Failed.size() == failures_before;
}
