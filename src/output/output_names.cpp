#include "output/output_names.h"

#include <cstdint>

#include "output/picture_writer.h"
#include "platform/error_code.h"
#include "platform/fs_ops.h"
#include "shell/console.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {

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

}  // namespace

std::string FormOutputName() {
  const std::string name = ArchiveFileName();
  const std::size_t base_length = name.size() > 4 ? name.size() - 4 : 0;
  const std::string base = name.substr(0, base_length);
  const bool numbered = Conversion.ImageCount > 1;

  if (base_length > 8) {
    // A long name keeps its whole base: two such archives must not share names.
    if (!numbered) return base + PictureOutput.Writer->Extension;
    return base + PadWithZeros(NextNumberText(), 3) + PictureOutput.Writer->Extension;
  }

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

void NameFinishedPicture() {
  const std::string name = FormOutputName();
  FsDelete(name);
  ErrorCode = 0;
  FsRename(kBigTmp, name);
  CheckError();
  PrintText("Success!");
  EndLine();
}
