#include "program/parallel_batch.h"

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "frontend/archive_groups.h"
#include "frontend/art_list.h"
#include "frontend/batch_archive.h"
#include "frontend/list_names.h"
#include "platform/console_backend.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/error_code.h"
#include "platform/error_lines.h"
#include "platform/file_slots.h"
#include "platform/fs_ops.h"
#include "platform/process.h"
#include "platform/workers.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"

namespace {

// What a run of one argument had set up when its art list was made; a
// worker sets the same before converting one of its archives.
struct PlannedArgument {
  std::string Argument;  // as typed
  // It matched nothing or its directory could not be entered: at its turn
  // it runs the ordinary way, which shows and reports that.
  bool Fails = false;
  std::string Directory;  // where its pictures go (its run's current directory)
  std::string InputDirectory;
  int UseFullPaths = 0;
  std::string ReportArgument;
  std::string ReportDirectory;
};

enum : char { kUnknown = 0, kConverted = 'c', kFailed = 'f', kUnfinished = 'x' };

struct PlannedArchive {
  int Argument = 0;
  std::string Name;  // as listed; empty for a failing argument's turn
  int Share = -1;
  int Out = -1;  // capture files, while its share runs or waits to be shown
  int Err = -1;
  char Outcome = kUnknown;
};

struct Share {
  std::vector<int> Members;  // archives, in order
  int Worker = 0;
  int Outcomes = -1;  // one byte per member the worker finished
};

// At file scope: a worker is a fork of the parent and reads its share here.
struct BatchRecord {
  std::vector<PlannedArgument> Arguments;
  std::vector<PlannedArchive> Archives;
  std::vector<Share> Shares;  // in the order of their first archives
  std::string FirstDirectory;
  std::string FirstInput;
  std::string CaptureHome;  // where the parent keeps its capture files
};
BatchRecord batch;

void StartArgumentRun(const std::string& argument) {
  FsChangeDirectory(batch.FirstDirectory);
  Dirs.InputDirectory = batch.FirstInput;
  Startup.CommandArgument = LowerAscii(argument);
}

// Runs each argument as far as its art list and takes the list's names.
// An argument that would fail is planned as a turn of its own; without
// --keep-going nothing after it runs.
void PlanArguments() {
  for (const std::string& argument : Startup.Arguments) {
    StartArgumentRun(argument);
    PlannedArgument planned;
    planned.Argument = argument;
    const int index = static_cast<int>(batch.Arguments.size());
    const ArgumentPlace place = EnterArgument(argument);
    if (!place.Entered || !ArtListWouldMatch(place.Pattern)) {
      planned.Fails = true;
      batch.Arguments.push_back(planned);
      batch.Archives.push_back(PlannedArchive{index, "", -1});
      if (!Startup.KeepGoing) break;
      continue;
    }
    BuildArtList(place.Pattern, kListModeBatch);
    planned.Directory = FullCurrentDirectory(0);
    planned.InputDirectory = Dirs.InputDirectory;
    planned.UseFullPaths = Frontend.UseFullPaths;
    planned.ReportArgument = RunReport.Argument;
    planned.ReportDirectory = RunReport.ArgumentDirectory;
    batch.Arguments.push_back(planned);
    SlotSeek(kArtListSlot, 0);
    for (;;) {
      std::string name = ReadListName(kArtListSlot);
      if (ErrorCode == kErrEndOfFile) break;
      batch.Archives.push_back(PlannedArchive{index, name, -1});
    }
    SlotClose(kArtListSlot);
    DeleteWorkFiles();
    // The first archive of a command-line run: the run ends after the last.
    Startup.CompanionState = 0;
  }
}

void FormShares() {
  std::vector<std::string> directories;
  std::vector<std::string> names;
  std::vector<int> archive_of;
  for (int i = 0; i < static_cast<int>(batch.Archives.size()); ++i) {
    const PlannedArchive& archive = batch.Archives[i];
    if (archive.Name.empty()) continue;
    directories.push_back(LowerAscii(batch.Arguments[archive.Argument].Directory));
    names.push_back(archive.Name);
    archive_of.push_back(i);
  }
  const std::vector<int> groups = GroupArchivesByPictureNames(directories, names);
  std::vector<int> share_of_group(groups.size(), -1);
  for (std::size_t n = 0; n < groups.size(); ++n) {
    int& share = share_of_group[groups[n]];
    if (share < 0) {
      share = static_cast<int>(batch.Shares.size());
      batch.Shares.emplace_back();
    }
    batch.Shares[share].Members.push_back(archive_of[n]);
    batch.Archives[archive_of[n]].Share = share;
  }
}

void SetUpArchiveRun(const PlannedArchive& archive) {
  const PlannedArgument& argument = batch.Arguments[archive.Argument];
  FsChangeDirectory(argument.Directory);
  Dirs.InputDirectory = argument.InputDirectory;
  Frontend.UseFullPaths = argument.UseFullPaths;
  RunReport.Argument = argument.ReportArgument;
  RunReport.ArgumentDirectory = argument.ReportDirectory;
  Startup.CommandArgument = LowerAscii(argument.Argument);
  Frontend.ArchiveName = archive.Name;
}

// In the worker: converts the share's archives in order, each one's text
// into its own capture files, and notes how each went.
int ConvertShare(int share_index) {
  const Share& share = batch.Shares[share_index];
  // What the parent counted is the parent's to report.
  RunReport.Failed.clear();
  RunReport.Converted = 0;
  Startup.CompanionState = 0;
  Frontend.AskAboutSets = 0;
  for (const int member : share.Members) {
    const int signal_number = ProcessPendingSignal();
    if (signal_number != 0) AbortOnSignal(signal_number);
    const PlannedArchive& archive = batch.Archives[member];
    WorkerCaptureInto(archive.Out, archive.Err);
    SetUpArchiveRun(archive);
    const std::size_t failures_before = RunReport.Failed.size();
    ConvertBatchArchive();
    CaptureFileAppend(share.Outcomes, std::string(1, RunReport.Failed.size() == failures_before ? kConverted : kFailed));
  }
  DeleteWorkFiles();
  return 0;
}

void CloseCaptures(PlannedArchive& archive) {
  CaptureFileClose(archive.Out);
  CaptureFileClose(archive.Err);
  archive.Out = archive.Err = -1;
}

bool StartShare(int share_index) {
  Share& share = batch.Shares[share_index];
  FsChangeDirectory(batch.CaptureHome);
  share.Outcomes = CaptureFileOpen();
  CheckError();
  for (const int member : share.Members) {
    PlannedArchive& archive = batch.Archives[member];
    archive.Out = CaptureFileOpen();
    CheckError();
    archive.Err = CaptureFileOpen();
    CheckError();
  }
  share.Worker = WorkerStart(ConvertShare, share_index);
  CheckError();
  return true;
}

void AppendBytes(const char* bytes, std::size_t size, void* context) {
  static_cast<std::string*>(context)->append(bytes, size);
}

std::string CaptureText(int fd) {
  std::string text;
  CaptureFileRead(fd, AppendBytes, &text);
  return text;
}

// The worker ended: how each of its archives went. An archive it began and
// did not note failed when the worker ended by the error report (status 1);
// after a signal it is unfinished, and so is every archive after it.
void ShareEnded(int share_index, int status) {
  Share& share = batch.Shares[share_index];
  const std::string outcomes = CaptureText(share.Outcomes);
  CaptureFileClose(share.Outcomes);
  share.Outcomes = -1;
  share.Worker = 0;
  for (std::size_t n = 0; n < share.Members.size(); ++n) {
    PlannedArchive& archive = batch.Archives[share.Members[n]];
    if (n < outcomes.size()) {
      archive.Outcome = outcomes[n];
    } else if (n == outcomes.size() && status == 1) {
      archive.Outcome = kFailed;
    } else {
      archive.Outcome = kUnfinished;
    }
  }
}

// A worker's console text, shown on the parent's console: straight into a
// text stream, else line by line through the screen.
void ShowWorkerText(const std::string& text) {
  if (text.empty() || Backend().WriteThrough(text)) return;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    PrintText(Utf8ToCp437(text.substr(at, end - at)));
    EndLine();
    at = end + 1;
  }
}

