// The whole program in a pipe: what a script sees on standard output, and
// how the process ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <string>

#include "support/temp_dir.h"
#include "support/work_dir.h"

namespace {

class PipedProgram {
 public:
  explicit PipedProgram(const std::string& work_dir) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      if (chdir(work_dir.c_str()) != 0) _exit(126);
      execl(NEVRATH_BINARY, "nevrath", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~PipedProgram() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    EndInput();
    close(output_);
  }

  void Type(const std::string& bytes) {
    if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  }
  void EndInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  void Signal(int signal_number) { kill(pid_, signal_number); }

  // Reads the output until it holds text (or, with an empty text, until the
  // program closes it), for at most ten seconds.
  bool WaitForOutput(const std::string& text) {
    const std::time_t deadline = std::time(nullptr) + 10;
    while (std::time(nullptr) < deadline) {
      if (!text.empty() && output.find(text) != std::string::npos) return true;
      pollfd ready{output_, POLLIN, 0};
      poll(&ready, 1, 50);
      char buffer[4096];
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
      if (got == 0) return text.empty() || output.find(text) != std::string::npos;
    }
    return false;
  }

  // The exit status, or -1 when the program did not end by itself in time.
  int Finish() {
    WaitForOutput("");
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(50000);
    }
    return -1;
  }

  std::string output;

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int input_ = -1;
  int output_ = -1;
};

std::string DosForm(const std::string& host_path) {
  std::string dos = "C:";
  for (char c : host_path) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    dos += c;
  }
  return dos;
}

std::string MainMenuText(const std::string& input_directory) {
  return "\n" + std::string(21, ' ') + "NEVRATH Conversion Program, V1.20\n" + std::string(32, ' ') +
         "By: Ostrevik\n\n\n  Current Input directory is " + input_directory +
         "\n\n  Select a number, 1 to 3\n\n  1)  Convert TLB files to PCX images..\n"
         "  2)  Change Input directory..\n  3)  Quit..\n\n  Number:\n";
}

TEST(PlainProgram, MenuAsTextThenQuitOrEndOfInput) {
  // No input at all reads as Esc; "x" changes nothing before "3" quits.
  for (const std::string input : {"", "x3", "\x1b"}) {
    TempDir dir;
    PipedProgram program(dir.path());
    program.Type(input);
    program.EndInput();
    const int status = program.Finish();
    EXPECT_EQ(status, 0) << "input " << input;
    // The closing clear is one empty line; nothing follows a normal end.
    EXPECT_EQ(program.output, MainMenuText(DosForm(dir.path())) + "\n") << "input " << input;
  }
}

TEST(PlainProgram, SignalsEndThroughTheEndingWithTheShellsStatus) {
  const struct {
    int signal_number;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  // Started under nohup, the tests (and so the program) inherit SIGHUP
  // ignored, which the program keeps, as nohup asks; these cases want the
  // default.
  std::signal(SIGHUP, SIG_DFL);
  for (const auto& c : cases) {
    TempDir dir;
    PipedProgram program(dir.path());
    ASSERT_TRUE(program.WaitForOutput("Number:")) << program.output;
    program.Signal(c.signal_number);
    EXPECT_EQ(program.Finish(), c.status) << "signal " << c.signal_number;
    const std::string ending = "\n\n" + std::string(11, '\n') + std::string(23, ' ') +
                               "Program terminated prematurely..\n";
    ASSERT_GE(program.output.size(), ending.size());
    EXPECT_EQ(program.output.substr(program.output.size() - ending.size()), ending) << program.output;
    EXPECT_TRUE(LeftBehindIn(dir).empty());
  }
}

}  // namespace
