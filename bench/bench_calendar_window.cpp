// The zodiac calendar window from its making to its first announcement being spoken: Calender.txt as
// shipped (in CP932, as the program folder holds it) read, the lists and the grid filled, the window
// shown and the opening words through the 50 ms speech timer. Budget: 100 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench_window.h"
#include "calendars/calender_form.h"
#include "common/sjis.h"

namespace tesma {
namespace {

struct CalendarBench {
  std::filesystem::path folder = bench::MakeFolder();
  Paths paths{folder};
  FixedClock clock{FromLocal(2026, 12, 19, 9, 0)};
  RecordingSpeech speech = MakeRecordingSpeech(true);
  bench::NoDialogs dialogs;
  bench::NoShell shell;
  DataModule store{paths, dialogs, clock};
  AppContext app{paths, clock, *speech.speech, dialogs, shell, store};

  CalendarBench() {
    app.session.today = 20261219;
    std::ifstream in(std::filesystem::path(TESMA_SOURCE_DIR) / "resources" / kAlmanacFile, std::ios::binary);
    std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(paths.ShippedFile(kAlmanacFile), std::ios::binary) << Cp932Encode(utf8);
  }
  ~CalendarBench() { std::filesystem::remove_all(folder); }
};

std::unique_ptr<CalendarBench> running;

bool Spoke(RecordingSpeech& speech) {
  for (const auto& line : speech.recorder->Lines()) {
    if (line.rfind("PRIMARY\t", 0) == 0) return true;
  }
  return false;
}

void BM_CalendarToFirstAnnouncement(benchmark::State& state) {
  if (!running) running = std::make_unique<CalendarBench>();
  CalendarBench& b = *running;
  for (auto _ : state) {
    b.speech.recorder->Take();
    const auto start = std::chrono::steady_clock::now();
    {
      TCalenderF window(b.app, nullptr);
      window.show();
      window.activateWindow();
      if (!QTest::qWaitFor([&] { return Spoke(b.speech); }, 5000)) {
        state.SkipWithError("the calendar said nothing");
        break;
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      state.SetIterationTime(took.count());
    }
  }
  if (!b.dialogs.shown.empty()) state.SkipWithError(b.dialogs.shown.front().c_str());
  state.SetLabel("incl. the 50 ms speech timer");
}
BENCHMARK(BM_CalendarToFirstAnnouncement)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tesma

int main(int argc, char** argv) {
  return tesma::bench::RunWithWindows(argc, argv, [] { tesma::running.reset(); });
}