void ShowWorkerErrorLines(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    WriteErrorLine(text.substr(at, end - at));
    at = end + 1;
  }
}

std::string ShownName(const PlannedArchive& archive) {
  const PlannedArgument& argument = batch.Arguments[archive.Argument];
  RunReport.Argument = argument.ReportArgument;
  RunReport.ArgumentDirectory = argument.ReportDirectory;
  Frontend.ArchiveName = archive.Name;
  return ArchiveNameForReport();
}

class WorkerRound {
 public:
  explicit WorkerRound(int workers) : workers_(workers) {}
  void Run();

 private:
  bool ShowReady();
  void StartWhatMay();
  void WaitForOne(int timeout_ms);
  void LookForStop();
  [[noreturn]] void StopAll(int signal_number);
  void WaitForAll();

  int workers_;
  int running_ = 0;
  bool stopping_ = false;
  std::map<int, int> share_of_worker_;
  std::size_t next_share_ = 0;
  std::size_t next_shown_ = 0;
  // The earliest archive known to have failed without --keep-going: no
  // share that begins after it starts.
  std::size_t first_failure_ = SIZE_MAX;
};

// Shows the archives whose turn has come, in order. False when the runs end
// here (an argument that fails without --keep-going).
bool WorkerRound::ShowReady() {
  while (next_shown_ < batch.Archives.size()) {
    PlannedArchive& archive = batch.Archives[next_shown_];
    if (archive.Name.empty()) {
      if (stopping_) return true;
      const PlannedArgument& argument = batch.Arguments[archive.Argument];
      StartArgumentRun(argument.Argument);
      const bool done = CommandLineRun(argument.Argument);
      DeleteWorkFiles();
      ++next_shown_;
      if (!done && !Startup.KeepGoing) return false;
      continue;
    }
    if (archive.Outcome == kUnknown || archive.Outcome == kUnfinished) return true;
    ShowWorkerText(CaptureText(archive.Out));
    ShowWorkerErrorLines(CaptureText(archive.Err));
    CloseCaptures(archive);
    if (archive.Outcome == kConverted) {
      ++RunReport.Converted;
    } else {
      RunReport.Failed.push_back(ShownName(archive));
      if (!Startup.KeepGoing) {
        // The worker showed the report and the ending's words; the others
        // finish what they began, unseen.
        WaitForAll();
        EndAfterWorkerEnding(1);
      }
    }
    ++next_shown_;
  }
  return true;
}

