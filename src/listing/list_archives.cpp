#include "listing/list_archives.h"

#include "files/dir_search.h"
#include "files/dos_path.h"
#include "files/error_code.h"
#include "listing/archive_walk.h"
#include "listing/listing_report.h"
#include "extract/convert_archive.h"
#include "shell/console.h"
#include "shell/failure_words.h"
#include "shell/frontend_state.h"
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
  // The length test comes first because size() - 4 would wrap around for a shorter name. "art/c*"
  // becomes "art/c*.tlb", which splits into directory "art", pattern "c*.tlb" and shown prefix
  // "art/".
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".tlb") != 0) text += ".tlb";
  NamedArchives named;
  const std::size_t split = text.find_last_of("\\/");
  if (split == std::string::npos) {
    named.Directory = Dirs.InputDirectory;
    named.Pattern = text;
    return named;
  }
  // With the only separator in front, as in "/a.tlb", the text before it is empty, so the root is
  // named explicitly.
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

// Walks every archive the arguments name, in order, handing each listing
// to visit; an argument that names nothing, or whose directory cannot be
// searched, is told to unmatched with the line that says so. Returns false
// when any argument matched nothing or any archive could not be read.
template <typename Visit, typename Unmatched>
bool WalkArguments(const std::vector<std::string>& arguments, Visit visit, Unmatched unmatched) {
  bool all = true;
  for (const std::string& argument : arguments) {
    const NamedArchives named = SplitArgument(argument);
    DirSearch search;
    std::string name = FindFirst(search, JoinDosPath(named.Directory, named.Pattern), 0);
    if (ErrorCode == kErrNoMoreFiles) {
      unmatched("no archive matches " + argument);
      all = false;
      continue;
    }
    if (ErrorCode != 0) {
      // The directory could not be searched: not the same as no match.
      const std::string& prefix = named.ShownPrefix;
      const std::string directory = prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix.empty() ? named.Directory : prefix;
      unmatched(named.ShownPrefix + named.Pattern + ": the directory " + directory + " cannot be read: " +
                FailureWords(ErrorCode));
      all = false;
      continue;
    }
    for (; ErrorCode == 0; name = FindNext(search)) {
      ArchiveListing listing;
      listing.Archive = named.ShownPrefix + name;
      const bool whole = WalkArchive(named.Directory, name, listing);
      if (!whole) all = false;
      visit(listing, whole);
      ErrorCode = 0;
    }
  }
  return all;
}

}  // namespace

int ListArchives(const std::vector<std::string>& arguments, bool json) {
  std::vector<ArchiveListing> listed;
  const bool all = WalkArguments(
      arguments,
      [&listed](const ArchiveListing& listing, bool whole) {
        if (whole) {
          listed.push_back(listing);
        } else {
          TellOnStandardError(listing.Archive + ": cannot be read: " + ReadFailureWords(listing.FailureCode) +
                              " (error " + std::to_string(listing.FailureCode) + ", section " +
                              std::to_string(listing.FailureSection) + ")");
        }
      },
      [](const std::string& line) { TellOnStandardError(line); });
  const std::string text = json ? ListingAsJson(listed) : ListingAsText(listed);
  WriteStandardOutput(text);
  return all ? 0 : 1;
}

std::int64_t CountListedPictures(const std::vector<std::string>& arguments) {
  const std::string input = Dirs.InputDirectory;
  const FrontendRecord frontend = Frontend;
  std::int64_t pictures = 0;
  WalkArguments(
      arguments,
      [&pictures](const ArchiveListing& listing, bool) {
        for (const ListedSet& set : listing.Sets) pictures += static_cast<std::int64_t>(set.Pictures.size());
      },
      [](const std::string&) {});
  ResetConversionState();
  Dirs.InputDirectory = input;
  Frontend = frontend;
  return pictures;
}
