#pragma once
#include <cstddef>
#include <string>

// Worker processes: forked copies of the program that each take a share of
// a batch. No program is started and no shell is run; a worker is the
// program itself, with what it prints caught in capture files so that the
// parent can show each share whole and in its place.
//
// Every routine that can fail sets ErrorCode.

// Processors online, at least 1.
int WorkersCoreCount();

// An unnamed file for what a worker prints: it has no name in any directory
// and is gone with its last descriptor, so nothing of it outlives the run,
// however the run ends. -1 when none can be made.
int CaptureFileOpen();
void CaptureFileClose(int fd);
// Hands the whole content of a capture file to take, in pieces.
void CaptureFileRead(int fd, void (*take)(const char* bytes, std::size_t size, void* context), void* context);
void CaptureFileAppend(int fd, const std::string& bytes);

// Starts a worker running body(argument); its result is the worker's exit
// status. The worker reads no input (standard input is /dev/null), its
// console is a plain text stream, it ends when the parent dies, and it
// takes Ctrl-C, SIGTERM and SIGHUP as the program does. Returns the
// worker's id, or -1.
int WorkerStart(int (*body)(int argument), int argument);
// In a worker: standard output and standard error go into the given capture
// files from here on (the console's text so far is sent first).
void WorkerCaptureInto(int out_fd, int err_fd);
// Waits at most timeout_ms for a worker to end; its id and its status (the
// exit status, or 128 + the signal that killed it), or 0 when none ended
// (or a signal came).
int WorkerWait(int timeout_ms, int& status);
// Asks a worker to end through its ordinary ending (SIGTERM).
void WorkerStop(int worker);
