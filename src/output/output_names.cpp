#include "output/output_names.h"

#include <cstdint>
#include <map>
#include <vector>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/fs_ops.h"
#include "files/work_directory.h"
#include "output/picture_writer.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "shell/termination.h"

namespace {

// The pictures this run wrote, kept as runs of numbers rather than name by
// name, so a batch of many archives keeps a few records per archive however
// many pictures each writes: per folded directory, per prefix and extension,
// the runs of consecutive pictures one archive wrote under that prefix.
struct NameRun {
  std::string archive;    // the archive as listed, lower case
  bool numbered = false;  // the prefix and a number, else the prefix alone
  bool whole_base = false;  // the number in 3 digits, else padded to 8 characters
  std::int16_t first = 0;
  std::int16_t last = 0;
  unsigned long first_order = 0;  // when its first picture was written
};
using PrefixRuns = std::map<std::string, std::vector<NameRun>>;
std::map<std::string, PrefixRuns> written_in;
// Pictures numbered 0 or below (one image picked by a negative number):
// folded name -> archive, name by name; the menu makes them one at a time.
std::map<std::string, std::map<std::string, std::string>> odd_names_in;
unsigned long pictures_written = 0;

// What the last FormOutputName formed, and what the picture takes once it
// is made (TakeFormedName): the picture and wall numbers after it, and the
// archive whose pictures take the whole base name from then on.
struct FormedName {
  std::string prefix;
  bool numbered = false;
  bool whole_base = false;
  std::int16_t number = 0;
  std::int16_t picture_number = 0;
  std::int16_t wall_number = 0;
  std::string long_names_for;
};
FormedName formed;

// The archive (and directory) whose pictures take the whole base name.
std::string long_names_for;
std::string taken_name;
std::string taken_by;

// The archive's file name without any folder part: a companion archive's
// "..\DISKn\" is left out, and no picture is ever named into another folder.
std::string ArchiveFileName(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The numbers a picture name reads, advanced by the name that carries one.
struct PictureNumbers {
  std::int16_t picture = 0;
  std::int16_t wall = 0;
};

std::int16_t NextNumber(PictureNumbers& numbers) {
  numbers.picture = static_cast<std::int16_t>(numbers.picture + 1);
  if (SetSettings.SheetMode != 0 && numbers.wall > 0) numbers.wall = static_cast<std::int16_t>(numbers.wall + 1);
  return numbers.picture;
}

std::string PadWithZeros(std::string text, std::size_t length) {
  if (text.size() < length) text.insert(0, length - text.size(), '0');
  return text;
}

// The name (without its extension) that a prefix, a rule and a number give.
std::string NameStem(const std::string& prefix, bool numbered, bool whole_base, std::int16_t number) {
  if (!numbered) return prefix;
  return prefix + PadWithZeros(std::to_string(number), whole_base ? 3 : 8 - prefix.size());
}

// The whole base name: base + ".ext" when not numbered, else base + the
// number in 3 digits + ".ext".
FormedName WholeBaseName(const std::string& base, bool numbered, PictureNumbers numbers) {
  FormedName name{base, numbered, true, 0, 0, 0, ""};
  if (numbered) name.number = NextNumber(numbers);
  name.picture_number = numbers.picture;
  name.wall_number = numbers.wall;
  return name;
}

FormedName UsualName(const std::string& name, std::size_t base_length, bool numbered, PictureNumbers numbers) {
  const std::string base = name.substr(0, base_length);
  // A long name keeps its whole base: two such archives must not share names.
  if (base_length > 8) return WholeBaseName(base, numbered, numbers);
  std::string prefix;
  if (numbered && base_length > 6) {
    prefix = base_length == 8 ? name.substr(0, 1) + "_" + name.substr(5, 3) : name.substr(0, 5);
  } else {
    prefix = base;
  }
  if (prefix.size() >= 8) return FormedName{prefix, false, false, 0, numbers.picture, numbers.wall, ""};
  const std::int16_t number = NextNumber(numbers);
  return FormedName{prefix, true, false, number, numbers.picture, numbers.wall, ""};
}

std::string FullName(const FormedName& name) {
  return NameStem(name.prefix, name.numbered, name.whole_base, name.number) + PictureOutput.Writer->Extension;
}

std::string PrefixKey(const std::string& prefix) { return LowerAscii(prefix) + "|" + PictureOutput.Writer->Extension; }

// The archive of this run that wrote the picture named stem + extension in
// the directory last, or nullptr. A name is a prefix followed by digits or
// nothing, so only the prefixes that the name's trailing digits leave can
// have formed it.
const std::string* LastWriter(const std::string& directory, const std::string& folded_stem) {
  const std::string* writer = nullptr;
  unsigned long latest = 0;
  const auto odd_directory = odd_names_in.find(directory);
  if (odd_directory != odd_names_in.end()) {
    const auto odd = odd_directory->second.find(folded_stem + PictureOutput.Writer->Extension);
    if (odd != odd_directory->second.end()) return &odd->second;
  }
  const auto runs = written_in.find(directory);
  if (runs == written_in.end()) return nullptr;
  for (std::size_t cut = folded_stem.size(); cut > 0; --cut) {
    if (cut < folded_stem.size() && (folded_stem[cut] < '0' || folded_stem[cut] > '9')) break;
    const auto prefix = runs->second.find(folded_stem.substr(0, cut) + "|" + PictureOutput.Writer->Extension);
    if (prefix == runs->second.end()) continue;
    const std::string digits = folded_stem.substr(cut);
    for (const NameRun& run : prefix->second) {
      if (run.numbered != !digits.empty()) continue;
      std::int16_t number = 0;
      if (run.numbered) {
        // The stems asked about are formed here: their digits fit a number.
        const long value = std::stol(digits);
        if (value < run.first || value > run.last) continue;
        number = static_cast<std::int16_t>(value);
        if (LowerAscii(NameStem(prefix->first.substr(0, cut), true, run.whole_base, number)) != folded_stem) continue;
      }
      const unsigned long order = run.first_order + static_cast<unsigned long>(number - run.first);
      if (writer == nullptr || order > latest) {
        writer = &run.archive;
        latest = order;
      }
    }
  }
  return writer;
}

std::string Here() { return LowerAscii(FullCurrentDirectory(0)); }
// The directory of the name FormOutputName formed last.
std::string formed_directory;

}  // namespace

std::vector<std::string> PicturePrefixes(const std::string& archive_name) {
  const std::string name = LowerAscii(ArchiveFileName(archive_name));
  const std::size_t base_length = name.size() > 4 ? name.size() - 4 : 0;
  const std::string base = name.substr(0, base_length);
  std::vector<std::string> prefixes = {base};
  if (base_length == 7) prefixes.push_back(name.substr(0, 5));
  if (base_length == 8) prefixes.push_back(name.substr(0, 1) + "_" + name.substr(5, 3));
  return prefixes;
}

std::string FormOutputName() {
  taken_name.clear();
  taken_by.clear();
  const std::string name = ArchiveFileName(Frontend.ArchiveName);
  const std::size_t base_length = name.size() > 4 ? name.size() - 4 : 0;
  const bool numbered = Conversion.ImageCount > 1;
  const std::string directory = Here();
  formed_directory = directory;
  const std::string archive = LowerAscii(Frontend.ArchiveName);
  const std::string long_key = directory + "\\" + archive;
  const PictureNumbers numbers{Conversion.PictureNumber, SetSettings.WallNumber};

  formed = UsualName(name, base_length, numbered, numbers);
  formed.long_names_for = long_names_for;
  const std::string usual = FullName(formed);
  const std::string* earlier =
      LastWriter(directory, LowerAscii(NameStem(formed.prefix, formed.numbered, formed.whole_base, formed.number)));
  const bool taken = earlier != nullptr && *earlier != archive;
  if (!taken && long_names_for != long_key) return usual;

  // The numbers advance once per picture, whichever rule names it.
  if (taken) {
    taken_name = usual;
    taken_by = earlier->substr(earlier->find_last_of('\\') + 1);
  }
  formed = WholeBaseName(name.substr(0, base_length), numbered, numbers);
  formed.long_names_for = long_key;
  return FullName(formed);
}

void TakeFormedName() {
  Conversion.PictureNumber = formed.picture_number;
  SetSettings.WallNumber = formed.wall_number;
  long_names_for = formed.long_names_for;
}

namespace {

// Records that the picture named by the last FormOutputName was written,
// where its name was formed, just before.
void NotePictureWritten() {
  const std::string& directory = formed_directory;
  const std::string archive = LowerAscii(Frontend.ArchiveName);
  const unsigned long order = ++pictures_written;
  if (formed.numbered && formed.number <= 0) {
    odd_names_in[directory][LowerAscii(FullName(formed))] = archive;
    return;
  }
  std::vector<NameRun>& runs = written_in[directory][PrefixKey(formed.prefix)];
  if (!runs.empty()) {
    NameRun& last = runs.back();
    if (last.archive == archive && last.numbered && formed.numbered && last.whole_base == formed.whole_base &&
        formed.number == last.last + 1 &&
        last.first_order + static_cast<unsigned long>(last.last - last.first) + 1 == order) {
      last.last = formed.number;
      return;
    }
  }
  runs.push_back(NameRun{archive, formed.numbered, formed.whole_base, formed.number, formed.number, order});
}

}  // namespace

void TakeFormedNameAsShown() {
  TakeFormedName();
  NotePictureWritten();
}

void ResetOutputNames() {
  written_in.clear();
  odd_names_in.clear();
  pictures_written = 0;
  formed = FormedName{};
  formed_directory.clear();
  long_names_for.clear();
  taken_name.clear();
  taken_by.clear();
}

void NameFinishedPicture() {
  const std::string name = FormOutputName();
  TakeFormedName();
  // One rename puts the whole picture in place of any old one, so the file
  // of that name is never half written, and a link there is replaced.
  WorkFilePublish(kBigTmp, name);
  CheckError();
  NotePictureWritten();
  PrintText("Success!");
  if (!taken_name.empty()) PrintText(" Named " + name + ": " + taken_name + " is " + taken_by + "'s");
  EndLine();
}
