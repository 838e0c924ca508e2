/*
 * Turns the values of --format and -o into the run's picture settings. The two setters check one
 * value each and record it in PictureOutput or PictureDirectory; PrepareOutputDirectory does the
 * disk work later, so it has to run after SetOutputDirectory. A refused value leaves the earlier
 * setting as it was.
 */
#include "program/run_options.h"

#include <cstring>
#include <string>

#include "files/error_code.h"
#include "files/fs_ops.h"
#include "output/picture_writer.h"
#include "shell/picture_directory.h"
#include "shell/settings.h"
#include "terminal/error_lines.h"

namespace {

void TellOutputDirectoryFault(const char* what) {
  WriteErrorLine(std::string("nevrath: ") + what + " the output directory " + PictureDirectory.Requested);
}

}  // namespace

bool SetPictureFormat(const char* value) {
  if (std::strcmp(value, "pcx") == 0) {
    PictureOutput.Writer = &kPcxPictureWriter;
    return true;
  }
  if (std::strcmp(value, "png") == 0) {
    PictureOutput.Writer = &kPngPictureWriter;
    return true;
  }
  WriteErrorLine(std::string("nevrath: --format takes png or pcx, not '") + value + "'");
  return false;
}

bool SetOutputDirectory(const char* value) {
  if (value[0] == '\0') {
    WriteErrorLine("nevrath: --output-dir needs a directory");
    return false;
  }
  PictureDirectory.Requested = value;
  return true;
}

bool PrepareOutputDirectory() {
  PictureDirectory.Path.clear();
  if (PictureDirectory.Requested.empty()) return true;
  FsMakeDirectories(PictureDirectory.Requested);
  if (ErrorCode != 0) {
    TellOutputDirectoryFault(ErrorCode == kErrAccessDenied ? "not allowed to make" : "cannot make");
    return false;
  }
  if (!FsIsWritableDirectory(PictureDirectory.Requested)) {
    TellOutputDirectoryFault("cannot write into");
    return false;
  }
  // Known from here on by its full path: the runs change directories.
  const std::string start = FullCurrentDirectory(0);
  // Entering the directory and reading back the current one turns a relative name such as out/pics
  // into a full path without parsing it; start is taken first so that the process can go back to
  // it.
  FsChangeDirectory(PictureDirectory.Requested);
  if (ErrorCode != 0) {
    TellOutputDirectoryFault("cannot enter");
    return false;
  }
  PictureDirectory.Path = FullCurrentDirectory(0);
  FsChangeDirectory(start);
  return ErrorCode == 0;
}
