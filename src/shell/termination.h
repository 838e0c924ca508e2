#pragma once
#include <cstdint>
#include <string>

// The program's single ending, the error report and the work-file clean-up.
struct EndingRecord {
  std::int16_t SectionNumber = 0;  // the running stage, shown by the error report
  // 0, 1 after the error report, Esc during work or any failure a script
  // must see, 128 + signal.
  int ExitStatus = 0;
  // The error report's words, repeated on the restored terminal at the end.
  std::string ErrorWords;
  // What the ending leaves on the restored terminal, kept here rather than
  // on the ending's own frame, which the final step may never return to.
  std::string LastWords;
  bool operator==(const EndingRecord&) const = default;
};
extern EndingRecord Ending;

// What the floors above the ending ask of it, registered at start-up: the
// ending runs each step that is set, and knows nothing of who set it.
struct EndingStepsRecord {
  // Deletes the directory dialog's work files.
  void (*DeleteOtherWorkFiles)() = nullptr;
  // Set while an archive of a keep-going batch converts: after the error
  // report has been shown (and its line written), the archive is given up
  // and the batch goes on instead of the program ending. Never returns.
  void (*ArchiveFailed)() = nullptr;
  // The ending's last step, given the exit status and the last words: for
  // the program, the end of the process. A harness registers one that takes
  // control back instead, so it must never return to the ending; routines
  // that can reach the ending therefore hold nothing that owns memory across
  // such a call. When no step is set, or one returns, the process ends.
  void (*EndProcess)(int status, const std::string& last_words) = nullptr;
  // Removes a private directory of work in progress (the packer's).
  void (*DeletePrivateFiles)() = nullptr;
  bool operator==(const EndingStepsRecord&) const = default;
};
extern EndingStepsRecord EndingSteps;

// A walk that reads an archive without converting it (the listing) goes on
// past a failed read: while Catching is set, CheckError keeps the first
// failure here instead of ending the program, and the walk asks after it.
struct CaughtFailureRecord {
  bool Catching = false;
  std::uint8_t Code = 0;  // 0: nothing failed
  std::int16_t Section = 0;
};
extern CaughtFailureRecord CaughtFailure;

void CheckError();
void CheckErrorAndTick();
[[noreturn]] void ReportErrorAndAbort();
[[noreturn]] void AbortProgram();
// Esc during work: the run ends unfinished, with status 1.
[[noreturn]] void AbortOnEsc();
// Ends through AbortProgram with the status a shell expects of a killed program.
[[noreturn]] void AbortOnSignal(int signal_number);
// The run's last archive ended in a worker process, which showed the error
// report and the ending's words: only the clean-up and the status are left.
[[noreturn]] void EndAfterWorkerEnding(int exit_status);
void CleanUpWorkFiles();
// Removes the run's work directory with the work files in it, ignoring
// failures. Files of the user's that are named like work files are never
// touched: the work files live in a directory of the run's own.
void DeleteWorkFiles();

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

// Work file names, shared by every subsystem that uses them: names inside
// the run's work directory, opened through the work-file routines of the
// slots (SlotCreateWorkFile, SlotOpenWorkFile, WorkFileDelete ...).
inline constexpr const char* kArtTmp = "art.tmp";
inline constexpr const char* kF1Tmp = "f1.tmp";
inline constexpr const char* kF2Tmp = "f2.tmp";
inline constexpr const char* kBigTmp = "big.tmp";
