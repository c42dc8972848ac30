// The main window's refresh: DataSQLSet end to end (the view query, ViewEntries, the model reset, the
// title) for the year and the day view of a data set of 100,000 entries over ten years, and the same
// with the grid painted afterwards. The window is a real TForm1 on the offscreen platform that has
// run its start-up sequence on a fixed day.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_window.h"

namespace tesma {
namespace {

// A program folder with the shipped definitions and one data set holding the benchmark entries, and
// the main window started on it. Made once for all benchmarks: filling 100,000 rows takes seconds.
struct MainWindowBench : bench::WindowBench<bench::NoDialogs> {
  MainWindowBench() : WindowBench(FromLocal(2020, 6, 15, 10, 0), bench::MakeEntries(bench::kEntries)) {}

  // The view through the menu a user would choose, and the window idle again (its announcement said).
  bool ShowView(int kind) {
    if (!form->Ready() || !dialogs.shown.empty()) return false;
    form->HyuojiClick(kind);
    QTest::qWait(100);
    speech.recorder->Clear();
    return form->ViewKind() == kind && dialogs.shown.empty();
  }
};

// Ended by main() while the QApplication is still there.
std::unique_ptr<MainWindowBench> running;

MainWindowBench& Bench() {
  if (!running) running = std::make_unique<MainWindowBench>();
  return *running;
}

void Refresh(benchmark::State& state, int kind, bool paint) {
  MainWindowBench& b = Bench();
  if (!b.ShowView(kind)) {
    std::string why = b.form->Ready() ? "the view did not change" : "the main window did not start";
    for (const auto& text : b.dialogs.shown) why += "; shown: " + text;
    state.SkipWithError(why.c_str());
    return;
  }
  QTableView* grid = b.form->Grid();
  for (auto _ : state) {
    b.form->DataSQLSet();
    if (paint) {
      QPixmap picture = grid->grab();
      benchmark::DoNotOptimize(picture);
    }
  }
  state.counters["rows"] = b.form->ViewCount();
  state.SetLabel(b.form->windowTitle().toStdString());
}

// The day first: start-up shows the fixed day, and the year view then holds its year.
void BM_DataSQLSetDayView(benchmark::State& state) { Refresh(state, kDayView, false); }
BENCHMARK(BM_DataSQLSetDayView)->Unit(benchmark::kMillisecond);

void BM_DataSQLSetDayViewPainted(benchmark::State& state) { Refresh(state, kDayView, true); }
BENCHMARK(BM_DataSQLSetDayViewPainted)->Unit(benchmark::kMillisecond);

void BM_DataSQLSetYearView(benchmark::State& state) { Refresh(state, kYearView, false); }
BENCHMARK(BM_DataSQLSetYearView)->Unit(benchmark::kMillisecond);

void BM_DataSQLSetYearViewPainted(benchmark::State& state) { Refresh(state, kYearView, true); }
BENCHMARK(BM_DataSQLSetYearViewPainted)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesma

int main(int argc, char** argv) {
  return tesma::bench::RunWithWindows(argc, argv, [] { tesma::running.reset(); });
}
