// Backing up and restoring a dat of ten data sets holding 100,000 entries in all: the table checks of
// every data set before and after the copy, the copy itself and the exchange with the old folder.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "backup/restore.h"
#include "bench_data.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "store/data_module.h"

namespace tesma {
namespace {

// The 100,000 entries divide by this without remainder, 10,000 to a data set. With a count that
// does not divide evenly, the rounded-down share in Program would leave the last few entries out.
constexpr int kDataSets = 10;

// Every question answered yes, no progress window.
class YesDialogs final : public Dialogs {
 public:
  void Message(const std::string&, const std::string&) override {}
  bool YesNo(const std::string&, const std::string&) override { return true; }
  Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Yes; }
  // No folder is ever picked here, because the benchmarks pass the backup folder to MakeBackup and
  // RestoreCon as an argument.
  bool ChooseFolder(std::string&, const std::string&) override { return false; }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
};

// A temporary program folder with ten filled data sets. Each benchmark makes its own before its
// timed loop, so the filling is not measured. Member order matters: paths is initialised from
// folder, and the constructor body needs paths, dialogs and clock ready to build the store, and
// the store to build the services.
struct Program {
  std::filesystem::path folder = bench::MakeFolder();
  Paths paths{folder};
  YesDialogs dialogs;
  FixedClock clock{FromLocal(2024, 5, 6, 9, 0)};
  std::unique_ptr<DataModule> store;
  std::unique_ptr<BackupServices> services;

  Program() {
    std::filesystem::create_directories(paths.TempFolder());
    store = std::make_unique<DataModule>(paths, dialogs, clock, PasswordCost::Minimum());
    services = std::make_unique<BackupServices>(BackupServices{*store, paths, dialogs, clock});
    const std::vector<bench::Entry> entries = bench::MakeEntries(bench::kEntries);
    const std::size_t perSet = entries.size() / kDataSets;
    for (int n = 0; n < kDataSets; ++n) {
      store->SetCurrentDataName("データ" + std::to_string(n + 1));
      store->OpenDataSetDatabase();
      // The tables have to exist before the cursor below can open YoteiTable.
      store->CreateTablesIfMissing();
      TableCursor& cursor = store->Table();
      cursor.Open(kYoteiTable);
      // Each data set gets its own slice: n = 3 takes entries 30,000 up to, not including, 40,000,
      // and stores them as データ4.
      bench::AppendAll(cursor,
                       std::vector<bench::Entry>(entries.begin() + static_cast<std::ptrdiff_t>(perSet * n),
                                                 entries.begin() + static_cast<std::ptrdiff_t>(perSet * (n + 1))));
      cursor.Close();
    }
    // The loop ends with データ10 open, so the first data set is opened again as the common starting
    // point of the benchmarks.
    store->SetCurrentDataName("データ1");
    store->OpenDataSetDatabase();
  }
  ~Program() {
    // Members are destroyed only after this body has run, so without the reset the store would
    // still be alive while its files are deleted.
    store.reset();
    std::filesystem::remove_all(folder);
  }
};

void BM_CheckAllDataSets(benchmark::State& state) {
  Program program;
  for (auto _ : state) {
    std::string broken = CheckAllDataSets(*program.store, program.paths.DataRoot());
    benchmark::DoNotOptimize(broken);
  }
}
BENCHMARK(BM_CheckAllDataSets)->Unit(benchmark::kMillisecond);

void BM_MakeBackup(benchmark::State& state) {
  Program program;
  for (auto _ : state) {
    // The clock stands still unless advanced. One minute a pass gives each backup its own time,
    // 9:01 for the first and 9:05 for the fifth.
    program.clock.Advance(std::chrono::minutes(1));
    BackupResult result = MakeBackup(*program.services, program.paths.AutoBackupFolder(), false);
    if (result.outcome != BackupOutcome::Made) state.SkipWithError("no backup made");
  }
  state.counters["entries"] = bench::kEntries;
}
BENCHMARK(BM_MakeBackup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Restore(benchmark::State& state) {
  Program program;
  // Made once, outside the timing; every pass restores this same backup. RestoreCon takes the
  // parent folder and the backup's own name separately, hence filename().
  BackupResult backup = MakeBackup(*program.services, program.paths.AutoBackupFolder(), false);
  for (auto _ : state) {
    RestoreOutcome outcome = RestoreCon(*program.services, program.paths.AutoBackupFolder(), backup.folder.filename());
    if (outcome != RestoreOutcome::Restored) state.SkipWithError("not restored");
  }
  state.counters["entries"] = bench::kEntries;
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tesma
