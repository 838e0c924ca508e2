/*
 * One process-wide session carries a packing run: its private directory, two scratch files, a
 * counter for temporary names and the archives still waiting for their final names. Scratch files
 * and temporary names both go through PackPrivateDirectory, so the first request makes the
 * directory. Archives leave the list together through TakePendingArchives; those still listed at
 * ClosePackSession have their temporaries deleted.
 */
#include "pack/pack_session.h"

#include "files/dos_names.h"
#include "files/file_pieces.h"
#include "files/fs_ops.h"
#include "files/private_directory.h"
#include "shell/termination.h"

namespace {

struct PackSession {
  std::string directory;
  std::vector<PendingArchive> pending;
  int temporaries = 0;
  ScratchFile scratch[2];
};
PackSession session;

}  // namespace

std::string PackPrivateDirectory() {
  if (session.directory.empty()) session.directory = MakePrivateDirectory("pack");
  return session.directory;
}

ScratchFile* PackScratchFile(int which) {
  // The index is used as given, so it must be 0 or 1.
  ScratchFile& scratch = session.scratch[which];
  if (!scratch.IsOpen()) {
    const std::string directory = PackPrivateDirectory();
    if (directory.empty() || !scratch.Open(directory)) return nullptr;
  }
  scratch.Clear();
  return &scratch;
}

std::string PackTemporaryName(const std::string& name) {
  const std::string directory = PackPrivateDirectory();
  const std::size_t dash = directory.rfind('-');
  // For a directory ending in "-abc", the run's third name, for "x.dat", is
  // ".x.dat.abc-3.packing".
  const std::string letters = dash == std::string::npos ? std::string() : directory.substr(dash + 1);
  return "." + name + "." + letters + "-" + std::to_string(++session.temporaries) + ".packing";
}

void AddPendingArchive(const PendingArchive& archive) { session.pending.push_back(archive); }

const PendingArchive* PendingArchiveTo(const std::string& target) {
  for (const PendingArchive& archive : session.pending) {
    // The pointer leads into the list itself, so adding or taking archives can leave it dangling.
    if (LowerAscii(archive.Target) == LowerAscii(target)) return &archive;
  }
  return nullptr;
}

std::vector<PendingArchive> TakePendingArchives() {
  std::vector<PendingArchive> taken;
  // The list is left empty, so ClosePackSession no longer deletes these temporaries: they are the
  // caller's to rename or remove.
  taken.swap(session.pending);
  return taken;
}

void ClosePackSession() {
  // The conversions' work directory lies in the private directory.
  DeleteWorkFiles();
  for (const PendingArchive& archive : session.pending) FsDelete(archive.Temporary);
  session.pending.clear();
  for (ScratchFile& scratch : session.scratch) scratch.Close();
  if (!session.directory.empty()) RemovePrivateDirectory();
  session.directory.clear();
  session.temporaries = 0;
}

PackSessionOwner::~PackSessionOwner() { ClosePackSession(); }
