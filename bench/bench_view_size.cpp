// The main window's views at the sizes a data set grows to: run with --size=10k, 100k or 1M (100k when
// not given). A real TForm1 on the offscreen platform, started on 15 June 2020, over a data set whose
// entries lie in random date order over the ten years 2015-2024 (one in fifty in the trash), as in
// scripts/startup_time. Each refresh is timed without painting (the model's share) and, for the month
// view, to the screen done (the grid grabbed); bench_painted paints the year. The memory benchmark
// reports the peak resident size after one year refresh and after 100 page steps more, and the engine's
// share of it (its page caches above all).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_window.h"

namespace tesma {
namespace {

int gEntries = 100000;

// The data set is written by SQL before the window starts, so that a million rows take seconds.
struct SizedWindow {
  std::filesystem::path folder = bench::MakeFolder();
  Paths paths{folder};
  FixedClock clock{FromLocal(2020, 6, 15, 10, 0)};
  RecordingSpeech speech = MakeRecordingSpeech(true);
  bench::NoDialogs dialogs;
  bench::NoShell shell;
  DataModule store{paths, dialogs, clock};
  AppContext app{paths, clock, *speech.speech, dialogs, shell, store};
  std::unique_ptr<TForm1> form;

  SizedWindow() {
    WriteTextLines(paths.File("kihon.dat"),
                   SplitLines(ReadFileBytes(std::filesystem::path(TESMA_SOURCE_DIR) / "resources" / "kihon.dat")));
    std::filesystem::create_directories(paths.DataFolder(bench::kDataName));
    store.SetCurrentDataName(bench::kDataName);
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
    store.M1db().Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO YoteiTable (timeline, time1, koumoku1, koumoku2, koumoku3, select1, Memo, DelChk) "
        "SELECT CAST(strftime('%Y%m%d', '2025-01-01', '-' || (1 + (i * 2654435761) % 3650) || ' days') AS INTEGER),"
        " CASE WHEN i % 4 = 0 THEN NULL ELSE ((i * 40503) % 24) * 100 + (i * 7919) % 60 END,"
        " '打ち合わせ' || (i % 7), '駅前クリニック', '資料を準備して、関係者に連絡すること。第' || (i % 97) || '回',"
        " i % 4, CASE WHEN i % 3 = 0 THEN 'メモ：前回の議事録を確認。' || char(13, 10) || '二行目の覚え書き。' END,"
        " i % 50 = 0 FROM n",
        {gEntries});
    store.M1db().Disconnect();
    store.SetCurrentDataName({});
    WriteSetting(VerIniOf(paths.DataFolder(bench::kDataName)), ver::kVersion, "1062");
    WriteSetting(paths.HasetIni(), haset::kCurrentDataName, bench::kDataName);
    form = std::make_unique<TForm1>(app);
    form->resize(1280, 800);
    form->show();
    static_cast<void>(QTest::qWaitFor([&] { return form->Ready() || !form->isVisible(); }, 20000));
  }
  ~SizedWindow() {
    form.reset();
    store.M1db().Disconnect();
    store.M2db().Disconnect();
    std::filesystem::remove_all(folder);
  }
  SizedWindow(const SizedWindow&) = delete;
  SizedWindow& operator=(const SizedWindow&) = delete;

  bool ShowView(int kind) {
    if (!form->Ready() || !dialogs.shown.empty()) return false;
    form->HyuojiClick(kind);
    QTest::qWait(100);
    speech.recorder->Clear();
    return form->ViewKind() == kind && dialogs.shown.empty();
  }

  // One refresh to the screen done; painted apart, so that the model's share shows on its own.
  void Refresh(bool paint = true) {
    form->DataSQLSet();
    if (!paint) return;
    QPixmap picture = form->Grid()->grab();
    benchmark::DoNotOptimize(picture);
  }

