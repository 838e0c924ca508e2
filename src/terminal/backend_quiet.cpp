// The quiet backend: the screen model is kept but never shown, and no key
// is ever waiting, so work that runs through the console (a conversion made
// only to see its pictures) prints nothing. An unfinished run's last words
// still reach standard error.
#include "terminal/console_backend.h"
#include "terminal/key_event.h"
#include "terminal/standard_streams.h"

namespace {

class QuietBackend final : public ConsoleBackend {
 public:
  BackendKind Kind() const override { return BackendKind::Quiet; }
  void CellChanged(int, int) override {}
  void Scrolled() override {}
  void Cleared() override {}
  // A waiting read gets Esc, so nothing ever waits for a key that cannot come.
  KeyEvent PollKey(PollKind kind) override {
    return kind == PollKind::Waiting ? MakeKey(kKeyEsc) : KeyEvent{};
  }
  void Idle() override {}
  void WorkPulse() override {}
  void PointerReset() override {}
  void PointerShow(bool) override {}
  PointerState PointerRead() override { return PointerState{}; }
  void Close(const std::string& last_words, int) override {
    if (last_words.empty()) return;
    WriteStandardError(last_words + "\n");
  }
};

}  // namespace

ConsoleBackend* MakeQuietBackend() { return new QuietBackend(); }
