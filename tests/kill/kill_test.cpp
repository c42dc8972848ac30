// Kills a child process with SIGKILL at a random moment of a real write, then checks what it leaves:
// every table passes its integrity check, every settings file is the old or the new one, the entry
// counts are the old or the new ones and the data set opens.
//
//   kill_test RUNS [KIND...]   KIND: paste, delete, create, setting, repair, ical, readings (all when none
//   is given)

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/ini.h"
#include "common/mecab_reading.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "store/data_module.h"
#include "store/reading_table.h"
#include "transfer/ical.h"

namespace tesma {
namespace {

constexpr int kEntries = 1000;
const std::string kDataSet = "仕事";
const std::string kNewDataSet = "新規";

class YesDialogs : public Dialogs {
 public:
  void Message(const std::string&, const std::string&) override {}
  bool YesNo(const std::string&, const std::string&) override { return true; }
  Answer YesNoCancel(const std::string&, const std::string&) override { return Answer::Yes; }
  bool ChooseFolder(std::string&, const std::string&) override { return false; }
  std::string ChooseFile(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
};

// One program folder with a data module on it, as the program has.
struct Store {
  explicit Store(const std::filesystem::path& folder) : paths(folder) {}
  Paths paths;
  YesDialogs dialogs;
  FixedClock clock{FromLocal(2026, 12, 19, 5, 0)};
  DataModule store{paths, dialogs, clock, PasswordCost::Minimum()};
  void Use(const std::string& name) {
    store.SetCurrentDataName(name);
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
  }
};

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The longest value a setting holds; many of them make a file whose write takes long enough to be cut.
std::string LongValue(char c) { return std::string(2047, c); }

// The state every run of a kind starts from: a data set of kEntries entries and a settings file.
void MakeStart(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Store s(folder);
  s.Use(kDataSet);
  Connection& db = s.store.M1db();
  Transaction transaction(db);
  for (int i = 0; i < kEntries; ++i)
    db.Execute("INSERT INTO YoteiTable (timeline,time1,koumoku1,Memo,DelChk) VALUES (?,?,?,?,0)",
               {Value(20261201 + i % 28), Value(900), Value("会議" + std::to_string(i)), Value(std::string(300, 'm'))});
  transaction.Commit();
  for (int i = 0; i < 60; ++i) WriteSetting(s.paths.HasetIni(), "Kill", "key" + std::to_string(i), LongValue('a'));
}

void Prepare(const std::filesystem::path& start, const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::copy(start, folder, std::filesystem::copy_options::recursive);
}

// The writes, as the program makes them.
void Paste(Store& s) {
  s.Use(kDataSet);
  TableCursor& table = s.store.Table();
  Transaction transaction(s.store.M1db());
  table.Open("YoteiTable");
  for (int i = 0; i < kEntries; ++i) {
    table.Append();
    table.SetField("timeline", Value(20261224));
    table.SetField("koumoku1", Value("貼り付け" + std::to_string(i)));
    table.SetField("Memo", Value(std::string(300, 'p')));
    table.SetField("DelChk", Value(0));
    table.Post();
  }
  table.Close();
  transaction.Commit();
}

void Delete(Store& s) {
  s.Use(kDataSet);
  Transaction transaction(s.store.M1db());
  for (int id = 1; id <= kEntries; ++id)
    s.store.M1db().Execute("UPDATE YoteiTable SET DelChk=1 WHERE idNo=?", {Value(id)});
  transaction.Commit();
}

void Create(Store& s) {
  s.Use(kDataSet);
  if (s.store.CreateDataSet(kNewDataSet, false) != NewDataSetResult::Created) throw TesmaError("not created");
  s.store.SettleNewDataSet();
}

void Setting(Store& s) { WriteSetting(s.paths.HasetIni(), "Kill", "key20", LongValue('b')); }

// A calendar file of kEntries events imported: the entries and their UIDs lie in two files, which must
// change together.
void IcalImport(Store& s) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//kill//EN\r\n";
  for (int i = 0; i < kEntries; ++i) {
    text += "BEGIN:VEVENT\r\nUID:event-" + std::to_string(i) +
            "@kill\r\nDTSTAMP:20261219T000000Z\r\nDTSTART:20261220T090000\r\nSUMMARY:取り込み" + std::to_string(i) +
            "\r\nDESCRIPTION:" + std::string(300, 'i') + "\r\nEND:VEVENT\r\n";
  }
  text += "END:VCALENDAR\r\n";
  s.Use(kDataSet);
  ImportIcal(s.store.M1db(), ReadIcal(text, 20261201, 20261231).occurrences, {.summary = "koumoku1"}, kDataSet);
}

// メンテナンス: both tables rebuilt row by row beside them and put in place.
void Repair(Store& s) {
  s.Use(kDataSet);
  s.store.RepairDataSet();
}

// The readings of every entry, as the first search by reading takes them.
void Readings(Store& s) {
  s.Use(kDataSet);
  const std::unique_ptr<ReadingSource> mecab = LoadMecabReading();
  if (!mecab) throw TesmaError("MeCab is not installed");
  FillReadings(s.store.M1db(), *mecab, EntriesWithoutReadings(s.store.M1db()));
}

struct Kind {
  const char* name;
  std::function<void(Store&)> write;
};

std::string IntegrityOf(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else
      result = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return result;
}

// Empty when what the run left is whole; else what is wrong.
std::string Check(const std::filesystem::path& folder, const std::string& oldHaset, const std::string& newHaset) {
  Store s(folder);
  for (const auto& set : std::filesystem::directory_iterator(s.paths.DataRoot())) {
    if (set.path().filename().string().front() == '.') continue;
    for (const auto& file : std::filesystem::directory_iterator(set.path())) {
      if (file.path().extension() != ".dat" || file.path().filename() == "kihon.dat") continue;
      std::string integrity = IntegrityOf(file.path());
      if (integrity != "ok") return file.path().string() + ": " + integrity;
    }
  }
  std::string haset = ReadAll(s.paths.HasetIni());
  if (haset != oldHaset && haset != newHaset) return "Haset.ini is neither the old nor the new one";
  try {
    s.Use(kDataSet);
    Rows rows = s.store.M1db().Select("SELECT count(*), sum(DelChk) FROM YoteiTable");
    auto count = std::get<std::int64_t>(rows.At(0, 0).v);
    auto deleted = std::get<std::int64_t>(rows.At(0, 1).v);
    if (count != kEntries && count != 2 * kEntries) return "entries: " + std::to_string(count);
    if (deleted != 0 && deleted != kEntries) return "deleted: " + std::to_string(deleted);
    if (s.store.M1db().TableExists(kIcalUidTable)) {
      const int uids = s.store.CountRows("SELECT uid FROM IcalUidTable");
      if (uids != count - kEntries) return "UIDs " + std::to_string(uids) + " for entries " + std::to_string(count);
    }
    // Readings are written some hundreds to a transaction: whole batches, each taken from its entry's texts.
    if (s.store.M1db().TableExists(kYomiTable)) {
      const int readings = s.store.CountRows("SELECT * FROM YomiTable");
      const std::size_t without = EntriesWithoutReadings(s.store.M1db()).size();
      if (readings % 500 != 0 || without != static_cast<std::size_t>(kEntries - readings))
        return "readings: " + std::to_string(readings) + ", entries without: " + std::to_string(without);
    }
    std::vector<std::string> sets = s.store.DataSetList();
    if (std::find(sets.begin(), sets.end(), kNewDataSet) != sets.end()) {
      s.store.SwitchDataSet(kNewDataSet);
      s.store.M1db().Verify("YoteiTable");
      s.store.M1db().Verify("SelectTable");
      if (s.store.CountRows("SELECT * FROM YoteiTable") != 0) return "the new data set holds entries";
    }
  } catch (const std::exception& e) {
    return std::string("the data set does not open: ") + e.what();
  }
  return {};
}

// Runs the write in a child; kills it after `after` unless it is zero. True when the child finished.
bool RunChild(const Kind& kind, const std::filesystem::path& folder, std::chrono::microseconds after) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw TesmaError("fork");
  if (pid == 0) {
    int code = 0;
    try {
      Store s(folder);
      kind.write(s);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", kind.name, e.what());
      code = 2;
    }
    _exit(code);
  }
  if (after.count() > 0) {
    std::this_thread::sleep_for(after);
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) throw TesmaError(std::string(kind.name) + ": the write failed");
  return WIFEXITED(status);
}

}  // namespace
}  // namespace tesma

