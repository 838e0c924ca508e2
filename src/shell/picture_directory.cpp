/*
 * Enters the stored picture directory; an empty Path changes nothing.
 */
#include "shell/picture_directory.h"

#include "files/fs_ops.h"

PictureDirectoryRecord PictureDirectory;

void EnterPictureDirectory() {
  if (!PictureDirectory.Path.empty()) FsChangeDirectory(PictureDirectory.Path);
}
