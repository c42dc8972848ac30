// Pasting 1,000 copied entries and deleting 1,000 marked entries in the main window: the whole
// operation as the user starts it (the writes in one transaction, then the period read again).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_window.h"

namespace tesma {
namespace {

// Every question answered Yes, as the user does to go on.
class YesDialogs final : public Dialogs {
 public:
  // The text is kept because Ready() wants an empty list: a message shown before a benchmark
  // begins makes that benchmark skip with an error rather than time a window in an unexpected
  // state.
  void Message(const std::string& text, const std::string&) override { messages.push_back(text); }
  bool YesNo(const std::string&, const std::string&) override { return true; }
  Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Yes; }
  bool ChooseFolder(std::string&, const std::string&) override { return false; }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
  std::vector<std::string> messages;
};

constexpr int kCount = 1000;
constexpr std::int32_t kSourceDay = 20200615;
constexpr std::int32_t kTargetDay = 20200616;

// Putting all kCount entries on one day lets a single day's view hold the whole selection, so
// ViewCount() can be compared with kCount directly.
std::vector<bench::Entry> SourceDay() {
  std::vector<bench::Entry> entries = bench::MakeEntries(kCount);
  for (auto& e : entries) e.timeline = kSourceDay;
  return entries;
}

// The clock stands at 15 June 2020, the same day as kSourceDay. Ready() then expects exactly
// kCount entries in view, which also tells whether an earlier benchmark put the shared window back
// as it found it.
struct SelectionBench : bench::WindowBench<YesDialogs> {
  SelectionBench() : WindowBench(FromLocal(2020, 6, 15, 10, 0), SourceDay()) {}
  bool Ready() const { return form->Ready() && dialogs.messages.empty() && form->ViewCount() == kCount; }
};

std::unique_ptr<SelectionBench> running;

SelectionBench& Bench() {
  if (!running) running = std::make_unique<SelectionBench>();
  return *running;
}

void BM_Paste1000(benchmark::State& state) {
  SelectionBench& b = Bench();
  if (!b.Ready()) {
    state.SkipWithError("the main window did not start on the prepared data set");
    return;
  }
  // Preparation, not timed: mark every entry shown, copy the marked ones, then step one day
  // forward to kTargetDay, which holds no entries yet.
  b.form->AllHyoji_Chk_Con(true);
  b.form->SeratCopyCon();
  b.form->PageUpDownHizukeIdo(1, false);
  for (auto _ : state) {
    b.form->SeratPasteCon();
    state.PauseTiming();
    if (b.form->ViewCount() != kCount) state.SkipWithError("the paste did not make 1,000 entries");
    // The pasted rows are removed straight in the table, outside the timing. Left there, the
    // second paste would bring the view to 2,000 entries and fail the check above.
    b.store.M1db().Execute("DELETE FROM YoteiTable WHERE timeline = ?", {Value(kTargetDay)});
    state.ResumeTiming();
  }
  // Back to the source day, since BM_Delete1000 runs in the same window and its Ready() test
  // counts the entries in view.
  b.form->PageUpDownHizukeIdo(-1, false);
}
BENCHMARK(BM_Paste1000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Delete1000(benchmark::State& state) {
  SelectionBench& b = Bench();
  if (!b.Ready()) {
    state.SkipWithError("the main window did not start on the prepared data set");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Marking is left out of the figure, so only the delete and its reading of the period are
    // timed.
    b.form->AllHyoji_Chk_Con(true);
    state.ResumeTiming();
    b.form->SeratDelCon(true);
    state.PauseTiming();
    if (b.form->ViewCount() != 0) state.SkipWithError("the delete left entries in the view");
    // Clearing DelChk brings the deleted entries back, and DataSQLSet() reads them into the view
    // again, so that the next iteration has 1,000 entries to mark.
    b.store.M1db().Execute("UPDATE YoteiTable SET DelChk = 0");
    b.form->DataSQLSet();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Delete1000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace tesma

int main(int argc, char** argv) {
  return tesma::bench::RunWithWindows(argc, argv, [] { tesma::running.reset(); });
}
