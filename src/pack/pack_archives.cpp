#include "pack/pack_archives.h"

#include <cstdio>

#include "pack/pack_archive.h"
#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/error_code.h"
#include "platform/fs_ops.h"
#include "shell/settings.h"

namespace {

bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

// Paths of the options count from the directory the program started in.
std::string FromStart(const std::string& path) {
  return IsAbsolute(path) ? path : JoinDosPath(Dirs.StartDirectory, path);
}

void Complain(const std::string& line) {
  std::fprintf(stderr, "nevrath: %s\n", line.c_str());
  std::fflush(stderr);
}

// Packs every archive one argument matches; false when any was refused.
bool PackArgument(const std::string& argument, const PackOptions& options) {
  std::string text = argument;
  if (text.size() < 4 || LowerAscii(text.substr(text.size() - 4)) != ".tlb") text += ".tlb";
  const std::size_t split = text.find_last_of("\\/");
  const std::string here = FullCurrentDirectory(0);
  std::string directory = Dirs.InputDirectory;
  std::string pictures = FullCurrentDirectory(0);
  std::string pattern = text;
  if (split != std::string::npos) {
    directory = split == 0 ? std::string("\\") : text.substr(0, split);
    pattern = text.substr(split + 1);
    FsChangeDirectory(directory);
    if (ErrorCode != 0) {
      Complain(argument + ": the directory cannot be entered");
      return false;
    }
    directory = FullCurrentDirectory(0);
    pictures = directory;
    FsChangeDirectory(here);
  }

  DirSearch search;
  std::string name = FindFirst(search, JoinDosPath(directory, pattern), 0);
  if (ErrorCode != 0) {
    Complain(argument + ": no archive matches");
    return false;
  }
  PackSource source;
  source.ArchiveDirectory = directory;
  source.PictureDirectory = options.FromDirectory.empty() ? pictures : FromStart(options.FromDirectory);
  const std::string output = options.OutputDirectory.empty() ? std::string("packed") : options.OutputDirectory;
  source.OutputDirectory = FromStart(output);
  bool all = true;
  while (ErrorCode == 0) {
    source.ArchiveName = name;
    source.OutputShown = output + (output.back() == '/' || output.back() == '\\' ? "" : "/") + name;
    const std::string input = Dirs.InputDirectory;
    const PackResult result = PackArchive(source, options);
    Dirs.InputDirectory = input;
    if (result.Written) {
      std::printf("%s\n", result.Summary.c_str());
      std::fflush(stdout);
    } else {
      Complain(result.Refusal);
      all = false;
    }
    name = FindNext(search);
  }
  ErrorCode = 0;
  return all;
}

}  // namespace

int PackArchives(const std::vector<std::string>& names, const PackOptions& options) {
  const std::string start = FullCurrentDirectory(0);
  bool all = true;
  for (const std::string& argument : names) {
    if (!PackArgument(argument, options)) all = false;
    FsChangeDirectory(start);
  }
  return all ? 0 : 1;
}
