// The store's figures: the year-view query over a data set of 100,000 entries spread over ten years,
// 100,000 appends through the table cursor in one transaction, and the table checks and the repair of
// メンテナンス at that size (what decides how much of a check a data set's opening can afford).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "store/data_module.h"
#include "store/engine.h"

namespace tesma {
namespace {

using bench::AppendAll;
using bench::kEntries;
using bench::MakeEntries;
using bench::MakeFolder;
using Entry = bench::Entry;

void MakeTables(Connection& db) {
  db.Execute(kCreateYoteiTable);
  db.Execute(kCreateTimelineIndex);
  db.Execute(kCreateSelectTable);
}

// The year 2020 of a data set whose entries were appended in the given order.
void YearViewQuery(benchmark::State& state, bool inDateOrder) {
  std::vector<Entry> entries = MakeEntries(kEntries);
  if (inDateOrder)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.timeline < b.timeline; });
  std::filesystem::path program = MakeFolder();
  {
    Connection db("m1db", program / "temp" / "m1db.db");
    std::filesystem::create_directories(program / "dat" / "bench");
    db.PointAt(program / "dat" / "bench");
    MakeTables(db);
    TableCursor cursor(db);
    cursor.Open(kYoteiTable);
    AppendAll(cursor, entries);
    cursor.Close();
    const std::string query = "SELECT * FROM YoteiTable WHERE timeline>? AND timeline<? AND DelChk=false ORDER BY " +
                              OrderByOf("timeline,time1");
    int rows = 0;
    for (auto _ : state) {
      Rows result = db.Select(query, {20191231, 20210101});
      rows = result.RowCount();
      benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = rows;
  }
  std::filesystem::remove_all(program);
}

// Entries appended in random date order: the rows of one year lie all over the file (the worst case).
void BM_YearViewQuery(benchmark::State& state) { YearViewQuery(state, false); }
BENCHMARK(BM_YearViewQuery)->Unit(benchmark::kMillisecond);

// Entries appended in date order, as they mostly are when typed in day by day.
void BM_YearViewQueryDateOrder(benchmark::State& state) { YearViewQuery(state, true); }
BENCHMARK(BM_YearViewQueryDateOrder)->Unit(benchmark::kMillisecond);

// A data set of 100,000 entries with the program's indexes, made once for the check benchmarks.
struct CheckedDataSet {
  std::filesystem::path program = MakeFolder();
  Connection db{"m1db", program / "temp" / "m1db.db"};
  CheckedDataSet() {
    std::filesystem::create_directories(program / "dat" / "bench");
    db.PointAt(program / "dat" / "bench");
    MakeTables(db);
    db.Execute(kCreateTrashIndex);
    db.Execute(kCreateMarkedIndex);
    TableCursor cursor(db);
    cursor.Open(kYoteiTable);
    AppendAll(cursor, MakeEntries(kEntries));
    cursor.Close();
  }
  ~CheckedDataSet() {
    db.Disconnect();
    std::filesystem::remove_all(program);
  }
};

void TableCheck(benchmark::State& state, bool quick) {
  CheckedDataSet set;
  for (auto _ : state) {
    // Each check from a fresh connection, as a data set's opening makes it.
    set.db.PointAt(set.program / "dat" / "bench");
    std::string problems = set.db.CheckTable(kYoteiTable, quick);
    if (!problems.empty()) state.SkipWithError(problems.c_str());
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(set.db.TableFile(kYoteiTable))) / 1e6;
}

void BM_QuickCheck100k(benchmark::State& state) { TableCheck(state, true); }
BENCHMARK(BM_QuickCheck100k)->Unit(benchmark::kMillisecond);

void BM_IntegrityCheck100k(benchmark::State& state) { TableCheck(state, false); }
BENCHMARK(BM_IntegrityCheck100k)->Unit(benchmark::kMillisecond);

// メンテナンス of the entry table: every row copied one by one, the indexes built again.
void BM_Repair100k(benchmark::State& state) {
  CheckedDataSet set;
  std::int64_t saved = 0;
  for (auto _ : state) saved = set.db.Repair(kYoteiTable).saved;
  state.counters["rows"] = static_cast<double>(saved);
}
BENCHMARK(BM_Repair100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CursorAppend100k(benchmark::State& state) {
  std::vector<Entry> entries = MakeEntries(kEntries);
  std::filesystem::path program = MakeFolder();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::path folder = program / "dat" / ("bench" + std::to_string(run++));
    std::filesystem::create_directories(folder);
    Connection db("m1db", program / "temp" / "m1db.db");
    db.PointAt(folder);
    MakeTables(db);
    TableCursor cursor(db);
    cursor.Open(kYoteiTable);
    state.ResumeTiming();
    AppendAll(cursor, entries);
    state.PauseTiming();
    cursor.Close();
    db.Disconnect();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["rows"] = kEntries;
  std::filesystem::remove_all(program);
}
BENCHMARK(BM_CursorAppend100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tesma