int main(int argc, char** argv) {
  using namespace tesma;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  std::vector<Kind> all = {{"paste", Paste},     {"delete", Delete}, {"create", Create},
                           {"setting", Setting}, {"repair", Repair}, {"ical", IcalImport}};
  if (LoadMecabReading())
    all.push_back({"readings", Readings});
  else
    std::printf("readings: left out, MeCab is not installed\n");
  std::vector<Kind> kinds;
  for (int i = 2; i < argc; ++i)
    for (const Kind& k : all)
      if (k.name == std::string(argv[i])) kinds.push_back(k);
  if (kinds.empty()) kinds = all;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tesma-kill-" + std::to_string(getpid()));
  const std::filesystem::path startState = folder.string() + "-start";
  std::random_device device;
  const unsigned seed = device();
  std::mt19937 random(seed);
  std::printf("seed %u\n", seed);
  bool passed = true;
  try {
    MakeStart(startState);
    for (const Kind& kind : kinds) {
      // One whole run gives the new state and how long the write takes.
      Prepare(startState, folder);
      const std::string oldHaset = ReadAll(Paths(folder).HasetIni());
      auto start = std::chrono::steady_clock::now();
      RunChild(kind, folder, {});
      auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      const std::string newHaset = ReadAll(Paths(folder).HasetIni());
      if (std::string fault = Check(folder, oldHaset, newHaset); !fault.empty()) {
        std::printf("%s: an uninterrupted run leaves %s\n", kind.name, fault.c_str());
        passed = false;
        continue;
      }
      int whole = 0, killed = 0;
      std::uniform_int_distribution<long> moment(1, took.count());
      for (int run = 0; run < runs; ++run) {
        Prepare(startState, folder);
        const std::chrono::microseconds after(moment(random));
        if (!RunChild(kind, folder, after)) ++killed;
        std::string fault = Check(folder, oldHaset, newHaset);
        if (fault.empty()) {
          ++whole;
        } else {
          std::printf("%s: killed after %ld us: %s\n", kind.name, static_cast<long>(after.count()), fault.c_str());
        }
      }
      std::printf("%s: %d of %d whole (%d killed during the write; one write takes %ld ms)\n", kind.name, whole, runs,
                  killed, static_cast<long>(took.count() / 1000));
      passed = passed && whole == runs;
    }
  } catch (const std::exception& e) {
    std::printf("kill test: %s\n", e.what());
    passed = false;
  }
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(startState);
  return passed ? 0 : 1;
}
