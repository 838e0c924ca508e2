/*
 * Turns the first three letters of the archive's name into the flags of SetSettings.
 * ClassifyArchive runs first, since ShownImageCount works from the flags it leaves behind.
 */
#include "extract/set_classification.h"

#include <string>

#include "extract/companion_archive.h"
#include "files/dos_path.h"
#include "shell/conversion_state.h"
#include "shell/frontend_state.h"
#include "shell/termination.h"

namespace {

void ApplySetCode(const std::string& code) {
  SetSettingsRecord& s = SetSettings;
  if (code == "alw" || code == "top" || code == "com" || code == "dun") {
    s.SheetMode = 1;
    s.FullScreen = 1;
  } else if (code == "wil") {
    s.SheetMode = 1;
    s.FullScreen = 1;
    s.SplitFlag = 1;
  } else if (code == "8x8") {
    s.SheetMode = 1;
    s.FullScreen = 1;
    s.WallNumber = 1;
  } else if (code == "bac" || code == "pic") {
    s.FullScreen = 1;
    s.WindowFlag = 1;
  } else if (code == "gen" || code == "big") {
    s.FullScreen = 1;
    s.CentredFlag = 1;
  } else if (code == "cbo" || code == "cpi") {
    s.FullScreen = 1;
    s.PairFlag = 1;
  } else if (code == "spr") {
    s.FullScreen = 1;
    s.SpriteViewsLeft = 3;
  }
}

}  // namespace

void ClassifyArchive() {
  Frontend.ArchiveName = LowerAscii(Frontend.ArchiveName);
  SetSettings = SetSettingsRecord{};
  // A name shorter than three letters gives a shorter code, which matches no set and leaves the
  // settings at their defaults.
  ApplySetCode(Frontend.ArchiveName.substr(0, 3));
  const std::string& name = Frontend.ArchiveName;
  if (name.size() >= 3 && name.compare(name.size() - 3, 3, "dif") == 0) {
    // The set code was applied before this, so the flags come from the "dif" archive's own name,
    // not the companion's. name refers to Frontend.ArchiveName itself and changes with this
    // assignment.
    Frontend.ArchiveName = FindCompanionArchive(name);
    SetSettings.CompanionFlag = 1;
    Ending.SectionNumber = kSectionConverting;
  }
}

std::int16_t ShownImageCount(std::int16_t image_total) {
  std::int16_t shown = image_total;
  if (SetSettings.SpriteViewsLeft > 0) shown = 1;
  // Integer division: 7 images of a pair set show as 3.
  if (SetSettings.PairFlag != 0) shown = static_cast<std::int16_t>(shown / 2);
  return shown;
}
