#include "frontend/art_list.h"
#include "frontend/conversion_menu.h"
#include "platform/dos_path.h"
#include "platform/error_code.h"
#include "platform/fs_ops.h"
#include "program/program.h"
#include "shell/failure_words.h"
#include "shell/frontend_state.h"
#include "shell/picture_directory.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

// A name without wildcards that the search passed over because it is no
// regular file (a directory, a pipe, a device named like an archive).
bool NamesSomethingElse(const std::string& pattern) {
  if (pattern.find_first_of("*?") != std::string::npos) return false;
  const std::string path = Frontend.UseFullPaths == 1 ? JoinDosPath(Dirs.InputDirectory, pattern) : pattern;
  return FsExists(path) && !FsIsRegularFile(path);
}

}  // namespace

bool CommandLineRun(const std::string& argument) {
  std::string text = LowerAscii(argument);
  // Failure lines name the argument as typed; only the letters differ.
  std::string shown = argument;
  if (text.size() < 4 || text.compare(text.size() - 4, 4, ".tlb") != 0) {
    text += ".tlb";
    shown += ".tlb";
  }
  RunReport.Argument = shown;
  RunReport.ArgumentDirectory.clear();
  const std::size_t failures_before = RunReport.Failed.size();

  // "/" separates directories like "\", so Linux paths work as typed.
  std::size_t split = text.find_last_of("\\/");
  std::string pattern = text;
  bool entered = true;
  if (split != std::string::npos) {
    std::string directory = text.substr(0, split);
    if (directory.empty()) directory = "\\";  // "/castle" lies in the root
    pattern = text.substr(split + 1);
    RunReport.ArgumentDirectory = shown.substr(0, split + 1);
    Dirs.InputDirectory = directory;
    FsChangeDirectory(directory);
    // Once entered, the directory is known by its full path: the typed text
    // of a relative directory would be searched again inside itself.
    if (ErrorCode == 0) {
      Dirs.InputDirectory = FullCurrentDirectory(0);
    } else {
      entered = false;
      ReportFailure(FailureWords(ErrorCode));
    }
    ErrorCode = 0;
  }
  if (entered && !PictureDirectory.Path.empty()) {
    // The pictures and work files go to the picture directory; the archives
    // are read where they lie, by full path.
    FsChangeDirectory(Dirs.InputDirectory);
    if (ErrorCode == 0) {
      Dirs.InputDirectory = FullCurrentDirectory(0);
      EnterPictureDirectory();
    }
    ErrorCode = 0;
  }
  if (!ConvertAllListed(pattern) && entered) {
    ReportFailure(NamesSomethingElse(pattern) ? "not a regular file" : "no archive matches");
  }
  return RunReport.Failed.size() == failures_before;
}
