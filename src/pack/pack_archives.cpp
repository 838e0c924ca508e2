#include "pack/pack_archives.h"

#include <algorithm>
#include <cstdio>

#include "files/dir_search.h"
#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"
#include "files/whole_files.h"
#include "pack/pack_archive.h"
#include "pack/pack_session.h"
#include "shell/settings.h"

namespace {

bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

// Paths of the options count from the directory the program started in.
std::string FromStart(const std::string& path) {
  return IsAbsolute(path) ? path : JoinDosPath(Dirs.StartDirectory, path);
}

// The current directory as the host spells it: paths in that spelling are
// found at once, where the upper-case DOS form is searched component by
// component.
std::string HereAsSpelled() {
  std::string host;
  if (!HostWorkingDirectory(host)) return FullCurrentDirectory(0);
  return host;
}

// A directory as the host spells it, found once for all the archives of an
// argument: every file call below it then finds each component at once,
// where the upper-case DOS form is searched component by component. A path
// that cannot be resolved is kept, for its file calls to report.
std::string AsSpelled(const std::string& dos_path) {
  std::string host;
  return ResolveDosPath(dos_path, host) ? host : dos_path;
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
  // Without a directory part the archive lies in the input directory and
  // its pictures in the current one, as a conversion has them.
  const std::string here = HereAsSpelled();
  std::string directory = Dirs.InputDirectory;
  FsChangeDirectory(directory);
  if (ErrorCode == 0) directory = HereAsSpelled();
  FsChangeDirectory(here);
  std::string pictures = here;
  std::string pattern = text;
  if (split != std::string::npos) {
    directory = split == 0 ? std::string("\\") : text.substr(0, split);
    pattern = text.substr(split + 1);
    FsChangeDirectory(directory);
    if (ErrorCode != 0) {
      Complain(argument + ": the directory cannot be entered");
      return false;
    }
    directory = HereAsSpelled();
    pictures = directory;
    FsChangeDirectory(here);
  }

  PackSource source;
  source.ArchiveDirectory = directory;
  source.PictureDirectoryNamed = options.FromDirectory.empty() ? pictures : FromStart(options.FromDirectory);
  const std::string output = options.OutputDirectory.empty() ? std::string("packed") : options.OutputDirectory;
  source.OutputDirectoryNamed = FromStart(output);
  source.PictureDirectory = AsSpelled(source.PictureDirectoryNamed);
  source.OutputDirectory = AsSpelled(source.OutputDirectoryNamed);

  DirSearch search;
  std::string name = FindFirst(search, JoinDosPath(directory, pattern), 0);
  if (ErrorCode != 0) {
    Complain(argument + ": no archive matches");
    return false;
  }
  bool all = true;
  while (ErrorCode == 0) {
    source.ArchiveName = name;
    source.OutputShown = output + (output.back() == '/' || output.back() == '\\' ? "" : "/") + name;
    const std::string input = Dirs.InputDirectory;
    const PackResult result = PackArchive(source, options);
    Dirs.InputDirectory = input;
    if (!result.Written) {
      // A conversion's failure named the archive on its own line already.
      if (!result.Refusal.empty()) Complain(result.Refusal);
      all = false;
    }
    name = FindNext(search);
  }
  ErrorCode = 0;
  return all;
}

// A new archive that replaces one already there reaches the disk before the
// rename (one flush per directory for all of them), so a crash leaves the
// old archive or the new one, never a part of one. One under a new name
// replaces nothing: it is renamed at once, as the pictures of a conversion are.
bool PutPendingInPlace() {
  bool all = true;
  const std::vector<PendingArchive> pending = TakePendingArchives();
  std::vector<std::string> flushed;
  for (const PendingArchive& archive : pending) {
    if (!FsIsRegularFile(archive.Target)) continue;
    if (std::find(flushed.begin(), flushed.end(), archive.Directory) != flushed.end()) continue;
    FlushFileSystemOf(archive.Directory);
    flushed.push_back(archive.Directory);
  }
  for (const PendingArchive& archive : pending) {
    FsRename(archive.Temporary, archive.Target);
    if (ErrorCode != 0) {
      FsDelete(archive.Temporary);
      Complain(archive.Name + ": the new archive cannot be renamed into place");
      all = false;
      continue;
    }
    std::printf("%s\n", archive.Summary.c_str());
  }
  std::fflush(stdout);
  return all;
}

}  // namespace

int PackArchives(const std::vector<std::string>& names, const PackOptions& options) {
  const PackSessionOwner session;
  const std::string start = HereAsSpelled();
  bool all = true;
  for (const std::string& argument : names) {
    if (!PackArgument(argument, options)) all = false;
    FsChangeDirectory(start);
  }
  if (!PutPendingInPlace()) all = false;
  return all ? 0 : 1;
}
