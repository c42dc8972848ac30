// A key press to its speech request in a window that follows the window conventions: the press itself
// (focus moved, the announcement requested) must take a small part of the 50 ms speech timer, so that
// keys pressed in a quick row make one burst that speaks once; and the press to the announcement
// reaching the speech backend must stay within the timer plus 5 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_window.h"
#include "common/dialogs.h"
#include "speech/recording_output.h"
#include "speech/test_window.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

// A message box during the benchmark means the window did not get what it expects: it is counted and
// the run fails.
class CountingDialogs final : public Dialogs {
 public:
  void Message(const std::string&, const std::string&) override { ++shown; }
  bool YesNo(const std::string&, const std::string&) override {
    ++shown;
    return false;
  }
  Answer YesNoCancel(const std::string&, const std::string&) override {
    ++shown;
    return Answer::Cancel;
  }
  bool ChooseFolder(std::string&, const std::string&) override {
    ++shown;
    return false;
  }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override {
    ++shown;
    return {};
  }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
  int shown = 0;
};

// The test window shown and active, the focus in its subject field; Tab goes on to the memo, and
// Shift+Tab comes back.
struct KeysBench {
  std::filesystem::path folder = bench::MakeFolder();
  RecordingSpeech speech = MakeRecordingSpeech(true);
  CountingDialogs dialogs;
  SharedWindowState shared;
  std::unique_ptr<TestWindow> window;
  bool forward = true;

  KeysBench() {
    WindowContext context;
    context.speech = speech.speech.get();
    context.dialogs = &dialogs;
    context.shared = &shared;
    context.formIni = folder / "Form.ini";
    context.gridSizeDat = folder / "GridSize.dat";
    window = std::make_unique<TestWindow>(context);
    window->show();
    static_cast<void>(QTest::qWaitForWindowActive(window.get()));
    window->Subject()->setFocus(Qt::TabFocusReason);
    QTest::qWait(2 * WindowConventions::kSpeechDelayMs);
    speech.recorder->Clear();
  }
  ~KeysBench() {
    window.reset();
    std::filesystem::remove_all(folder);
  }
  KeysBench(const KeysBench&) = delete;
  KeysBench& operator=(const KeysBench&) = delete;

  bool Ready() const { return window->isActiveWindow() && dialogs.shown == 0; }
  // Tab from the subject to the memo, or Shift+Tab back.
  void Press() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    forward = !forward;
  }
  bool Spoken() const {
    for (const std::string& line : speech.recorder->Lines()) {
      if (line.rfind("PRIMARY\t", 0) == 0) return true;
    }
    return false;
  }
};

std::unique_ptr<KeysBench> running;

KeysBench& Bench() {
  if (!running) running = std::make_unique<KeysBench>();
  return *running;
}

// The key press alone; the timer is left to run between presses, as between a user's keys.
void BM_TabPress(benchmark::State& state) {
  KeysBench& b = Bench();
  if (!b.Ready()) {
    state.SkipWithError("the test window did not come up");
    return;
  }
  for (auto _ : state) {
    b.Press();
    state.PauseTiming();
    QTest::qWait(2 * WindowConventions::kSpeechDelayMs);
    b.speech.recorder->Clear();
    state.ResumeTiming();
  }
  state.counters["speech_delay_ms"] = WindowConventions::kSpeechDelayMs;
}
BENCHMARK(BM_TabPress)->Unit(benchmark::kMillisecond)->Iterations(50);

// The key press to the focus announcement recorded by the speech backend.
void BM_TabToSpeech(benchmark::State& state) {
  KeysBench& b = Bench();
  if (!b.Ready()) {
    state.SkipWithError("the test window did not come up");
    return;
  }
  for (auto _ : state) {
    b.Press();
    QDeadlineTimer deadline(1000);
    while (!b.Spoken() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.PauseTiming();
    if (!b.Spoken()) state.SkipWithError("the focus was not announced");
    b.speech.recorder->Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TabToSpeech)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tesma

int main(int argc, char** argv) {
  return tesma::bench::RunWithWindows(argc, argv, [] { tesma::running.reset(); });
}
