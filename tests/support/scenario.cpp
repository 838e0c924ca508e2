/*
 * Forks a child that runs the body on the scripted console, then rebuilds its last screen in the
 * parent. A pipe carries the binary report of outcome, cursor, characters and attributes, while a
 * temporary file takes what reaches stdout and stderr. The parent drains the pipe, reaps the child
 * and then reads the file. Variables changed by input or body change only in the child, so a test
 * has to judge by the ScenarioResult.
 */
#include "support/scenario.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program/program.h"
#include "scripted/scripted_console.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/termination.h"
#include "support/temp_dir.h"
#include "terminal/console_backend.h"
#include "terminal/screen_model.h"

std::string ScenarioResult::Row(int row) const {
  // A row outside the grid reads as blanks, whereas Attr answers -1, which no real attribute can
  // be.
  if (row < 0 || row >= static_cast<int>(rows.size())) return std::string(80, ' ');
  return rows[row];
}

std::string ScenarioResult::Text(int row, int col, int length) const {
  std::string line = Row(row);
  if (col >= static_cast<int>(line.size())) return std::string();
  return length < 0 ? line.substr(col) : line.substr(col, length);
}

int ScenarioResult::Attr(int row, int col) const {
  if (row < 0 || row >= static_cast<int>(attrs.size())) return -1;
  if (col < 0 || col >= static_cast<int>(attrs[row].size())) return -1;
  return attrs[row][col];
}

std::string ScenarioResult::Dump() const {
  std::string dump = "status " + std::to_string(status) + (ended ? " (ended)" : "") +
                     (returned ? " (returned)" : "") + (stopped ? " (stopped)" : "") + (crashed ? " (crashed)" : "") + "\n";
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    dump += label + rows[row] + "|\n";
  }
  if (!child_output.empty()) dump += "output:\n" + child_output;
  return dump;
}

void UseScriptedConsoleInProcess() {
  ResetProgramState();
  ScriptedInstall();
  OpenConsole();
}

ScenarioResult RunScenario(const std::string& work_dir, const std::function<void()>& input,
                           const std::function<void()>& body, int time_limit_seconds) {
  ScenarioResult result;
  int report_pipe[2];
  if (pipe(report_pipe) != 0) return result;
  char output_name[] = "/tmp/nevrath-scenario-out-XXXXXX";
  int output_fd = mkstemp(output_name);
  // Text still buffered here would be copied into the child, whose own flush would add it to
  // child_output.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(report_pipe[0]);
    // Both streams share one file offset, so their writes follow each other instead of
    // overwriting.
    dup2(output_fd, STDOUT_FILENO);
    dup2(output_fd, STDERR_FILENO);
    alarm(static_cast<unsigned>(time_limit_seconds));
    if (chdir(work_dir.c_str()) != 0) _exit(98);
    ResetProgramState();
    ScriptedInstall();
    ScriptedSetReportFd(report_pipe[1]);
    if (input) input();
    try {
      body();
    } catch (const RunEnding& ending) {
      // As at the program's entry: the ending, then the process's last
      // steps (the scripted console reports the end and leaves).
      EndProgram(ending);
    }
    // Reached when the body returns normally; the child then leaves with status 0.
    ScriptedWriteReport(false, 0);
    std::fflush(nullptr);
    _exit(0);
  }
  // The parent's copy of the write end must go, or the loop below would never see the end of the
  // pipe.
  close(report_pipe[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    // Read to the end before waitpid: a child blocked on a full pipe would otherwise never exit.
    ssize_t got = read(report_pipe[0], buffer, sizeof buffer);
    if (got <= 0) break;
    report.append(buffer, static_cast<std::size_t>(got));
  }
  close(report_pipe[0]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  result.child_output = ReadWholeFile(output_name);
  close(output_fd);
  unlink(output_name);

  if (WIFSIGNALED(wait_status)) result.crashed = true;
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  constexpr std::size_t kHeader = 5 * sizeof(int);
  constexpr std::size_t kCells = kScreenRows * kScreenColumns;
  // The report is five ints, then all characters, then all attributes. With 4-byte ints and 80 x
  // 25 cells, row 2, column 5 has its character at 20 + 165 = 185 and its attribute at 2185.
  if (report.size() >= kHeader + 2 * kCells) {
    int header[5];
    std::memcpy(header, report.data(), kHeader);
    result.ended = header[1] == 1;
    result.returned = header[1] == 2;
    result.stopped = header[1] == 3;
    result.cursor_row = header[3];
    result.cursor_col = header[4];
    for (int row = 0; row < kScreenRows; ++row) {
      result.rows.push_back(report.substr(kHeader + row * kScreenColumns, kScreenColumns));
      std::vector<int> line;
      for (int col = 0; col < kScreenColumns; ++col) {
        // Through unsigned char, an attribute of 0x80 or more stays positive: 0x9F is 159, not
        // -97.
        line.push_back(static_cast<unsigned char>(report[kHeader + kCells + row * kScreenColumns + col]));
      }
      result.attrs.push_back(line);
    }
  } else {
    // A child that died before reporting leaves a blank grid of full size and all three outcome
    // flags false, so row lookups still work.
    result.rows.assign(kScreenRows, std::string(kScreenColumns, ' '));
    result.attrs.assign(kScreenRows, std::vector<int>(kScreenColumns, 0));
  }
  return result;
}

ScenarioResult RunWholeProgram(const std::string& work_dir, const std::vector<std::string>& args,
                               const std::function<void()>& input, int time_limit_seconds) {
  return RunScenario(
      work_dir, input,
      [&args]() {
        std::vector<std::string> copies = args;
        std::vector<char*> argv;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // A run that ends before its console opens (help, a usage error)
        // ends the child with its status, as the process would end.
        const int status = ProgramEntry(static_cast<int>(copies.size()), argv.data());
        // _exit flushes nothing itself, so help or error text would be lost without this. It also
        // skips the report in RunScenario: if none was written earlier, returned stays false and
        // only status and child_output tell what happened.
        std::fflush(nullptr);
        _exit(status);
      },
      time_limit_seconds);
}
