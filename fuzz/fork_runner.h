#pragma once
#include <functional>
#include <string>
#include <vector>

// Runs one fuzz input's work in a forked child. The program's ending never
// returns (it exits the process), so each input gets a child of its own; the
// child's coverage counters are handed back to the fuzzer's process, which
// thus sees the paths the input took. The child uses the plain console with
// /dev/null for input and output, exactly as `nevrath archive </dev/null`
// does: waiting reads get Esc, work polls get nothing.
//
// Anything but an ordinary end is a finding and stops the fuzzer (abort):
// a signal or sanitizer report in the child, an ending with a status other
// than 0 or 1, a leak, a child that runs past the time limit, or a failed
// check of the body (FuzzCheckFailed).

// How the child ended when the run was ordinary.
struct ChildEnd {
  bool ended = false;  // through the program's ending (else the body returned)
  int status = 0;      // the ending's exit status: 0, or 1 after the error report
};

// Runs body in a child whose working directory is work_dir and waits for it.
// Returns only for an ordinary end; everything else aborts the fuzzer.
ChildEnd RunInChild(const std::string& work_dir, const std::function<void()>& body);

// A check inside the child failed: reports it and makes the run a finding.
[[noreturn]] void FuzzCheckFailed(const std::string& what);
// While a reason is set, an ending of the program in the child is a failed
// check (the harness expected the routine it called to return).
void ForbidEndingInChild(const std::string& reason);
void AllowEndingInChild();

// A check in the fuzzer's process failed: reports it and aborts, so the
// fuzzer keeps the input.
[[noreturn]] void FuzzFinding(const std::string& what);

// A fresh private directory for the fuzzer's work, made once per process.
const std::string& FuzzWorkDir();
// Deletes every file in the work directory (not the directory itself).
void EmptyWorkDir();
// Writes bytes to a file of the work directory.
void WriteWorkFile(const std::string& name, const unsigned char* data, std::size_t size);
// Names in the work directory that end in ending (".pcx").
std::vector<std::string> WorkFilesEndingIn(const std::string& ending);
// The names in the work directory beginning with prefix.
std::vector<std::string> WorkFilesStartingWith(const std::string& prefix);
