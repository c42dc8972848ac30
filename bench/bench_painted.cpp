// What the user waits for on screen: the main window at a desktop size (1280 x 800) on a data set of
// --size=10k, 100k or 1M entries (100k when not given), each step followed by the grid, its header
// and every visible row, painted into an image as the window system's back buffer would be. The
// entries lie in random date order over the ten years 2015-2024, as in bench_scale.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_window.h"

namespace tesma {
namespace {

int gEntries = 100000;
// The entries lie on the days 2015-01-01 .. 2024-12-31; the clock's today is 2020-06-15.
constexpr std::int32_t kLastDay = 20241231;

// Filled by one statement, so that a million entries take seconds, not minutes.
void InsertSpreadEntries(TableCursor& cursor) {
  cursor.GetConnection().Execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
      "INSERT INTO YoteiTable (timeline, time1, koumoku1, koumoku2, koumoku3, select1, Memo, DelChk) "
      "SELECT CAST(strftime('%Y%m%d', '2025-01-01', '-' || (1 + (i * 2654435761) % 3650) || ' days') AS INTEGER),"
      " CASE WHEN i % 4 = 0 THEN NULL ELSE ((i * 40503) % 24) * 100 + (i * 7919) % 60 END,"
      " '打ち合わせ' || (i % 7), '駅前クリニック', '資料を準備して、関係者に連絡すること。第' || (i % 97) || '回',"
      " i % 4, CASE WHEN i % 3 = 0 THEN 'メモ：前回の議事録を確認。' || char(13, 10) || '二行目の覚え書き。' END,"
      " 0 FROM n",
      {gEntries});
}

struct PaintedBench : bench::WindowBench<bench::NoDialogs> {
  PaintedBench() : WindowBench(FromLocal(2020, 6, 15, 10, 0), InsertSpreadEntries) {}

  QTableView* Grid() const { return form->Grid(); }

  // The view through the menu a user would choose, the window idle again and the grid painted once.
  bool ShowView(int kind) {
    if (!form->Ready() || !dialogs.shown.empty()) return false;
    if (form->ViewKind() != kind) form->HyuojiClick(kind);
    QTest::qWait(100);
    speech.recorder->Clear();
    Paint();
    return form->ViewKind() == kind && dialogs.shown.empty();
  }

  // The grid with its header and rows into the image, reused as a window's back buffer is.
  void Paint() {
    QTableView* grid = Grid();
    const qreal ratio = grid->devicePixelRatioF();
    if (image.size() != grid->size() * ratio) {
      image = QImage(grid->size() * ratio, QImage::Format_RGB32);
      image.setDevicePixelRatio(ratio);
    }
    grid->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }

  QImage image;
};

// Ended by main() while the QApplication is still there.
std::unique_ptr<PaintedBench> running;

PaintedBench& Bench() {
  if (!running) running = std::make_unique<PaintedBench>();
  return *running;
}

bool Prepared(benchmark::State& state, int kind) {
  PaintedBench& b = Bench();
  if (b.ShowView(kind)) return true;
  std::string why = b.form->Ready() ? "the view did not change" : "the main window did not start";
  for (const auto& text : b.dialogs.shown) why += "; shown: " + text;
  state.SkipWithError(why.c_str());
  return false;
}

void Report(benchmark::State& state) {
  PaintedBench& b = Bench();
  state.counters["rows"] = b.form->ViewCount();
  const int last = b.Grid()->rowAt(b.Grid()->viewport()->height() - 1);
  state.counters["visibleRows"] = last < 0 ? b.Grid()->model()->rowCount() : last + 1;
  state.SetLabel(b.form->windowTitle().toStdString());
}

// PageDown in the day view and the new day painted: the query, the rows, the title, the speech
// request and the paint. Every step is a day not shown before, as when the user pages through a month.
void BM_DayStepPainted(benchmark::State& state) {
  if (!Prepared(state, kDayView)) return;
  PaintedBench& b = Bench();
  for (auto _ : state) {
    // Many repetitions at the small sizes page past the last entry; empty days would be timed then.
    if (b.form->Range().first >= kLastDay) {
      state.PauseTiming();
      b.form->HizukeJunpCon(TForm1::kJumpToToday);
      state.ResumeTiming();
    }
    QTest::keyClick(b.Grid(), Qt::Key_PageDown);
    b.Paint();
  }
  Report(state);
}
BENCHMARK(BM_DayStepPainted)->Unit(benchmark::kMillisecond);

// The same day painted again with nothing changed: what a window uncovered or a focus change costs.
void BM_DayViewRepainted(benchmark::State& state) {
  if (!Prepared(state, kDayView)) return;
  PaintedBench& b = Bench();
  for (auto _ : state) b.Paint();
  Report(state);
}
BENCHMARK(BM_DayViewRepainted)->Unit(benchmark::kMillisecond);

// The year view read again (as after an edit) and painted.
void BM_YearRefreshPainted(benchmark::State& state) {
  if (!Prepared(state, kYearView)) return;
  PaintedBench& b = Bench();
  // The year of the first day shown, whatever day the day steps left the view on.
  b.form->HizukeJunpCon(TForm1::kJumpToToday);
  for (auto _ : state) {
    b.form->DataSQLSet();
    b.Paint();
  }
  Report(state);
}
BENCHMARK(BM_YearRefreshPainted)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesma

int main(int argc, char** argv) {
  std::vector<char*> rest;
  if (!tesma::bench::TakeSizeOption(argc, argv, tesma::gEntries, rest)) return 2;
  benchmark::AddCustomContext("entries", std::to_string(tesma::gEntries));
  rest.push_back(nullptr);
  return tesma::bench::RunWithWindows(static_cast<int>(rest.size()) - 1, rest.data(), [] { tesma::running.reset(); });
}
