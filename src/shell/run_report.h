#pragma once
#include <string>
#include <vector>

// What a script learns of a run beside the screens: one line on standard
// error for each failure, naming the archive, and, under --keep-going, one
// closing line that sums up the batch. A run that succeeds writes nothing
// there.
struct RunReportRecord {
  // The command-line argument being run, as typed (with ".tlb" where the run
  // added it), and its directory part as typed, separator included ("art/").
  // Both empty in the menu.
  std::string Argument;
  std::string ArgumentDirectory;
  // The archive being converted, as the lines name it; empty between
  // archives.
  std::string ArchiveShown;
  int Converted = 0;                // archives of batches converted whole
  std::vector<std::string> Failed;  // what failed, in order
};
extern RunReportRecord RunReport;

// "<what failed>: <words>": the archive being converted, else the argument
// being run, else the program. The failure counts for the summary.
void ReportFailure(const std::string& words);
// The same line for an end that is no failure of an archive (Esc).
void ReportRunLine(const std::string& words);
// Under --keep-going, when anything failed: "nevrath: 3 archives converted,
// 2 failed: bad.tlb, art/x.tlb".
void ReportKeepGoingSummary();
bool AnythingFailed();
