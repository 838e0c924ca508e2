/*
 * Holds the picture directory and enters it when one is set.
 */
#include "shell/picture_directory.h"

#include "platform/fs_ops.h"

PictureDirectoryRecord PictureDirectory;

void EnterPictureDirectory() {
  if (!PictureDirectory.Path.empty()) FsChangeDirectory(PictureDirectory.Path);
}
