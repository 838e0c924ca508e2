#pragma once
#include <string>

// Standard output and standard error, written through here so that no
// failed write goes unseen: each write is checked, and the first failure of
// each stream is kept (what could not be written is lost, and the run goes
// on). Once the run's output is done, StatusAfterWrites says so on standard
// error, where that can still be written, and makes the status 1.

// Writes text whole, or notes why it could not be.
void WriteStandardOutput(const std::string& text);
void WriteStandardError(const std::string& text);

// After the last write of the run (C streams flushed too): the status to
// end with. A run that would end with 0 ends with 1 when a write failed;
// the failure is one line on standard error ("nevrath: standard output
// cannot be written: no space left on the disk (error 255)").
int StatusAfterWrites(int status);

// A worker's streams are its own from its start: what failed in the parent
// before is the parent's to report.
void ForgetFailedWrites();
