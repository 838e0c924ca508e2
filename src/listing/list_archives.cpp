#include "listing/list_archives.h"

#include "files/dir_search.h"
#include "files/dos_path.h"
#include "files/error_code.h"
#include "listing/archive_walk.h"
#include "listing/listing_report.h"
#include "shell/console.h"
#include "shell/failure_words.h"
#include "shell/settings.h"
#include "terminal/error_lines.h"
#include "terminal/standard_streams.h"

namespace {

// An argument as a conversion takes it: ".tlb" added when missing, "/" and
// "\" both separating the directory part from the name or pattern.
struct NamedArchives {
  std::string Directory;  // DOS directory searched; the input directory without a directory part
  std::string Pattern;
  std::string ShownPrefix;  // the directory part as typed, with its separator
};

NamedArchives SplitArgument(const std::string& argument) {
  std::string text = TrimText(argument);
  const std::string lower = LowerAscii(text);
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".tlb") != 0) text += ".tlb";
  NamedArchives named;
  const std::size_t split = text.find_last_of("\\/");
  if (split == std::string::npos) {
    named.Directory = Dirs.InputDirectory;
    named.Pattern = text;
    return named;
  }
  named.Directory = split == 0 ? std::string("\\") : text.substr(0, split);
  named.Pattern = text.substr(split + 1);
  named.ShownPrefix = text.substr(0, split + 1);
  return named;
}

std::string ReadFailureWords(std::uint8_t code) {
  switch (code) {
    case kErrFileNotFound: return "not found";
    case kErrPathNotFound: return "its directory was not found";
    case kErrAccessDenied: return "access denied";
    case kErrEndOfFile: return "the file ends before the data it points to";
    case kErrNotEnoughMemory: return "not enough memory";
    default: return "it could not be read";
  }
}

void TellOnStandardError(const std::string& line) { WriteErrorLine("nevrath: " + ValidUtf8(line)); }

}  // namespace

int ListArchives(const std::vector<std::string>& arguments, bool json) {
  int status = 0;
  std::vector<ArchiveListing> listed;
  for (const std::string& argument : arguments) {
    const NamedArchives named = SplitArgument(argument);
    DirSearch search;
    std::string name = FindFirst(search, JoinDosPath(named.Directory, named.Pattern), 0);
    if (ErrorCode == kErrNoMoreFiles) {
      TellOnStandardError("no archive matches " + argument);
      status = 1;
      continue;
    }
    if (ErrorCode != 0) {
      // The directory could not be searched: not the same as no match.
      const std::string& prefix = named.ShownPrefix;
      const std::string directory = prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix.empty() ? named.Directory : prefix;
      TellOnStandardError(named.ShownPrefix + named.Pattern + ": the directory " + directory + " cannot be read: " +
                          FailureWords(ErrorCode));
      status = 1;
      continue;
    }
    for (; ErrorCode == 0; name = FindNext(search)) {
      ArchiveListing listing;
      listing.Archive = named.ShownPrefix + name;
      if (WalkArchive(named.Directory, name, listing)) {
        listed.push_back(listing);
      } else {
        TellOnStandardError(listing.Archive + ": cannot be read: " + ReadFailureWords(listing.FailureCode) +
                            " (error " + std::to_string(listing.FailureCode) + ", section " +
                            std::to_string(listing.FailureSection) + ")");
        status = 1;
      }
      ErrorCode = 0;
    }
  }
  const std::string text = json ? ListingAsJson(listed) : ListingAsText(listed);
  WriteStandardOutput(text);
  return status;
}
