#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Worker processes: forked copies of the program that each take a share of
// a batch. No program is started and no shell is run; a worker is the
// program itself, with what it prints caught in capture files so that the
// parent can show each share whole and in its place.
//
// Every routine that can fail sets ErrorCode.

// Processors online, at least 1.
int WorkersCoreCount();

// A file for what a worker prints, held in memory (no disk, so a full disk
// of pictures cannot take it; a file without a name under $TMPDIR where the
// system has no memory files). It has no name in any directory and is gone
// with its last descriptor, so nothing of it outlives the run, however the
// run ends. -1 when none can be made.
int CaptureFileOpen();
void CaptureFileClose(int fd);
// Hands the bytes from..to of a capture file to take, in pieces.
void CaptureFileRead(int fd, long long from, long long to,
                     void (*take)(const char* bytes, std::size_t size, void* context), void* context);
// How many bytes a capture file holds.
long long CaptureFileSize(int fd);
// The bytes from..to of a capture file are done with (shown, or moved): the
// memory they took is given back; the file keeps its size.
void CaptureFileForget(int fd, long long from, long long to);
// A file without a name under $TMPDIR, for text held past the memory
// budget; -1 (ErrorCode set) when none can be made.
int HeldTextFileOpen();
// Appends the bytes from..to of a capture file to a held-text file and
// forgets them in the capture; returns where they begin there, or -1
// (ErrorCode set, nothing forgotten) when they cannot be written.
long long CaptureFileMove(int fd, long long from, long long to, int held_fd);

// Starts a worker running body(argument); its result is the worker's exit
// status. The body must end its run itself: it throws nothing. The worker reads no input (standard input is /dev/null), its
// console is a plain text stream, it ends when the parent dies, and it
// takes Ctrl-C, SIGTERM and SIGHUP as the program does. Parent and worker
// talk through a channel of messages, each a few bytes and some descriptors.
// Returns the worker's id, or -1.
int WorkerStart(int (*body)(int argument), int argument);
// Parent: sends a message to a worker (false when it has gone).
bool WorkerSend(int worker, const std::string& bytes, const int* fds, int fd_count);
// Parent: no more messages for the worker; it ends once it has done its work.
void WorkerFinish(int worker);
// Parent: waits at most timeout_ms for a message from any worker. Returns
// the worker's id with the message, the worker's id with ended set (its
// channel closed; status as its exit status, or 128 + the signal that killed
// it), or 0 when nothing came (or a signal did).
int WorkerReceive(int timeout_ms, std::string& bytes, bool& ended, int& status);
// Asks a worker to end through its ordinary ending (SIGTERM).
void WorkerStop(int worker);

// Worker: the next message from the parent with its descriptors; false when
// the parent has no more.
bool WorkerTake(std::string& bytes, std::vector<int>& fds);
// Worker: a message to the parent.
void WorkerTell(const std::string& bytes);
// Worker: standard output and standard error go into the given capture
// files from here on (the console's text so far is sent first).
void WorkerCaptureInto(int out_fd, int err_fd);
// Worker: the sizes of its standard output and standard error files, once
// everything printed so far is in them.
void WorkerCapturedSoFar(long long& out_size, long long& err_size);
