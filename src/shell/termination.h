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

void CheckError();
void CheckErrorAndTick();
[[noreturn]] void ReportErrorAndAbort();
[[noreturn]] void AbortProgram();
// Ends through AbortProgram with the status a shell expects of a killed program.
[[noreturn]] void AbortOnSignal(int signal_number);
void CleanUpWorkFiles();
// Deletes the four work files of the current directory, ignoring failures.
void DeleteWorkFilesHere();

// Work file names, shared by every subsystem that uses them.
inline constexpr const char* kArtTmp = "art.tmp";
inline constexpr const char* kF1Tmp = "f1.tmp";
inline constexpr const char* kF2Tmp = "f2.tmp";
inline constexpr const char* kBigTmp = "big.tmp";
