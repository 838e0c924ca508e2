#pragma once
#include <string>

// Runs a program by its DOS path with a command tail, waits for it, and
// returns its exit code, or -1 when it cannot be started. No command
// interpreter is ever started: "C:\COMMAND.COM" is simply a program that
// does not exist here.
int RunProgram(const std::string& dos_program, const std::string& command_tail);
