// The view and start-up statements at the sizes a data set grows to: run with --size=10k, 100k or 1M
// (100k when not given). The entries lie in random date order over ten years, one in fifty in the
// trash, as in scripts/startup_time; each size is made once per run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "store/data_module.h"
#include "store/engine.h"

namespace tesma {
namespace {

int gEntries = 100000;

// The columns the year view shows, in its order.
const char* const kViewColumns =
    "\"idNo\",\"timeline\",\"time1\",\"time2\",\"koumoku1\",\"koumoku2\",\"koumoku3\",\"koumoku4\",\"koumoku5\","
    "\"koumoku6\",\"koumoku7\",\"koumoku8\",\"koumoku9\",\"koumoku10\",\"URL\",\"select1\",\"select2\",\"select3\","
    "\"Memo\"";

struct DataSet {
  std::filesystem::path program = bench::MakeFolder();
  Connection db{"m1db", program / "temp" / "m1db.db"};

  explicit DataSet(bool covering) {
    std::filesystem::create_directories(program / "dat" / "bench");
    db.PointAt(program / "dat" / "bench");
    db.Execute(kCreateYoteiTable);
    for (const char* index : {kCreateTimelineIndex, kCreateTrashIndex, kCreateMarkedIndex}) db.Execute(index);
    if (covering)
      db.Execute(std::string("CREATE INDEX \"YoteiView\" ON \"YoteiTable\" (\"timeline\",\"time1\",") +
                 (std::strchr(kViewColumns, ',') + 1) + ",\"DelChk\")");
    // The same days every run: a multiplicative hash of the row number spreads them over 3650 days.
    db.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO YoteiTable (timeline, time1, koumoku1, koumoku2, koumoku3, select1, Memo, DelChk) "
        "SELECT CAST(strftime('%Y%m%d', '2025-01-01', '-' || (1 + (i * 2654435761) % 3650) || ' days') AS INTEGER),"
        " CASE WHEN i % 4 = 0 THEN NULL ELSE ((i * 40503) % 24) * 100 + (i * 7919) % 60 END,"
        " '打ち合わせ' || (i % 7), '駅前クリニック', '資料を準備して、関係者に連絡すること。第' || (i % 97) || '回',"
        " i % 4, CASE WHEN i % 3 = 0 THEN 'メモ：前回の議事録を確認。' || char(13, 10) || '二行目の覚え書き。' END,"
        " i % 50 = 0 FROM n",
        {gEntries});
  }
  ~DataSet() { std::filesystem::remove_all(program); }
  std::uintmax_t FileBytes() const { return std::filesystem::file_size(program / "dat" / "bench" / "YoteiTable.dat"); }
};

DataSet& Plain() {
  static DataSet set(false);
  return set;
}

DataSet& Covering() {
  static DataSet set(true);
  return set;
}

// The year 2020, every row read out as the view reads it.
void YearView(benchmark::State& state, DataSet& set, const std::string& columns) {
  const std::string query = "SELECT " + columns +
                            " FROM YoteiTable WHERE timeline > ? AND timeline < ? AND IFNULL(DelChk, 0) = 0 ORDER BY " +
                            OrderByOf("timeline,time1");
  int rows = 0;
  for (auto _ : state) {
    Rows result = set.db.Select(query, {20191231, 20210101});
    rows = result.RowCount();
    benchmark::DoNotOptimize(result);
  }
  state.counters["rows"] = rows;
  state.counters["fileMB"] = static_cast<double>(set.FileBytes()) / 1e6;
}

void BM_YearView(benchmark::State& state) { YearView(state, Plain(), "*"); }
BENCHMARK(BM_YearView)->Unit(benchmark::kMillisecond);

// The view's columns only, so that an index holding them all serves the query without the table.
void BM_YearViewCoveringIndex(benchmark::State& state) { YearView(state, Covering(), kViewColumns); }
BENCHMARK(BM_YearViewCoveringIndex)->Unit(benchmark::kMillisecond);

// What a view that reads only the rows on screen needs: the period's row count, then one screenful
// from the middle of the period. Both step over the period's other rows in the timeline index alone.
void BM_YearViewCount(benchmark::State& state) {
  const std::string query =
      "SELECT count(*) FROM YoteiTable WHERE timeline > ? AND timeline < ? AND IFNULL(DelChk, 0) = 0";
  for (auto _ : state) benchmark::DoNotOptimize(Plain().db.Select(query, {20191231, 20210101}));
}
BENCHMARK(BM_YearViewCount)->Unit(benchmark::kMillisecond);

void BM_YearViewScreenfulInTheMiddle(benchmark::State& state) {
  const std::string query =
      "SELECT * FROM YoteiTable WHERE timeline > ? AND timeline < ? AND IFNULL(DelChk, 0) = 0 ORDER BY " +
      OrderByOf("timeline,time1") + " LIMIT 60 OFFSET ?";
  const std::int64_t middle = gEntries / 20;
  for (auto _ : state) benchmark::DoNotOptimize(Plain().db.Select(query, {20191231, 20210101, middle}));
}
BENCHMARK(BM_YearViewScreenfulInTheMiddle)->Unit(benchmark::kMillisecond);

// What the start-up asks to enable the trash item, and the count it used to make.
void BM_StartupTrashCheck(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Plain().db.Select("SELECT EXISTS (SELECT 1 FROM YoteiTable WHERE DelChk=1)"));
}
BENCHMARK(BM_StartupTrashCheck)->Unit(benchmark::kMicrosecond);

void BM_StartupTrashFullCount(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Plain().db.Select("SELECT count(*) FROM (SELECT * FROM YoteiTable WHERE DelChk+0=1)"));
}
BENCHMARK(BM_StartupTrashFullCount)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesma

int main(int argc, char** argv) {
  std::vector<char*> rest;
  if (!tesma::bench::TakeSizeOption(argc, argv, tesma::gEntries, rest)) return 2;
  int count = static_cast<int>(rest.size());
  benchmark::AddCustomContext("entries", std::to_string(tesma::gEntries));
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
