// The store's two figures: the year-view query over a data set of 100,000 entries spread over ten
// years, and 100,000 appends through the table cursor in one transaction.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/data_module.h"
#include "store/engine.h"

namespace tesma {
namespace {

constexpr int kEntries = 100000;

std::filesystem::path MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tesma-bench-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  return name.data();
}

const char* const kTitles[] = {"打ち合わせ", "定例会議", "歯医者の予約", "出張（大阪）",
                               "誕生日",     "ｶﾞｽ点検",  "締め切り"};
const char* const kPlaces[] = {"本社３階会議室", "自宅", "駅前クリニック", "新大阪駅", "", "オンライン"};

struct Entry {
  std::int64_t timeline;
  Value time1;
  std::string title, place, content, memo;
  std::int64_t select1;
};

// Ten years of dates, about 27 entries a day, with Japanese texts.
std::vector<Entry> MakeEntries(int count) {
  std::mt19937 random(42);
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    int dayOfDecade = static_cast<int>(random() % 3650);
    int year = 2015 + dayOfDecade / 365;
    int dayOfYear = dayOfDecade % 365;
    int month = dayOfYear / 31 + 1;
    int day = dayOfYear % 28 + 1;
    Entry& e = entries.emplace_back();
    e.timeline = year * 10000 + month * 100 + day;
    if (random() % 4 != 0) e.time1 = static_cast<std::int64_t>((random() % 24) * 100 + random() % 60);
    e.title = kTitles[random() % 7];
    e.place = kPlaces[random() % 6];
    e.content = "資料を準備して、関係者に連絡すること。第";
    e.content += std::to_string(i % 97);
    e.content += "回";
    if (random() % 3 == 0) e.memo = "メモ：前回の議事録を確認。持ち物は筆記用具と名刺。\r\n二行目の覚え書き。";
    e.select1 = static_cast<std::int64_t>(random() % 4);
  }
  return entries;
}

void AppendAll(TableCursor& cursor, const std::vector<Entry>& entries) {
  Transaction transaction(cursor.GetConnection());
  for (const auto& e : entries) {
    cursor.Append();
    cursor.SetField("timeline", e.timeline);
    cursor.SetField("time1", e.time1);
    cursor.SetField("koumoku1", e.title);
    cursor.SetField("koumoku2", e.place);
    cursor.SetField("koumoku3", e.content);
    if (!e.memo.empty()) cursor.SetField("Memo", e.memo);
    cursor.SetField("select1", e.select1);
    cursor.SetField("DelChk", 0);
    cursor.Post();
  }
  transaction.Commit();
}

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
