/*
 * Builds the error lines of a run and keeps the tally behind its closing summary. ReportFailure
 * records the name and writes the line, while ReportRunLine only writes, so its endings leave
 * AnythingFailed unchanged.
 */
#include "shell/run_report.h"

#include "shell/startup.h"
#include "terminal/error_lines.h"

RunReportRecord RunReport;

namespace {

std::string FailedName() {
  if (!RunReport.ArchiveShown.empty()) return RunReport.ArchiveShown;
  if (!RunReport.Argument.empty()) return RunReport.Argument;
  return "nevrath";
}

}  // namespace

void ReportRunLine(const std::string& words) { WriteErrorLine(FailedName() + ": " + words); }

void ReportFailure(const std::string& words) {
  // The name is stored now because ArchiveShown and Argument change as the run moves on.
  RunReport.Failed.push_back(FailedName());
  ReportRunLine(words);
}

bool AnythingFailed() { return !RunReport.Failed.empty(); }

void ReportKeepGoingSummary() {
  if (!Startup.KeepGoing || RunReport.Failed.empty()) return;
  std::string line = "nevrath: " + std::to_string(RunReport.Converted) +
                     (RunReport.Converted == 1 ? " archive" : " archives") + " converted, " +
                     std::to_string(RunReport.Failed.size()) + " failed:";
  for (std::size_t i = 0; i < RunReport.Failed.size(); ++i) line += (i == 0 ? " " : ", ") + RunReport.Failed[i];
  WriteErrorLine(line);
}
