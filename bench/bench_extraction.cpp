// The extraction figures: a run with two fuzzy text conditions over a data set of 100,000 entries,
// marks included, and the folding of one 250-byte field.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_data.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "common/sjis.h"
#include "extraction/extraction_run.h"
#include "extraction/fuzzy_folding.h"
#include "store/data_module.h"

namespace tesma {
namespace {

// A message is thrown as an exception, so a problem the store reports ends the run with its text
// instead of passing unnoticed into the figures. Questions are declined.
class SilentDialogs : public Dialogs {
 public:
  void Message(const std::string& text, const std::string&) override { throw std::runtime_error(text); }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
  bool ChooseFolder(std::string&, const std::string&) override { return false; }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
};

// Builds the data set, then times only the extraction itself. The library may call a benchmark
// function several times while it settles the number of passes, and each call fills a new folder
// with the same 100,000 entries.
void RunWithTwoTextConditions(benchmark::State& state, ExtractionMethod method) {
  const std::filesystem::path program = bench::MakeFolder();
  {
    // The store lives in this inner block so that it is gone before the folder is removed at the
    // end.
    Paths paths(program);
    SilentDialogs dialogs;
    FixedClock clock(std::chrono::system_clock::now());
    DataModule store(paths, dialogs, clock, PasswordCost::Minimum());
    store.SetCurrentDataName("bench");
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
    {
      // The cursor has a block of its own, so it is destroyed before the first timed run.
      TableCursor cursor(store.M1db());
      cursor.Open(kYoteiTable);
      bench::AppendAll(cursor, bench::MakeEntries(bench::kEntries));
    }
    // ガス finds ｶﾞｽ点検, 本社3階 finds 本社３階会議室.
    const ExtractionRun run({{"koumoku1", "ガス|会議", ""}, {"koumoku2", "本社3階|駅前", ""}}, method, 2024);
    int marked = 0;
    for (auto _ : state) {
      // Nothing is undone between passes: each later run starts from the data set as the one
      // before left it.
      ExtractionResult result = run.Run(store);
      if (result.outcome != ExtractionResult::Outcome::Marked) state.SkipWithError(result.message.c_str());
      marked = result.markedCount;
    }
    state.counters["marked"] = marked;
  }
  std::filesystem::remove_all(program);
}

void BM_ExtractionAllMatch100k(benchmark::State& state) { RunWithTwoTextConditions(state, ExtractionMethod::AllMatch); }
BENCHMARK(BM_ExtractionAllMatch100k)->Unit(benchmark::kMillisecond);

// Data and conditions are the same as for AllMatch, so the times differ by method alone; the
// marked counter tells how many entries each one marked.
void BM_ExtractionAnyMatch100k(benchmark::State& state) { RunWithTwoTextConditions(state, ExtractionMethod::AnyMatch); }
BENCHMARK(BM_ExtractionAnyMatch100k)->Unit(benchmark::kMillisecond);

// A field filled to its 250 CP932 bytes with kanji, kana of both widths, full-width letters and digits.
void BM_FoldFuzzy250Bytes(benchmark::State& state) {
  const std::string piece = "打ち合わせ（ｶﾞｽ点検）ＡＢＣ１２３、ヴァイオリン教室　がっこう";
  // The piece takes 61 CP932 bytes, so four copies make 244 and a fifth would pass the limit. Six
  // half-width ｱ of one byte each then fill the text to exactly 250.
  std::string text;
  while (Cp932Length(text + piece) <= 250) text += piece;
  while (Cp932Length(text + "ｱ") <= 250) text += "ｱ";
  // Kept outside the loop so that its buffer can be reused from pass to pass.
  std::string folded;
  for (auto _ : state) {
    FoldFuzzyInto(text, folded);
    benchmark::DoNotOptimize(folded.data());
  }
  // Both sizes are reported because the folding is given UTF-8: the 250 CP932 bytes are 402 bytes
  // there, as even half-width kana take three.
  state.counters["cp932_bytes"] = static_cast<double>(Cp932Length(text));
  state.counters["utf8_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_FoldFuzzy250Bytes)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace tesma
