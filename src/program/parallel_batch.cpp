#include "program/parallel_batch.h"

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "files/dos_path.h"
#include "files/error_code.h"
#include "files/file_slots.h"
#include "files/fs_ops.h"
#include "files/name_cache.h"
#include "files/work_directory.h"
#include "frontend/archive_groups.h"
#include "frontend/art_list.h"
#include "frontend/batch_archive.h"
#include "frontend/list_names.h"
#include "processes/process.h"
#include "processes/workers.h"
#include "program/program.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/run_report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "terminal/console_backend.h"
#include "terminal/cp437.h"
#include "terminal/error_lines.h"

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
  // Its text: the range OutFrom..OutTo of capture file Out (its worker's
  // standard output), and the same of Err; -1 until its worker has done it.
  int Out = -1;
  int Err = -1;
  long long OutFrom = 0, OutTo = 0, ErrFrom = 0, ErrTo = 0;
  char Outcome = kUnknown;
  // Failed without a line of its own (its worker died): what is said of it.
  std::string Reason{};
};

struct Share {
  std::vector<int> Members;  // archives, in order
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

// Makes the argument's art list. One that cannot be made (its work file on
// a full disk) is told of nowhere here: its argument is planned to fail, and
// at its turn runs the ordinary way, which reports it.
bool ListMade(const std::string& pattern) {
  try {
    const OwnFailureLines quiet;
    BuildArtList(pattern, kListModeBatch);
    return true;
  } catch (const RunEnding& failure) {
    if (!failure.GivesUpArchive()) throw;
    ErrorCode = 0;
    DeleteWorkFiles();
    return false;
  }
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
    if (!place.Entered || !ArtListWouldMatch(place.Pattern) || !ListMade(place.Pattern)) {
      planned.Fails = true;
      batch.Arguments.push_back(planned);
      batch.Archives.push_back(PlannedArchive{index, "", -1});
      if (!Startup.KeepGoing) break;
      continue;
    }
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
  // Directories by number: arguments that write into one share it.
  std::map<std::string, int> directory_numbers;
  std::vector<int> directory_of_argument;
  for (const PlannedArgument& argument : batch.Arguments) {
    const auto known = directory_numbers.emplace(LowerAscii(argument.Directory), static_cast<int>(directory_numbers.size()));
    directory_of_argument.push_back(known.first->second);
  }
  std::vector<int> directories;
  std::vector<std::string> names;
  std::vector<int> archive_of;
  for (int i = 0; i < static_cast<int>(batch.Archives.size()); ++i) {
    const PlannedArchive& archive = batch.Archives[i];
    if (archive.Name.empty()) continue;
    directories.push_back(directory_of_argument[archive.Argument]);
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
  // Mostly the worker is there already: entering again would resolve the
  // whole path for every archive.
  if (FullCurrentDirectory(0) != argument.Directory) {
    FsChangeDirectory(argument.Directory);
    // The work files go beside the pictures, so each picture is put in its
    // place by one link, on the disk it goes to.
    WorkDirectoryFollowCurrent();
  }
  Dirs.InputDirectory = argument.InputDirectory;
  Frontend.UseFullPaths = argument.UseFullPaths;
  RunReport.Argument = argument.ReportArgument;
  RunReport.ArgumentDirectory = argument.ReportDirectory;
  Startup.CommandArgument = LowerAscii(argument.Argument);
  Frontend.ArchiveName = archive.Name;
}

// A worker: converts each archive the parent hands it, in the order given,
// its text into the archive's own capture files, and says how it went. The
// archives of one share come to one worker in order, so its picture names
// are those of one process.
// The capture files of the worker being started: a worker is a fork of the
// parent and finds them here.
int starting_out = -1;
int starting_err = -1;

void ConvertHandedArchivesUntilDone();

// The worker's run ends here, however it ends: after its last archive, or
// where an ending unwinds out of its work (a failure without --keep-going,
// a signal), as the program's run ends at its entry.
int ConvertHandedArchives(int) {
  try {
    ConvertHandedArchivesUntilDone();
    return 0;
  } catch (const RunEnding& ending) {
    return RunTheEnding(ending).ExitStatus;
  }
}

void ConvertHandedArchivesUntilDone() {
  // What the parent counted is the parent's to report.
  RunReport.Failed.clear();
  RunReport.Converted = 0;
  Startup.CompanionState = 0;
  Frontend.AskAboutSets = 0;
  WorkerCaptureInto(starting_out, starting_err);
  // The parent's names of the picture directories serve as they are: the
  // names this worker makes never meet another worker's.
  KeepCaseVariantsAsSnapshot();
  std::string message;
  std::vector<int> fds;
  while (WorkerTake(message, fds)) {
    for (const int fd : fds) CaptureFileClose(fd);
    const int signal_number = ProcessPendingSignal();
    if (signal_number != 0) AbortOnSignal(signal_number);
    const int member = message.size() > 1 ? std::stoi(message.substr(1)) : -1;
    if (member < 0 || member >= static_cast<int>(batch.Archives.size())) continue;
    SetUpArchiveRun(batch.Archives[member]);
    const std::size_t failures_before = RunReport.Failed.size();
    ConvertBatchArchive();
    long long out_size = 0;
    long long err_size = 0;
    WorkerCapturedSoFar(out_size, err_size);
    WorkerTell(std::string(1, RunReport.Failed.size() == failures_before ? kConverted : kFailed) +
               std::to_string(member) + " " + std::to_string(out_size) + " " + std::to_string(err_size));
  }
  const int signal_number = ProcessPendingSignal();
  if (signal_number != 0) AbortOnSignal(signal_number);
  DeleteWorkFiles();
}

void AppendCaptured(const char* bytes, std::size_t size, void* context) {
  static_cast<std::string*>(context)->append(bytes, size);
}

std::string CaptureText(int fd, long long from, long long to) {
  std::string text;
  CaptureFileRead(fd, from, to, AppendCaptured, &text);
  return text;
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

// The most text of archives done ahead of their turn held in memory.
constexpr long long kHeldTextBudget = 8LL << 20;

// How a worker that left an archive unfinished ended, for the archive's line.
std::string HowTheWorkerEnded(int status) {
  if (status > 128) return "ended by signal " + std::to_string(status - 128);
  if (status == 0) return "ended before it was done";
  return "ended with status " + std::to_string(status);
}

// One worker process and the share it is given.
struct WorkerSlot {
  int Id = 0;
  int Out = -1;  // its standard output and standard error, on disk
  int Err = -1;
  long long OutAt = 0;  // where its next archive's text begins
  long long ErrAt = 0;
  int Share = -1;           // -1: idle
  std::size_t Next = 0;     // the share's next archive to hand over
  std::vector<int> Handed;  // archives handed over, not yet done
};

class WorkerRound {
 public:
  explicit WorkerRound(int workers) : workers_(workers) {}
  // The capture files go with the round, also when the ending unwinds
  // through it.
  ~WorkerRound() {
    for (const int fd : captures_) CaptureFileClose(fd);
    CaptureFileClose(held_file_);
  }
  WorkerRound(const WorkerRound&) = delete;
  WorkerRound& operator=(const WorkerRound&) = delete;
  void Run();

 private:
  bool ShowReady();
  void StartWhatMay();
  void Feed(WorkerSlot& slot);
  bool NextShareMayStart() const;
  bool TakeNextShare(Share& share);
  void ReceiveOne(int timeout_ms);
  void WorkerEnded(std::size_t slot_index, int status);
  void HoldText(PlannedArchive& archive);
  void LetTextGo(PlannedArchive& archive);
  void LookForStop();
  [[noreturn]] void StopAll(int signal_number);
  void FinishAll();

  int workers_;
  std::vector<WorkerSlot> slots_;
  std::vector<int> captures_;
  // Text of archives done ahead of their turn is held in the workers'
  // memory files up to a budget; beyond it, in a file under $TMPDIR.
  long long held_in_memory_ = 0;
  int held_file_ = -1;
  bool draining_ = false;  // no more archives are handed over
  bool stopping_ = false;  // Esc or a signal: the workers are being ended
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
    ShowWorkerText(CaptureText(archive.Out, archive.OutFrom, archive.OutTo));
    ShowWorkerErrorLines(CaptureText(archive.Err, archive.ErrFrom, archive.ErrTo));
    LetTextGo(archive);
    if (!archive.Reason.empty()) WriteErrorLine(ShownName(archive) + ": " + archive.Reason);
    if (archive.Outcome == kConverted) {
      ++RunReport.Converted;
    } else {
      RunReport.Failed.push_back(ShownName(archive));
      if (!Startup.KeepGoing && !stopping_) {
        // The worker showed the report and the ending's words; the others
        // finish what they began, unseen.
        FinishAll();
        EndAfterWorkerEnding(1);
      }
    }
    ++next_shown_;
  }
  return true;
}

// Two archives handed over at a time: the worker never waits for the next,
// also where its share ends: the next share that may start then follows on
// in the same worker, as part of its share.
void WorkerRound::Feed(WorkerSlot& slot) {
  while (!draining_ && slot.Share >= 0 && slot.Handed.size() < 2) {
    Share& share = batch.Shares[slot.Share];
    if (slot.Next >= share.Members.size() && !TakeNextShare(share)) break;
    const int member = share.Members[slot.Next++];
    WorkerSend(slot.Id, "a" + std::to_string(member), nullptr, 0);
    slot.Handed.push_back(member);
  }
}

// Whether the next share may start now: archives finished ahead of their
// turn wait in their capture files; so many and no more, so the files held
// stay few.
bool WorkerRound::NextShareMayStart() const {
  if (draining_ || next_share_ >= batch.Shares.size()) return false;
  const std::size_t ahead = static_cast<std::size_t>(4 * workers_ + 16);
  const std::size_t first = static_cast<std::size_t>(batch.Shares[next_share_].Members.front());
  return first <= first_failure_ && first < next_shown_ + ahead;
}

// The next share, when it may start, joins the end of share.
bool WorkerRound::TakeNextShare(Share& share) {
  if (!NextShareMayStart()) return false;
  const int joined = static_cast<int>(&share - batch.Shares.data());
  Share& next = batch.Shares[next_share_++];
  for (const int member : next.Members) batch.Archives[member].Share = joined;
  share.Members.insert(share.Members.end(), next.Members.begin(), next.Members.end());
  next.Members.clear();
  return true;
}

void WorkerRound::StartWhatMay() {
  while (NextShareMayStart()) {
    const std::size_t first = static_cast<std::size_t>(batch.Shares[next_share_].Members.front());
    std::size_t idle = slots_.size();
    for (std::size_t n = 0; n < slots_.size(); ++n) {
      if (slots_[n].Share < 0) idle = n;
    }
    if (idle == slots_.size()) {
      if (static_cast<int>(slots_.size()) >= workers_) break;
      // The worker starts from the parent's knowledge of its directory's names.
      KeepCaseVariantsOf(batch.Arguments[batch.Archives[first].Argument].Directory);
      WorkerSlot started;
      FsChangeDirectory(batch.CaptureHome);
      started.Out = starting_out = CaptureFileOpen();
      CheckError();
      started.Err = starting_err = CaptureFileOpen();
      CheckError();
      started.Id = WorkerStart(ConvertHandedArchives, 0);
      CheckError();
      slots_.push_back(started);
      // The parent keeps every capture file until the round ends: archives
      // of a worker gone may still wait for their turn.
      captures_.push_back(started.Out);
      captures_.push_back(started.Err);
    }
    slots_[idle].Share = static_cast<int>(next_share_++);
    slots_[idle].Next = 0;
    Feed(slots_[idle]);
  }
}

// A worker gone: the archive it was at failed (it ended by the error report,
// or died), unless the parent ended it; what it had not done is unfinished
// then, and failed otherwise, as nothing will do it now.
void WorkerRound::WorkerEnded(std::size_t slot_index, int status) {
  const WorkerSlot& slot = slots_[slot_index];
  bool first = true;
  std::string dead_at;  // the archive it was at, as named
  if (slot.Share >= 0) {
    for (const int member : batch.Shares[slot.Share].Members) {
      PlannedArchive& archive = batch.Archives[member];
      if (archive.Outcome != kUnknown) continue;
      const bool failed = !stopping_ || (first && status == 1);
      archive.Outcome = failed ? kFailed : kUnfinished;
      archive.Out = slot.Out;
      archive.Err = slot.Err;
      archive.OutFrom = archive.OutTo = slot.OutAt;
      archive.ErrFrom = archive.ErrTo = slot.ErrAt;
      if (first) {
        // The archive it was at: its text is all the worker wrote after the last.
        archive.OutTo = CaptureFileSize(slot.Out);
        archive.ErrTo = CaptureFileSize(slot.Err);
        // A worker that died (killed, out of memory, a crash) said nothing.
        if (failed && archive.ErrTo == archive.ErrFrom) archive.Reason = "the worker converting it " + HowTheWorkerEnded(status);
        HoldText(archive);
        dead_at = ShownName(archive);
      } else if (failed) {
        // Converted by another process after that one, its pictures could
        // take other names than in one: it is not converted at all.
        archive.Reason = "not converted: the worker converting " + dead_at + " " + HowTheWorkerEnded(status) + " first";
      }
      if (failed && !Startup.KeepGoing) first_failure_ = std::min(first_failure_, static_cast<std::size_t>(member));
      first = false;
    }
  }
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(slot_index));
  // A worker killed (not ended through its ending) left its work directory
  // where it converted.
  if (status > 128) {
    std::vector<std::string> swept;
    for (const PlannedArgument& argument : batch.Arguments) {
      if (argument.Fails || std::find(swept.begin(), swept.end(), argument.Directory) != swept.end()) continue;
      WorkDirectoriesOfDeadRunsRemove(argument.Directory);
      swept.push_back(argument.Directory);
    }
  }
}

// An archive's text, done ahead of its turn, waits in memory while the
// budget lasts, and in the held-text file beyond it.
void WorkerRound::HoldText(PlannedArchive& archive) {
  const long long size = (archive.OutTo - archive.OutFrom) + (archive.ErrTo - archive.ErrFrom);
  if (held_in_memory_ + size <= kHeldTextBudget) {
    held_in_memory_ += size;
    return;
  }
  if (held_file_ < 0) held_file_ = HeldTextFileOpen();
  if (held_file_ < 0) {
    // Nowhere else to hold it: it stays in memory.
    held_in_memory_ += size;
    return;
  }
  const long long out = CaptureFileMove(archive.Out, archive.OutFrom, archive.OutTo, held_file_);
  if (out < 0) {
    held_in_memory_ += size;
    return;
  }
  archive.OutTo = out + (archive.OutTo - archive.OutFrom);
  archive.OutFrom = out;
  archive.Out = held_file_;
  const long long err = CaptureFileMove(archive.Err, archive.ErrFrom, archive.ErrTo, held_file_);
  if (err < 0) {
    held_in_memory_ += archive.ErrTo - archive.ErrFrom;
    return;
  }
  archive.ErrTo = err + (archive.ErrTo - archive.ErrFrom);
  archive.ErrFrom = err;
  archive.Err = held_file_;
}

// Shown: the memory its text took is given back.
void WorkerRound::LetTextGo(PlannedArchive& archive) {
  if (archive.Out != held_file_) held_in_memory_ -= archive.OutTo - archive.OutFrom;
  if (archive.Err != held_file_) held_in_memory_ -= archive.ErrTo - archive.ErrFrom;
  CaptureFileForget(archive.Out, archive.OutFrom, archive.OutTo);
  CaptureFileForget(archive.Err, archive.ErrFrom, archive.ErrTo);
}

void WorkerRound::ReceiveOne(int timeout_ms) {
  std::string message;
  bool ended = false;
  int status = 0;
  const int worker = WorkerReceive(timeout_ms, message, ended, status);
  if (worker == 0) return;
  for (std::size_t n = 0; n < slots_.size(); ++n) {
    WorkerSlot& slot = slots_[n];
    if (slot.Id != worker) continue;
    if (ended) {
      WorkerEnded(n, status);
      return;
    }
    const int member = message.size() > 1 ? std::stoi(message.substr(1)) : -1;
    const auto handed = std::find(slot.Handed.begin(), slot.Handed.end(), member);
    if (handed == slot.Handed.end()) return;
    slot.Handed.erase(handed);
    PlannedArchive& archive = batch.Archives[member];
    archive.Outcome = message[0] == kConverted ? kConverted : kFailed;
    const std::size_t sizes = message.find(' ');
    long long out_to = slot.OutAt;
    long long err_to = slot.ErrAt;
    if (sizes != std::string::npos) {
      const std::size_t second = message.find(' ', sizes + 1);
      out_to = std::stoll(message.substr(sizes + 1));
      if (second != std::string::npos) err_to = std::stoll(message.substr(second + 1));
    }
    archive.Out = slot.Out;
    archive.Err = slot.Err;
    archive.OutFrom = slot.OutAt;
    archive.OutTo = out_to;
    archive.ErrFrom = slot.ErrAt;
    archive.ErrTo = err_to;
    slot.OutAt = out_to;
    slot.ErrAt = err_to;
    HoldText(archive);
    if (batch.Archives[member].Outcome == kFailed && !Startup.KeepGoing) {
      first_failure_ = std::min(first_failure_, static_cast<std::size_t>(member));
    }
    Feed(slot);
    if (slot.Handed.empty() && slot.Next >= batch.Shares[slot.Share].Members.size()) slot.Share = -1;
    return;
  }
}

// No more archives: each worker ends once it has done what it holds.
void WorkerRound::FinishAll() {
  draining_ = true;
  for (const WorkerSlot& slot : slots_) WorkerFinish(slot.Id);
  while (!slots_.empty()) ReceiveOne(100);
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
  draining_ = true;
  // A worker waiting for its next archive hears the end of the channel.
  for (const WorkerSlot& slot : slots_) {
    WorkerStop(slot.Id);
    WorkerFinish(slot.Id);
  }
  while (!slots_.empty()) ReceiveOne(100);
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
    ReceiveOne(20);
    LookForStop();
  }
  FinishAll();
  RunReport.ArchiveShown.clear();
}

}  // namespace

void RunArgumentsInWorkers(int workers, const std::string& first_directory, const std::string& first_input) {
  batch = BatchRecord{};
  batch.FirstDirectory = first_directory;
  batch.FirstInput = first_input;
  PlanArguments();
  FormShares();
  // The workers are forks of this process: what the planning freed is
  // given back first, so that no worker starts larger than it must.
  ProcessReleaseFreedMemory();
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