void WorkerRound::StartWhatMay() {
  // Archives finished ahead of their turn wait in their capture files; so
  // many and no more, so the files held stay few.
  const std::size_t ahead = static_cast<std::size_t>(4 * workers_ + 16);
  while (running_ < workers_ && next_share_ < batch.Shares.size()) {
    const std::size_t first = static_cast<std::size_t>(batch.Shares[next_share_].Members.front());
    if (first > first_failure_ || first >= next_shown_ + ahead) break;
    StartShare(static_cast<int>(next_share_));
    share_of_worker_[batch.Shares[next_share_].Worker] = static_cast<int>(next_share_);
    ++next_share_;
    ++running_;
  }
}

void WorkerRound::WaitForOne(int timeout_ms) {
  int status = 0;
  const int ended = WorkerWait(timeout_ms, status);
  const auto found = share_of_worker_.find(ended);
  if (found == share_of_worker_.end()) return;
  const int share = found->second;
  share_of_worker_.erase(found);
  ShareEnded(share, status);
  --running_;
  if (Startup.KeepGoing) return;
  for (const int member : batch.Shares[share].Members) {
    if (batch.Archives[member].Outcome == kFailed) {
      first_failure_ = std::min(first_failure_, static_cast<std::size_t>(member));
    }
  }
}

void WorkerRound::WaitForAll() {
  while (running_ > 0) WaitForOne(100);
}

// Esc on the parent's console, or a signal to it, ends every worker.
void WorkerRound::LookForStop() {
  const int signal_number = ProcessPendingSignal();
  if (signal_number != 0) StopAll(signal_number);
  ConsoleBackend& backend = Backend();
  backend.WorkPulse();
  if (backend.PollKey(PollKind::BetweenWork).Code() == kKeyEsc) StopAll(0);
}

void WorkerRound::StopAll(int signal_number) {
  stopping_ = true;
  for (const auto& running : share_of_worker_) WorkerStop(running.first);
  WaitForAll();
  ShowReady();
  // The archive that was stopped names the end, as in a run of one process.
  RunReport.ArchiveShown.clear();
  if (next_shown_ < batch.Archives.size() && !batch.Archives[next_shown_].Name.empty()) {
    RunReport.ArchiveShown = ShownName(batch.Archives[next_shown_]);
  }
  if (signal_number != 0) AbortOnSignal(signal_number);
  AbortOnEsc();
}

void WorkerRound::Run() {
  for (;;) {
    if (!ShowReady() || next_shown_ >= batch.Archives.size()) break;
    StartWhatMay();
    WaitForOne(20);
    LookForStop();
  }
  WaitForAll();
  RunReport.ArchiveShown.clear();
}

}  // namespace

void RunArgumentsInWorkers(int workers, const std::string& first_directory, const std::string& first_input) {
  batch = BatchRecord{};
  batch.FirstDirectory = first_directory;
  batch.FirstInput = first_input;
  PlanArguments();
  FormShares();
  batch.CaptureHome = first_directory;
  for (const PlannedArchive& archive : batch.Archives) {
    if (!archive.Name.empty()) {
      batch.CaptureHome = batch.Arguments[archive.Argument].Directory;
      break;
    }
  }
  WorkerRound round(workers);
  round.Run();
  DeleteWorkFiles();
  FsChangeDirectory(first_directory);
}
