/*
 * Runs one conversion inside the calling process, so program-wide records, file slots and the
 * current directory are shared with the caller and are reset around the run. A trapped ending
 * becomes plain data in the result; then slots are closed, the files left are judged and the
 * directory is emptied, in that order. Only the first broken rule is kept as the finding.
 */
#include "convert_in_process.h"

#include <unistd.h>

#include <climits>

#include "archive_names.h"
#include "extract/convert_archive.h"
#include "files/file_slots.h"
#include "program/program.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/frontend_state.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/ending_trap.h"
#include "support/pcx_reader.h"
#include "work_dir.h"

namespace {

// The strict size test means a file named just ".pcx" does not match.
bool EndsWith(const std::string& name, const std::string& ending) {
  return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// The run's files against the rules; the first fault found, or "".
std::string CheckFilesLeft(const std::string& work_dir, const std::string& archive, int& pictures) {
  for (const std::string& name : WorkDirNames(work_dir)) {
    if (name == archive) continue;
    if (!EndsWith(name, ".pcx")) return "the run left the file " + name;
    // Counted before it is read, so a malformed picture is included.
    ++pictures;
    const PcxPicture read = ReadPcxFile(work_dir + "/" + name);
    if (!read.ok) return name + " is not a well-formed picture: " + read.error;
  }
  return "";
}

}  // namespace

InProcessConversion ConvertInProcess(const std::string& work_dir, const std::uint8_t* data, std::size_t size) {
  InProcessConversion run;
  if (size == 0) return run;
  // With 18 names, a first byte of 20 picks index 2, com1.tlb.
  const std::string archive = FuzzArchiveName(data[0]);
  char back[PATH_MAX];
  // chdir comes last, so a failure here leaves the caller's directory unchanged.
  if (getcwd(back, sizeof back) == nullptr || !WriteWorkFile(work_dir, archive, data + 1, size - 1) ||
      chdir(work_dir.c_str()) != 0) {
    run.finding = "the harness cannot prepare " + work_dir;
    return run;
  }

  ResetProgramState();
  ScriptedInstall();
  OpenConsole();
  Startup.TickInterval = 64;
  Frontend.ArchiveName = archive;
  Frontend.AskAboutSets = 0;
  const TrappedRun end = RunTrappingTheEnding(ConvertArchive);
  run.ended = end.ended;
  run.status = end.status;
  SlotsCloseAll();
  // After an ending nothing is deleted here, so a work file it left behind becomes a finding
  // below.
  if (!end.ended) DeleteWorkFiles();  // as after every command-line run

  if (end.ended && end.status != 0 && end.status != 1) {
    run.finding = "the program ended with status " + std::to_string(end.status);
  }
  const std::string files = CheckFilesLeft(work_dir, archive, run.pictures);
  if (run.finding.empty()) run.finding = files;

  EmptyWorkDir(work_dir);
  if (chdir(back) != 0 && run.finding.empty()) run.finding = "the harness cannot return to " + std::string(back);
  ResetProgramState();
  ScriptedReset();
  return run;
}
