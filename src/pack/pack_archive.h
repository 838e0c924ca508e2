#pragma once
#include <string>

#include "pack/pack_options.h"

// Packs the edited pictures of one archive back into a new archive.
struct PackSource {
  std::string ArchiveDirectory;  // DOS path of the directory holding the archive
  std::string ArchiveName;       // its file name as spelled on disk
  std::string ArchiveShown;      // as the lines name it: the directory part as typed, and its name
  // The directories the edited pictures are read from and the new archive
  // goes to: as the host spells them, found once for every archive, and as
  // the messages name them (the DOS paths given).
  std::string PictureDirectory;
  std::string OutputDirectory;
  std::string PictureDirectoryNamed;
  std::string OutputDirectoryNamed;
  std::string OutputShown;       // the new archive's name as the summary shows it
};

struct PackResult {
  // Written under a temporary name, to be renamed into place with the run's
  // other new archives (pack_session.h).
  bool Written = false;
  // Refused: one line naming the picture (or the archive) and the reason.
  std::string Refusal;
  // Written: the summary line.
  std::string Summary;
};

// The conversion of the archive runs in the run's private directory, so the
// user's pictures and the archive's directory are never touched; only the
// new archive is written, under a temporary name beside its place.
PackResult PackArchive(const PackSource& source, const PackOptions& options);
