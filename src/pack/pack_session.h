#pragma once
#include <string>
#include <vector>

// What one packing run keeps across its archives: a private directory for
// the conversions it makes (made at the first archive, removed with the
// run's owner however the run ends), and the new archives written under
// temporary names, which reach the disk in one flush and are then renamed
// into place together.

// The run's private directory, made when first asked for; "" when it
// cannot be made.
std::string PackPrivateDirectory();
// A name for a new archive written beside its place, which no other
// temporary of this run or of another takes: "." + name + "." + the
// private directory's own letters, "-", a number and ".packing".
std::string PackTemporaryName(const std::string& name);

class ScratchFile;
// The run's two scratch files in its private directory (0: the pixels of
// images stored anew, 1: their new bytes), made at the first archive and
// emptied for each; nullptr when they cannot be made (ErrorCode set).
ScratchFile* PackScratchFile(int which);

struct PendingArchive {
  std::string Temporary;  // DOS path of the new archive as written
  std::string Target;     // DOS path it is renamed to
  std::string Directory;  // where both lie
  std::string Name;       // the archive's name, for messages
  std::string Shown;      // the archive it is made from, as the lines name it
  std::string Summary;    // the line shown once it is in place
};
void AddPendingArchive(const PendingArchive& archive);
// The new archive of the run that goes to target (names matched without
// regard to case, as the file system is searched), or nullptr.
const PendingArchive* PendingArchiveTo(const std::string& target);
std::vector<PendingArchive> TakePendingArchives();

// Removes the private directory with the conversions' work directory in it,
// and any new archive not yet renamed.
void ClosePackSession();

// Owns the packing run's session: its private directory and the new
// archives not yet in place go with it, also when a failure or the ending
// unwinds through the run.
class PackSessionOwner {
 public:
  PackSessionOwner() = default;
  ~PackSessionOwner();
  PackSessionOwner(const PackSessionOwner&) = delete;
  PackSessionOwner& operator=(const PackSessionOwner&) = delete;
};
