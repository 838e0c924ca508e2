#include "pack/pack_archives.h"

#include <algorithm>

#include "files/dir_search.h"
#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"
#include "files/file_pieces.h"
#include "pack/pack_archive.h"
#include "pack/pack_session.h"
#include "shell/failure_words.h"
#include "shell/settings.h"
#include "terminal/error_lines.h"
#include "terminal/standard_streams.h"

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

void Complain(const std::string& line) { WriteErrorLine("nevrath: " + line); }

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
      Complain(text + ": the directory " + directory + " cannot be entered: " + FailureWords(ErrorCode));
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
  if (ErrorCode == kErrNoMoreFiles) {
    Complain(argument + ": no archive matches");
    return false;
  }
  if (ErrorCode != 0) {
    Complain(text + ": the directory " + (split == std::string::npos ? directory : text.substr(0, split)) +
             " cannot be read: " + FailureWords(ErrorCode));
    return false;
  }
  // The archive as the lines name it: the directory part as typed.
  const std::string typed_directory = split == std::string::npos ? std::string() : text.substr(0, split + 1);
  bool all = true;
  while (ErrorCode == 0) {
    source.ArchiveName = name;
    source.OutputShown = output + (output.back() == '/' || output.back() == '\\' ? "" : "/") + name;
    source.ArchiveShown = typed_directory + name;
    // Two archives of one name would give one new archive: the later is
    // refused before any work, and the earlier's stands.
    if (const PendingArchive* earlier = PendingArchiveTo(JoinDosPath(source.OutputDirectory, name))) {
      Complain(source.ArchiveShown + ": its new archive would be " + source.OutputShown +
               ", which is already the new archive of " + earlier->Shown +
               " (pack archives of one name into different -o directories)");
      all = false;
      name = FindNext(search);
      continue;
    }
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
    WriteStandardOutput(archive.Summary + "\n");
  }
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
