#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What an archive holds and what converting it would write, found by
// walking it as a command-line conversion does (every image, no questions)
// while writing nothing: no work file, no picture, no directory entry.

struct ListedImage {
  std::int32_t Number = 0;  // as the conversion's questions count images
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Dx = 0;
  std::int32_t Dy = 0;
  std::int32_t Format = 0;  // the storage format, also one the conversion skips
};

struct ListedPicture {
  std::string Name;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // Larger than a PCX can declare (65535 rows or columns): only a PNG can
  // be written, and a conversion to PCX fails at it.
  bool BeyondPcx = false;
};

struct ListedSet {
  std::vector<ListedImage> Images;
  std::vector<ListedPicture> Pictures;
};

struct ArchiveListing {
  std::string Archive;  // as shown: the directory as given and the name as on disk
  std::string Kind;     // the set kind's name
  std::vector<ListedSet> Sets;
  // A failed read: its error code and the stage it happened in.
  std::uint8_t FailureCode = 0;
  std::int16_t FailureSection = 0;
};

// The set kind names, as the layouts are called.
const char* SetKindName();

// Walks the archive `name` of the DOS directory `directory` (its pictures
// named as the run's picture format names them). Returns false when the
// archive could not be read whole (FailureCode tells why).
bool WalkArchive(const std::string& directory, const std::string& name, ArchiveListing& listing);
