#pragma once
#include <cstdint>
#include <exception>
#include <string>

// The program's single ending, the error report and the work-file clean-up.
struct EndingRecord {
  std::int16_t SectionNumber = 0;  // the running stage, shown by the error report
  // False while a walk that names its own failures runs (the listing): a
  // failed check then ends the walk at once, without the error report.
  bool ReportsFailures = true;
  bool operator==(const EndingRecord&) const = default;
};
extern EndingRecord Ending;

// What the floors above the ending ask of it, registered at start-up: the
// ending runs each step that is set, and knows nothing of who set it.
struct EndingStepsRecord {
  // Deletes the directory dialog's work files.
  void (*DeleteOtherWorkFiles)() = nullptr;
  bool operator==(const EndingStepsRecord&) const = default;
};
extern EndingStepsRecord EndingSteps;

// How the run, or one archive of it, ends from deep inside: thrown once
// what the user must see of it has been shown (the error report, the line
// on standard error), it unwinds to the few places that end a run or give
// up an archive, and every owner on the way releases what it holds. It is
// no std::exception, so nothing but those places catches it.
enum class EndingKind {
  Finished,     // the menu's quit, the end of the command-line runs, a
                // failure of the run's own told on its own line
  ErrorReport,  // a failed file operation, after its error report
  Esc,          // Esc during work
  Signal,       // Ctrl-C, SIGTERM or SIGHUP
  WorkerEnded,  // a worker process showed the error report and its ending
};
struct RunEnding {
  EndingKind Kind = EndingKind::Finished;
  std::uint8_t Code = 0;     // the error report's ErrorCode
  std::int16_t Section = 0;  // the stage that was running
  // The error report's words, repeated on the restored terminal at the end.
  std::string Words;
  int ExitStatus = 0;
  // Only an error report may give up one archive and let the batch go on;
  // every other ending ends the run.
  bool GivesUpArchive() const { return Kind == EndingKind::ErrorReport; }
};

// Runs action when a failure unwinds through the frame that holds it, and
// only then: how a piece of work gives up what it holds (its files, its
// half-made picture) whatever frame the failure came from.
template <typename Action>
class OnUnwinding {
 public:
  explicit OnUnwinding(Action action) : action_(action), failures_(std::uncaught_exceptions()) {}
  ~OnUnwinding() {
    if (std::uncaught_exceptions() > failures_) action_();
  }
  OnUnwinding(const OnUnwinding&) = delete;
  OnUnwinding& operator=(const OnUnwinding&) = delete;

 private:
  Action action_;
  int failures_;
};

// While one lives, the walk it guards names its own failures: they end it
// without the error report.
class OwnFailureLines {
 public:
  OwnFailureLines() : was_(Ending.ReportsFailures) { Ending.ReportsFailures = false; }
  ~OwnFailureLines() { Ending.ReportsFailures = was_; }
  OwnFailureLines(const OwnFailureLines&) = delete;
  OwnFailureLines& operator=(const OwnFailureLines&) = delete;

 private:
  bool was_;
};

void CheckError();
void CheckErrorAndTick();
// From here on, memory that runs out anywhere ends in the error report
// (code 8, "not enough memory"), naming the archive being worked on, as a
// failed file operation does: never in an abort. A little memory is set
// aside for the report itself.
void ReportRunningOutOfMemory();
// Shows the error report (unless a walk names its own failures), writes the
// failure's line on standard error and throws the failure.
[[noreturn]] void ReportErrorAndAbort();
// The archive cannot be converted for a reason no file operation gives (a
// picture its format cannot hold): the line on standard error says so in
// words, and the archive is given up as after an error report.
[[noreturn]] void GiveUpArchive(const std::string& words);
// The end of the run: the menu's quit and the end of the command-line runs
// (after Startup.TickInterval := 0).
[[noreturn]] void AbortProgram();
// A failure of the run's own rather than of an archive (the contact
// sheet's file cannot be made or written), once its line is on standard
// error: the run ends with status 1, and -k goes no further.
[[noreturn]] void AbortAfterItsLine();
// Esc during work: the run ends unfinished, with status 1.
[[noreturn]] void AbortOnEsc();
// The run ends with the status a shell expects of a killed program.
[[noreturn]] void AbortOnSignal(int signal_number);
// The run's last archive ended in a worker process, which showed the error
// report and the ending's words: only the clean-up and the status are left.
[[noreturn]] void EndAfterWorkerEnding(int exit_status);

// What the ending leaves: the exit status and the last words, printed again
// on the restored terminal.
struct EndingResult {
  int ExitStatus = 0;
  std::string LastWords;
};
// The ending's own steps, run where the ending is caught once the frames
// between have unwound: the keep-going summary, the screen cleared and
// "Program terminated prematurely.." for a run that did not finish, the
// work files deleted and the start directory restored.
EndingResult RunTheEnding(const RunEnding& ending);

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
