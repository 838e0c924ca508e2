#include "output/output_names.h"

#include <cstdint>
#include <map>

#include "output/picture_writer.h"
#include "platform/dos_path.h"
#include "platform/error_code.h"
#include "platform/fs_ops.h"
#include "platform/work_directory.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/settings.h"
#include "shell/termination.h"

namespace {

// The pictures this run wrote: folded "directory\name" -> the archive.
std::map<std::string, std::string> written_by;
// The archive (and directory) whose pictures take the whole base name.
std::string long_names_for;
std::string taken_name;
std::string taken_by;
std::string finishing_name;

// The archive's file name without any folder part: a companion archive's
// "..\DISKn\" is left out, and no picture is ever named into another folder.
std::string ArchiveFileName() {
  const std::string& name = Frontend.ArchiveName;
  const std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string NextNumberText() {
  Conversion.PictureNumber = static_cast<std::int16_t>(Conversion.PictureNumber + 1);
  if (SetSettings.SheetMode != 0 && SetSettings.WallNumber > 0) {
    SetSettings.WallNumber = static_cast<std::int16_t>(SetSettings.WallNumber + 1);
  }
  return std::to_string(Conversion.PictureNumber);
}

std::string PadWithZeros(std::string text, std::size_t length) {
  if (text.size() < length) text.insert(0, length - text.size(), '0');
  return text;
}

// The whole base name: base + ".ext" when not numbered, else base + the
// number in 3 digits + ".ext".
std::string WholeBaseName(const std::string& base, bool numbered) {
  if (!numbered) return base + PictureOutput.Writer->Extension;
  return base + PadWithZeros(NextNumberText(), 3) + PictureOutput.Writer->Extension;
}

std::string UsualName(const std::string& name, std::size_t base_length, bool numbered) {
  const std::string base = name.substr(0, base_length);
  // A long name keeps its whole base: two such archives must not share names.
  if (base_length > 8) return WholeBaseName(base, numbered);
  std::string prefix;
  if (numbered && base_length > 6) {
    prefix = base_length == 8 ? name.substr(0, 1) + "_" + name.substr(5, 3) : name.substr(0, 5);
  } else {
    prefix = base;
  }
  if (prefix.size() >= 8) return prefix + PictureOutput.Writer->Extension;
  const std::string number = NextNumberText();
  return prefix + PadWithZeros(number, 8 - prefix.size()) + PictureOutput.Writer->Extension;
}

std::string Here() { return FullCurrentDirectory(0); }

std::string PictureKey(const std::string& directory, const std::string& name) {
  return LowerAscii(directory + "\\" + name);
}

}  // namespace

std::string FormOutputName() {
  taken_name.clear();
  taken_by.clear();
  const std::string name = ArchiveFileName();
  const std::size_t base_length = name.size() > 4 ? name.size() - 4 : 0;
  const bool numbered = Conversion.ImageCount > 1;
  const std::string directory = Here();
  const std::string archive = PictureKey(directory, Frontend.ArchiveName);

  const std::int16_t picture_number = Conversion.PictureNumber;
  const std::int16_t wall_number = SetSettings.WallNumber;
  const std::string usual = UsualName(name, base_length, numbered);
  const auto earlier = written_by.find(PictureKey(directory, usual));
  const bool taken = earlier != written_by.end() && earlier->second != archive;
  if (!taken && long_names_for != archive) return usual;

  // The numbers advance once per picture, whichever rule names it.
  Conversion.PictureNumber = picture_number;
  SetSettings.WallNumber = wall_number;
  long_names_for = archive;
  if (taken) {
    taken_name = usual;
    taken_by = earlier->second.substr(earlier->second.find_last_of('\\') + 1);
  }
  return WholeBaseName(name.substr(0, base_length), numbered);
}

const std::string& TakenOutputName() { return taken_name; }
const std::string& TakenByArchive() { return taken_by; }

void NotePictureWritten(const std::string& name) {
  const std::string directory = Here();
  written_by[PictureKey(directory, name)] = PictureKey(directory, Frontend.ArchiveName);
}

void ResetOutputNames() {
  written_by.clear();
  long_names_for.clear();
  taken_name.clear();
  taken_by.clear();
}

void NameFinishedPicture() {
  // Kept at file scope, not in a local: a failing rename ends in the error
  // report, whose batch step drops the frames between without destructors.
  finishing_name = FormOutputName();
  // One rename puts the whole picture in place of any old one, so the file
  // of that name is never half written, and a link there is replaced.
  WorkFilePublish(kBigTmp, finishing_name);
  CheckError();
  NotePictureWritten(finishing_name);
  PrintText("Success!");
  if (!taken_name.empty()) {
    PrintText(" Named " + finishing_name + ": " + taken_name + " is " + taken_by + "'s");
  }
  EndLine();
}
