// The figures of the search by reading over a data set of 100,000 entries: every entry's readings taken
// and stored (as on the first search by reading), and a run with two text conditions in romaji that
// finds by reading, with the look for entries without readings that the conditions window makes first,
// and the first search after a start.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_data.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/mecab_reading.h"
#include "common/paths.h"
#include "extraction/extraction_run.h"
#include "store/data_module.h"
#include "store/reading_table.h"

namespace tesma {
namespace {

class SilentDialogs : public Dialogs {
 public:
  void Message(const std::string& text, const std::string&) override { throw std::runtime_error(text); }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
  bool ChooseFolder(std::string&, const std::string&) override { return false; }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
};

// A data set of bench::kEntries entries, with or without their readings.
class ReadingDataSet {
 public:
  explicit ReadingDataSet(ReadingSource& mecab) : program_(bench::MakeFolder()) {
    store_.SetCurrentDataName("bench");
    store_.OpenDataSetDatabase();
    store_.CreateTablesIfMissing();
    TableCursor cursor(store_.M1db());
    cursor.Open(kYoteiTable);
    bench::AppendAll(cursor, bench::MakeEntries(bench::kEntries));
    store_.M1db().SetReadingSource(&mecab);
  }
  ~ReadingDataSet() {
    store_.M1db().Disconnect();
    std::filesystem::remove_all(program_);
  }
  DataModule& Store() { return store_; }

