// The plain backend on real pipes: standard input and output of the test
// process are replaced by pipes while a case runs, and every result is
// checked only after they are put back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "terminal/console_backend.h"
#include "terminal/screen_model.h"

namespace {

class PipedStdio {
 public:
  PipedStdio() {
    std::fflush(stdout);
    saved_in_ = dup(STDIN_FILENO);
    saved_out_ = dup(STDOUT_FILENO);
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    dup2(in[0], STDIN_FILENO);
    close(in[0]);
    input_ = in[1];
    dup2(out[1], STDOUT_FILENO);
    close(out[1]);
    output_ = out[0];
    fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~PipedStdio() { Restore(); }

  void Type(const std::string& bytes) {
    if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  }
  void EndInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // What the backend has written so far.
  std::string Written() {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(output_, buffer, sizeof buffer)) > 0) written_.append(buffer, static_cast<std::size_t>(got));
    return written_;
  }
  void Restore() {
    if (saved_in_ < 0) return;
    Written();
    dup2(saved_in_, STDIN_FILENO);
    dup2(saved_out_, STDOUT_FILENO);
    close(saved_in_);
    close(saved_out_);
    saved_in_ = saved_out_ = -1;
    EndInput();
    close(output_);
  }

 private:
  int saved_in_ = -1;
  int saved_out_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string written_;
};

class PlainBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenReset();
    backend_.reset(MakePlainBackend());
  }
  // Draws text as the console does: cell by cell, each change reported.
  void Print(int row, int col, const std::string& text) {
    for (char c : text) {
      Screen.cells[row][col] = ScreenCell{static_cast<std::uint8_t>(c), 7};
      backend_->CellChanged(row, col);
      ++col;
    }
  }
  // Finishes the run and hands back the whole stream.
  std::string Finish() {
    backend_->Close("", 0);
    std::string text = stdio_.Written();
    stdio_.Restore();
    return text;
  }
  // A work poll runs once per unit of work and looks at the input only now
  // and then, so it is asked many times, as work would.
  KeyEvent PollDuringWork() {
    for (int i = 0; i < 4096; ++i) {
      KeyEvent key = backend_->PollKey(PollKind::Work);
      if (!key.Empty()) return key;
      if (i % 256 == 255) usleep(1500);
    }
    return KeyEvent{};
  }
  std::vector<KeyEvent> WaitingKeys(int count) {
    std::vector<KeyEvent> keys;
    for (int tries = 0; tries < 1000 && static_cast<int>(keys.size()) < count; ++tries) {
      KeyEvent key = backend_->PollKey(PollKind::Waiting);
      if (key.Empty()) {
        backend_->Idle();
        continue;
      }
      keys.push_back(key);
    }
    return keys;
  }

  PipedStdio stdio_;
  std::unique_ptr<ConsoleBackend> backend_;
};

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

std::string Describe(const std::vector<KeyEvent>& keys) {
  std::string text;
  for (const KeyEvent& key : keys) text += std::to_string(key.Code()) + (key.extended ? "x " : " ");
  return text;
}

TEST_F(PlainBackendTest, CursorMovesBecomeLinesAndBlanks) {
  Print(1, 21, "Title");
  Print(2, 32, "By");
  Print(5, 2, "Current");
  Print(5, 40, "x");   // later on the same row: padded with blanks
  Print(3, 0, "up");   // an earlier row: a fresh line
  Print(3, 0, "A");    // back on the same row: a fresh line
  Print(7, 0, "   ");  // blanks alone leave an empty line
  backend_->Cleared();
  backend_->Cleared();  // nothing printed between: no second empty line
  Print(0, 0, "after");
  EXPECT_EQ(Finish(), "\n" + Blanks(21) + "Title\n" + Blanks(32) + "By\n\n\n  Current" + Blanks(31) +
                          "x\nup\nA\n\n\n\n\nafter\n");
}

TEST_F(PlainBackendTest, GlyphsWrapAndScrolling) {
  Print(0, 0, "ab   ");  // trailing blanks are dropped
  Print(1, 0, "\xDB\x01\xCD");
  Print(2, 0, std::string(80, '-'));
  Print(3, 0, "next");  // one line break after a full row
  Print(24, 0, "one");
  backend_->Scrolled();
  Print(24, 0, "two");  // the line above scrolled up: just the next line
  backend_->Scrolled();
  backend_->Scrolled();
  Print(23, 0, "three");
  EXPECT_EQ(Finish(), "ab\n\xE2\x96\x88\xE2\x98\xBA\xE2\x95\x90\n" + std::string(80, '-') + "\nnext" +
                          std::string(21, '\n') + "one\ntwo\nthree\n");
}

TEST_F(PlainBackendTest, OutputIsFlushedBeforeEveryRead) {
  Print(13, 2, "Number: ");
  stdio_.Type("5");
  const std::vector<KeyEvent> keys = WaitingKeys(1);
  const std::string before_echo = stdio_.Written();
  Print(13, 10, "5");
  const std::string whole = Finish();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].Code(), '5');
  EXPECT_EQ(before_echo, std::string(13, '\n') + "  Number:");
  EXPECT_EQ(whole, std::string(13, '\n') + "  Number: 5\n");
}

TEST_F(PlainBackendTest, KeysFromTheStream) {
  stdio_.Type("1\r\n2\n\r3\x7f\t\x1b[A\x1b[5~\x1bOF\xC3\xA9\xFF\x1bz");
  stdio_.EndInput();
  const std::vector<KeyEvent> keys = WaitingKeys(17);
  Finish();
  // CR LF is one Enter, LF CR two; DEL is Backspace; cursor keys are
  // extended; a UTF-8 character reads as its glyph, a broken byte as "?";
  // the end of input reads as Esc, again and again.
  EXPECT_EQ(Describe(keys), "49 13 50 13 13 51 8 9 72x 73x 79x 130 63 27 122 27 27 ");
}

TEST_F(PlainBackendTest, WorkTakesOnlyAnEscAndLeavesTheRestWaiting) {
  stdio_.Type("ab");
  const KeyEvent during_work = PollDuringWork();
  const std::vector<KeyEvent> answers = WaitingKeys(2);
  stdio_.Type("\x1b[B");  // a cursor key is not an Esc
  const KeyEvent cursor_during_work = PollDuringWork();
  const std::vector<KeyEvent> cursor = WaitingKeys(1);
  stdio_.Type("\x1b" "c");
  const KeyEvent esc_during_work = PollDuringWork();
  stdio_.EndInput();
  const std::vector<KeyEvent> rest = WaitingKeys(2);
  const KeyEvent work_at_end = PollDuringWork();
  Finish();
  EXPECT_TRUE(during_work.Empty());
  EXPECT_EQ(Describe(answers), "97 98 ");
  EXPECT_TRUE(cursor_during_work.Empty());
  EXPECT_EQ(Describe(cursor), "80x ");
  EXPECT_EQ(esc_during_work.Code(), 27);
  EXPECT_EQ(Describe(rest), "99 27 ");  // then the end of input: Esc for a waiting read
  EXPECT_TRUE(work_at_end.Empty()) << "a batch run must not be aborted by the end of input";
}

TEST_F(PlainBackendTest, CharacterSplitAcrossWritesWaitsForItsRest) {
  stdio_.Type("\xC3");
  const KeyEvent half = backend_->PollKey(PollKind::Waiting);
  stdio_.Type("\xA9");
  const std::vector<KeyEvent> keys = WaitingKeys(1);
  const PointerState pointer = backend_->PointerRead();
  Finish();
  EXPECT_TRUE(half.Empty());
  EXPECT_EQ(Describe(keys), "130 ");
  EXPECT_EQ(pointer.buttons, 0);
}

}  // namespace
