#pragma once
#include <string>

// Opens descriptors 0, 1 and 2 on /dev/null where they are closed, so that
// no file the program opens takes their place (console text would land in
// it). Called before anything else.
void ProcessOpenStandardDescriptors();

// Ctrl-C, SIGTERM and SIGHUP only set a flag; the program ends through its
// ordinary ending path when it next looks for input or counts progress.
// A write past the file-size limit fails like any other (SIGXFSZ ignored),
// and a vanished pipe reader kills nothing (SIGPIPE ignored).
void ProcessInstallSignalHandlers();
// The number of the first signal received, or 0.
int ProcessPendingSignal();
void ProcessClearPendingSignal();

// Gives the memory the process has freed back to the system.
void ProcessReleaseFreedMemory();

// The process's last steps before it ends with status: closes every file
// slot, restores the terminal (showing last_words on the restored terminal
// where needed) and writes the lines for standard error that waited for it.
// Returns the status to end with: 1 in place of 0 when a write to standard
// output or standard error failed (said on standard error where it can be).
int ProcessFinish(int status, const std::string& last_words);
