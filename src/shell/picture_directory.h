#pragma once
#include <string>

// Where the pictures of a command-line run go, and the run's work files with
// them (they are made in the current directory, which the run makes this
// one). Archives are then read where they lie, by their full path.
struct PictureDirectoryRecord {
  // The directory as the user named it with -o ("" without -o).
  std::string Requested;
  // The full DOS path of the directory named with -o, or "" when pictures
  // go beside the archive.
  std::string Path;
};
extern PictureDirectoryRecord PictureDirectory;

// Enters the picture directory when one is set; ErrorCode as the change.
void EnterPictureDirectory();