  // The same refresh painted as on screen, into the window's own backing store, for the memory
  // figures: a picture grabbed for each paint is the benchmark's own memory, a new pixmap of the grid's
  // size each time that the program never makes, and which the allocator keeps in its heap once freed.
  void RefreshOnScreen() {
    form->DataSQLSet();
    form->Grid()->repaint();
  }
};

std::unique_ptr<SizedWindow> running;

SizedWindow& Window() {
  if (!running) running = std::make_unique<SizedWindow>();
  return *running;
}

bool Prepare(benchmark::State& state, int kind) {
  SizedWindow& w = Window();
  if (w.ShowView(kind)) return true;
  std::string why = w.form->Ready() ? "the view did not change" : "the main window did not start";
  for (const auto& text : w.dialogs.shown) why += "; shown: " + text;
  state.SkipWithError(why.c_str());
  return false;
}

void ViewRefresh(benchmark::State& state, int kind, bool paint) {
  if (!Prepare(state, kind)) return;
  for (auto _ : state) Window().Refresh(paint);
  state.counters["rows"] = Window().form->ViewCount();
}

// The memory benchmark first: the peak it reports is the process's, so nothing may run before it
// that the year view would not.
// VmHWM or VmRSS of /proc/self/status in megabytes.
double StatusMegabytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(status, line)) {
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::stod(line.substr(n + 1)) / 1024.0;
  }
  return 0;
}

double EngineMegabytes() { return static_cast<double>(sqlite3_memory_used()) / (1024.0 * 1024.0); }

void BM_MemoryOver100YearRefreshes(benchmark::State& state) {
  if (!Prepare(state, kYearView)) return;
  SizedWindow& w = Window();
  double afterOne = 0, afterAll = 0, rssOne = 0, rssAll = 0, engineOne = 0, engineAll = 0;
  // The peak so far is the making of the data set; from here on it is the views'.
  std::ofstream("/proc/self/clear_refs") << "5";
  for (auto _ : state) {
    w.RefreshOnScreen();
    afterOne = StatusMegabytes("VmHWM");
    rssOne = StatusMegabytes("VmRSS");
    engineOne = EngineMegabytes();
    // As the user pages: the year before, back, and so on, each a refresh of a year of its own size.
    for (int i = 0; i < 100; ++i) {
      w.form->PageUpDownHizukeIdo(i % 2 == 0 ? -1 : 1, false);
      w.form->Grid()->repaint();
    }
    afterAll = StatusMegabytes("VmHWM");
    rssAll = StatusMegabytes("VmRSS");
    engineAll = EngineMegabytes();
  }
  state.counters["peakMB_1"] = afterOne;
  state.counters["peakMB_100"] = afterAll;
  state.counters["rssMB_1"] = rssOne;
  state.counters["rssMB_100"] = rssAll;
  state.counters["sqliteMB_1"] = engineOne;
  state.counters["sqliteMB_100"] = engineAll;
}
BENCHMARK(BM_MemoryOver100YearRefreshes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_YearRefresh(benchmark::State& state) { ViewRefresh(state, kYearView, false); }
BENCHMARK(BM_YearRefresh)->Unit(benchmark::kMillisecond);

// From the year view the month view opens on the year's first month.
void BM_MonthView(benchmark::State& state) { ViewRefresh(state, kMonthView, false); }
BENCHMARK(BM_MonthView)->Unit(benchmark::kMillisecond);

void BM_MonthViewPainted(benchmark::State& state) { ViewRefresh(state, kMonthView, true); }
BENCHMARK(BM_MonthViewPainted)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesma

int main(int argc, char** argv) {
  std::vector<char*> rest;
  if (!tesma::bench::TakeSizeOption(argc, argv, tesma::gEntries, rest)) return 2;
  int count = static_cast<int>(rest.size());
  benchmark::AddCustomContext("entries", std::to_string(tesma::gEntries));
  return tesma::bench::RunWithWindows(count, rest.data(), [] { tesma::running.reset(); });
}
