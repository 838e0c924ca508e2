#pragma once
#include <cstdint>
#include <string>

// Program-wide values of the conversion front end.
struct FrontendRecord {
  // Handed to the per-file conversion before each call.
  std::string ArchiveName;  // file name without directory (lower-cased by the conversion)
  int AskAboutSets = 0;     // 1: the conversion may ask its questions
  // Set when the current directory is not InputDirectory: archives are then
  // read as InputDirectory + "\" + name. Never set back to 0.
  int UseFullPaths = 0;
  std::int16_t LastIndex = 0;
  int CompanionCount = 0;
  std::int16_t FirstOnPage = 0;
  std::int16_t SelectedIndex = 0;
  // Why the art list's last search found nothing: 18 when nothing matched,
  // else the code of the search that failed (a directory not readable, no
  // descriptor left).
  std::uint8_t ListSearchFailure = 0;
  bool operator==(const FrontendRecord&) const = default;
};
extern FrontendRecord Frontend;

void ResetFrontendState();
