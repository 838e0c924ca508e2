#pragma once
#include <cstdint>
#include <string>

// The program's single ending, the error report and the work-file clean-up.
struct EndingRecord {
  std::int16_t SectionNumber = 0;  // the running stage, shown by the error report
  int ExitStatus = 0;              // 0, 1 after the error report, 128 + signal
  // The error report's words, repeated on the restored terminal at the end.
  std::string ErrorWords;
};
extern EndingRecord Ending;

// What the floors above the ending ask of it, registered at start-up: the
// ending runs each step that is set, and knows nothing of who set it.
struct EndingStepsRecord {
  // Deletes work files kept outside the current directory (the directory
  // dialog's, whose walk may have left another current directory).
  void (*DeleteOtherWorkFiles)() = nullptr;
  // Removes a private directory of work in progress (the packer's).
  void (*DeletePrivateFiles)() = nullptr;
};
extern EndingStepsRecord EndingSteps;

void CheckError();
void CheckErrorAndTick();
[[noreturn]] void ReportErrorAndAbort();
[[noreturn]] void AbortProgram();
// Ends through AbortProgram with the status a shell expects of a killed program.
[[noreturn]] void AbortOnSignal(int signal_number);
void CleanUpWorkFiles();
// Deletes the four work files of the current directory, ignoring failures.
void DeleteWorkFilesHere();

// The stages the error report names, each stored in Ending.SectionNumber as
// it begins and never cleared.
inline constexpr std::int16_t kSectionStartReader = 1;         // buffered reading of an archive begins
inline constexpr std::int16_t kSectionFetching = 2;            // the next byte of an archive
inline constexpr std::int16_t kSectionEncoding = 3;            // run-length encoding a picture row
inline constexpr std::int16_t kSectionSpriteCanvas = 4;        // the three-view sprite canvas
inline constexpr std::int16_t kSectionFindCompanion = 5;       // a companion archive in the disk folders
inline constexpr std::int16_t kSectionConverting = 6;          // classifying, asking, converting images
inline constexpr std::int16_t kSectionBlit = 8;                // copying an image into the page canvas
inline constexpr std::int16_t kSectionStoring = 9;             // storing decoded pixels
inline constexpr std::int16_t kSectionStartPage = 10;          // starting a page
inline constexpr std::int16_t kSectionBuiltInPalette = 11;     // writing the built-in palette table
inline constexpr std::int16_t kSectionFinishPicture = 12;      // finishing a picture ("Success!")
inline constexpr std::int16_t kSectionPalette = 13;            // appending the palette
inline constexpr std::int16_t kSectionCollectCompanions = 14;  // collecting companion files
inline constexpr std::int16_t kSectionArtList = 15;            // building the art list

// Work file names, shared by every subsystem that uses them.
inline constexpr const char* kArtTmp = "art.tmp";
inline constexpr const char* kF1Tmp = "f1.tmp";
inline constexpr const char* kF2Tmp = "f2.tmp";
inline constexpr const char* kBigTmp = "big.tmp";
