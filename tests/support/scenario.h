#pragma once
#include <functional>
#include <string>
#include <vector>

// Runs a piece of the program in a child process with the scripted console,
// in a given working directory, and hands back the final 80 x 25 grid, the
// cursor and how the child ended. The ending that unwinds out of the body
// ends the child as it ends the program, so every scenario that may end the
// program runs this way.
struct ScenarioResult {
  bool ended = false;        // the program ended through its ending path
  bool returned = false;     // the body returned normally
  bool stopped = false;      // stopped at a wait by ScriptedStop()
  int status = -1;           // exit status (0 when the body returned)
  bool crashed = false;      // the child died by a signal or was killed by the time limit
  std::vector<std::string> rows;  // 25 rows of 80 code page 437 bytes
  std::vector<std::vector<int>> attrs;
  int cursor_row = 0;
  int cursor_col = 0;
  std::string child_output;  // what the child wrote to stdout/stderr

  std::string Row(int row) const;
  // The text of a row from a column, of a given length (default: to the end).
  std::string Text(int row, int col, int length = -1) const;
  int Attr(int row, int col) const;
  std::string Dump() const;  // the grid as text, for failure messages
};

// input: queues scripted input (ScriptedKey, ScriptedText, ...) inside the child.
// body: what the child runs after the scripted console is installed.
ScenarioResult RunScenario(const std::string& work_dir, const std::function<void()>& input,
                           const std::function<void()>& body, int time_limit_seconds = 60);

// The whole program: ProgramEntry with these arguments.
ScenarioResult RunWholeProgram(const std::string& work_dir, const std::vector<std::string>& args,
                               const std::function<void()>& input, int time_limit_seconds = 60);

// In-process set-up for tests that call routines directly and never reach
// the ending: program-wide records reset, scripted console open.
void UseScriptedConsoleInProcess();
