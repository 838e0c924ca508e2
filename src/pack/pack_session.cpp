#include "pack/pack_session.h"

#include "files/fs_ops.h"
#include "files/whole_files.h"
#include "shell/termination.h"

namespace {

struct PackSession {
  std::string directory;
  std::vector<PendingArchive> pending;
};
PackSession session;

}  // namespace

std::string PackPrivateDirectory() {
  if (session.directory.empty()) session.directory = MakePrivateDirectory();
  return session.directory;
}

void AddPendingArchive(const PendingArchive& archive) { session.pending.push_back(archive); }

std::vector<PendingArchive> TakePendingArchives() {
  std::vector<PendingArchive> taken;
  taken.swap(session.pending);
  return taken;
}

void ClosePackSession() {
  // The conversions' work directory lies in the private directory.
  DeleteWorkFiles();
  for (const PendingArchive& archive : session.pending) FsDelete(archive.Temporary);
  session.pending.clear();
  if (!session.directory.empty()) RemovePrivateDirectory(session.directory);
  session.directory.clear();
}

PackSessionOwner::~PackSessionOwner() { ClosePackSession(); }
