#include "frontend/conversion_menu.h"
#include "platform/error_code.h"
#include "platform/fs_ops.h"
#include "program/program.h"
#include "shell/picture_directory.h"
#include "shell/settings.h"
#include "shell/startup.h"

void CommandLineRun(const std::string& argument) {
  std::string text = argument;
  if (text.size() < 4 || text.compare(text.size() - 4, 4, ".tlb") != 0) text += ".tlb";

  // "/" separates directories like "\", so Linux paths work as typed.
  std::size_t split = text.find_last_of("\\/");
  std::string pattern = text;
  bool entered = true;
  if (split != std::string::npos) {
    std::string directory = text.substr(0, split);
    if (directory.empty()) directory = "\\";  // "/castle" lies in the root
    pattern = text.substr(split + 1);
    Dirs.InputDirectory = directory;
    FsChangeDirectory(directory);
    // Once entered, the directory is known by its full path: the typed text
    // of a relative directory would be searched again inside itself.
    entered = ErrorCode == 0;
    if (entered) Dirs.InputDirectory = FullCurrentDirectory(0);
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
  ConvertAllListed(pattern);
}