 private:
  std::filesystem::path program_;
  Paths paths_{program_};
  SilentDialogs dialogs_;
  FixedClock clock_{std::chrono::system_clock::now()};
  DataModule store_{paths_, dialogs_, clock_, PasswordCost::Minimum()};
};

void BM_ReadingsOf100kEntries(benchmark::State& state) {
  std::unique_ptr<ReadingSource> mecab = LoadMecabReading();
  if (!mecab) return state.SkipWithError("MeCab is not installed");
  ReadingDataSet data(*mecab);
  Connection& db = data.Store().M1db();
  std::size_t filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (db.TableExists(kYomiTable)) db.Execute("DELETE FROM YomiTable");
    state.ResumeTiming();
    filled = FillReadings(db, *mecab, EntriesWithoutReadings(db));
  }
  state.counters["entries"] = static_cast<double>(filled);
}
BENCHMARK(BM_ReadingsOf100kEntries)->Unit(benchmark::kSecond)->Iterations(1);

void ReadingSearch(benchmark::State& state, bool check, bool byReading) {
  std::unique_ptr<ReadingSource> mecab = LoadMecabReading();
  if (!mecab) return state.SkipWithError("MeCab is not installed");
  ReadingDataSet data(*mecab);
  Connection& db = data.Store().M1db();
  FillReadings(db, *mecab, EntriesWithoutReadings(db));
  // uchiawase finds 打ち合わせ, kaigishitsu finds 本社３階会議室 by its reading.
  const ExtractionRun run({{"koumoku1", "uchiawase|teirei", ""}, {"koumoku2", "kaigishitsu|ekimae", ""}},
                          ExtractionMethod::AllMatch, 2024, {byReading, mecab.get()});
  int marked = 0;
  for (auto _ : state) {
    // After the first search of a run the window looks for entries without readings only.
    if (check && !EntriesWithoutReadings(db, ReadingCheck::Missing).empty())
      state.SkipWithError("readings left behind");
    const ExtractionResult result = run.Run(data.Store());
    if (result.outcome != ExtractionResult::Outcome::Marked) state.SkipWithError(result.message.c_str());
    marked = result.markedCount;
  }
  state.counters["marked"] = marked;
}

void BM_ReadingSearch100k(benchmark::State& state) { ReadingSearch(state, true, true); }
BENCHMARK(BM_ReadingSearch100k)->Unit(benchmark::kMillisecond);
// The run alone, and the same conditions as text only, to show what the readings add.
void BM_ReadingSearchRunOnly100k(benchmark::State& state) { ReadingSearch(state, false, true); }
BENCHMARK(BM_ReadingSearchRunOnly100k)->Unit(benchmark::kMillisecond);
void BM_TextOnlySearch100k(benchmark::State& state) { ReadingSearch(state, false, false); }
BENCHMARK(BM_TextOnlySearch100k)->Unit(benchmark::kMillisecond);

// The first search by reading after a start, as the conditions window runs it: the look for entries
// whose readings may not follow their texts (every entry compared only when another program wrote
// YoteiTable.dat since the readings were known to follow), their readings taken, and the run. The
// connection opens inside the timing, as a start leaves it.
void FirstSearchAfterStart(benchmark::State& state, bool writtenElsewhere) {
  std::unique_ptr<ReadingSource> mecab = LoadMecabReading();
  if (!mecab) return state.SkipWithError("MeCab is not installed");
  ReadingDataSet data(*mecab);
  DataModule& store = data.Store();
  Connection& db = store.M1db();
  FillReadings(db, *mecab, EntriesWithoutReadings(db));
  store.Readings().NeedsComparison();
  store.Readings().Compared();
  const ExtractionRun run({{"koumoku1", "uchiawase|teirei", ""}, {"koumoku2", "kaigishitsu|ekimae", ""}},
                          ExtractionMethod::AllMatch, 2024, {true, mecab.get()});
  int marked = 0;
  std::size_t compared = 0;
  for (auto _ : state) {
    state.PauseTiming();
    db.Disconnect();
    if (writtenElsewhere) {
      // Another connection is another program to the watch.
      store.M2db().PointAt(db.Folder());
      store.M2db().Execute("UPDATE YoteiTable SET koumoku3='本社会議室' WHERE idNo=1");
      store.M2db().Disconnect();
    }
    state.ResumeTiming();
    const bool compare = store.Readings().NeedsComparison();
    const std::vector<std::int64_t> ids =
        EntriesWithoutReadings(db, compare ? ReadingCheck::Compared : ReadingCheck::Missing);
    FillReadings(db, *mecab, ids);
    if (compare) store.Readings().Compared();
    compared += compare ? 1 : 0;
    const ExtractionResult result = run.Run(store);
    if (result.outcome != ExtractionResult::Outcome::Marked) state.SkipWithError(result.message.c_str());
    marked = result.markedCount;
  }
  state.counters["marked"] = marked;
  state.counters["compared"] = static_cast<double>(compared) / static_cast<double>(state.iterations());
}

void BM_FirstReadingSearchAfterStart100k(benchmark::State& state) { FirstSearchAfterStart(state, false); }
BENCHMARK(BM_FirstReadingSearchAfterStart100k)->Unit(benchmark::kMillisecond);
void BM_FirstReadingSearchAfterAWriteElsewhere100k(benchmark::State& state) { FirstSearchAfterStart(state, true); }
BENCHMARK(BM_FirstReadingSearchAfterAWriteElsewhere100k)->Unit(benchmark::kMillisecond);

// The first search of a run compares every entry's texts with those its readings were taken from.
void BM_ReadingCompare100k(benchmark::State& state) {
  std::unique_ptr<ReadingSource> mecab = LoadMecabReading();
  if (!mecab) return state.SkipWithError("MeCab is not installed");
  ReadingDataSet data(*mecab);
  Connection& db = data.Store().M1db();
  FillReadings(db, *mecab, EntriesWithoutReadings(db));
  for (auto _ : state) benchmark::DoNotOptimize(EntriesWithoutReadings(db).size());
}
BENCHMARK(BM_ReadingCompare100k)->Unit(benchmark::kMillisecond);

// Every later search looks for entries without readings only.
void BM_ReadingMissingCheck100k(benchmark::State& state) {
  std::unique_ptr<ReadingSource> mecab = LoadMecabReading();
  if (!mecab) return state.SkipWithError("MeCab is not installed");
  ReadingDataSet data(*mecab);
  Connection& db = data.Store().M1db();
  FillReadings(db, *mecab, EntriesWithoutReadings(db));
  for (auto _ : state) benchmark::DoNotOptimize(EntriesWithoutReadings(db, ReadingCheck::Missing).size());
}
BENCHMARK(BM_ReadingMissingCheck100k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesma
