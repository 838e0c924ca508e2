#include "program/run_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "files/error_code.h"
#include "files/fs_ops.h"
#include "output/picture_writer.h"
#include "shell/picture_directory.h"
#include "shell/settings.h"

namespace {

void TellOutputDirectoryFault(const char* what) {
  std::fprintf(stderr, "nevrath: %s the output directory %s\n", what, PictureDirectory.Requested.c_str());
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
  std::fprintf(stderr, "nevrath: --format takes png or pcx, not '%s'\n", value);
  return false;
}

bool SetOutputDirectory(const char* value) {
  if (value[0] == '\0') {
    std::fputs("nevrath: --output-dir needs a directory\n", stderr);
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
  FsChangeDirectory(PictureDirectory.Requested);
  if (ErrorCode != 0) {
    TellOutputDirectoryFault("cannot enter");
    return false;
  }
  PictureDirectory.Path = FullCurrentDirectory(0);
  FsChangeDirectory(start);
  return ErrorCode == 0;
}
