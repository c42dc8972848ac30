// Table checks before a data set is switched to, backed up or restored, the quick check when it opens,
// and the repair command.

#include <algorithm>
#include <cctype>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/tesma_error.h"
#include "store/data_module.h"
#include "store/error_log.h"
#include "store/reading_table.h"

namespace tesma {
namespace {

enum class TableState { Missing, Sound, Problems, Unreadable };

struct TableCheck {
  TableState state = TableState::Sound;
  // The problems listed, or why the file cannot be read.
  std::string detail;
};

// A file without the engine's header but longer than the smallest page is no table cut short while it
// was made: it holds something, and it is damaged.
constexpr std::uintmax_t kSmallestPage = 512;

// The quick check reads every page: about 0.2 to 0.5 s for 100,000 entries (40 MB), more than the whole
// start-up may take. Above this size the opening check reads the file's header and its table
// definitions only, which finds a file that is no database or is cut short; damage further in is
// found by the full check of メンテナンス, backups and switching, and named when a read meets it.
constexpr std::uintmax_t kQuickCheckBytes = 8u << 20;

TableCheck CheckTableFile(Connection& db, const std::string& table, bool quick) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(db.TableFile(table), ec);
  if (!db.TableExists(table)) {
    if (ec || size < kSmallestPage) return {TableState::Missing, {}};
    return {TableState::Unreadable, table + ": データベースのファイルではありません (file is not a database)"};
  }
  try {
    if (quick && size > kQuickCheckBytes) {
      db.ColumnsOf(table);
      return {TableState::Sound, {}};
    }
    std::string problems = db.CheckTable(table, quick);
    return {problems.empty() ? TableState::Sound : TableState::Problems, problems};
  } catch (const TesmaError& e) {
    // Another program holding the file says nothing of its pages; the caller's retry is the answer.
    if (MeansLocked(e.what())) throw;
    return {TableState::Unreadable, e.what()};
  }
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string FileList(const std::vector<std::string>& tables) {
  std::string list;
  for (const auto& table : tables) list += (list.empty() ? "" : " と ") + table + ".dat";
  return list;
}

const char kWhatToDo[] =
    "「環境設定」の「バックアップ・復元・データ整理」にある「メンテナンス」で読める行を残して作り直すか、"
    "「復元」でバックアップから戻してください。詳しくは errorLog.txt に記録しました。";

std::string DamageMessage(const std::string& dataName, const std::vector<std::string>& unreadable,
                          const std::vector<std::string>& problems) {
  std::string text;
  if (!unreadable.empty())
    text += "データ " + dataName + " の " + FileList(unreadable) + " が壊れていて読めません。\r\n";
  if (!problems.empty())
    text += "データ " + dataName + " の " + FileList(problems) + " に壊れている所が見つかりました。\r\n";
  return text + kWhatToDo;
}

const char* TableWords(const std::string& table) {
  if (table == kYoteiTable) return "予定";
  if (table == kIcalUidTable) return "取り込んだ予定の対応";
  return "選択項目";
}

// The tables of a data set that hold the user's own data; a missing IcalUidTable only means that no
// calendar was imported yet.
const std::string kOwnTables[] = {kYoteiTable, kSelectTable, kIcalUidTable};
bool MayBeMissing(const std::string& table) { return table == kIcalUidTable; }

// The words for a dropped reading table: it holds nothing of the user's own, and the next search by
// reading takes the readings again.
std::string ReadingsDroppedText(const std::string& dataName) {
  return "データ " + dataName + " の " + std::string(kYomiTable) +
         ".dat が壊れていたので削除しました。読みは次に読みで探すときに作り直します。";
}

// Engine errors of a check are the check's own result: they are logged once, as its entry.
class CheckScope {
 public:
  explicit CheckScope(bool& checking) : checking_(checking) { checking_ = true; }
  ~CheckScope() { checking_ = false; }
  CheckScope(const CheckScope&) = delete;
  CheckScope& operator=(const CheckScope&) = delete;

 private:
  bool& checking_;
};

}  // namespace

bool DataModule::CheckDataSet(const std::filesystem::path& folder, const std::string& name) {
  CheckScope scope(checking_);
  m1db_.PointAt(folder / name);
  std::string problems;
  std::vector<std::string> problemTables, unreadableTables;
  try {
    for (const std::string table : {kYoteiTable, kSelectTable}) {
      table1_.Close();
      table1_.SetTableName(table);
      TableCheck check = CheckTableFile(m1db_, table, false);
      if (check.state == TableState::Missing) throw TesmaError("テーブル " + table + " がありません");
      if (check.state == TableState::Unreadable) throw TesmaError(check.detail);
      if (check.state == TableState::Problems) {
        problems += (problems.empty() ? "" : "\n") + m1db_.TableFile(table).string() + ":\n" + check.detail;
        problemTables.push_back(table);
      }
      table1_.Open();
    }
    // The entries do not need it: a damaged IcalUidTable is told, and left to メンテナンス, which can
    // only reach a data set that opens.
    const TableCheck calendar = CheckTableFile(m1db_, kIcalUidTable, false);
    if (calendar.state == TableState::Unreadable || calendar.state == TableState::Problems) {
      problems += (problems.empty() ? "" : "\n") + m1db_.TableFile(kIcalUidTable).string() + ":\n" + calendar.detail;
      (calendar.state == TableState::Unreadable ? unreadableTables : problemTables).push_back(kIcalUidTable);
    }
  } catch (const TesmaError& e) {
    AppendErrorLog(kVerifyLabel, e.what());
    return false;
  }
  if (problems.empty()) return true;
  // The entries still read: the check passes, and the user learns what to do about it once.
  if (std::find(toldProblems_.begin(), toldProblems_.end(), name) == toldProblems_.end()) {
    toldProblems_.push_back(name);
    dialogs_.Message(DamageMessage(name, unreadableTables, problemTables));
  }
  AppendErrorLog(kVerifyLabel, problems);
  return true;
}

void DataModule::CheckOpenedDataSet() {
  CheckScope scope(checking_);
  unreadable_.clear();
  std::vector<std::string> problemTables;
  std::string log;
  for (const std::string& table : kOwnTables) {
    TableCheck check = CheckTableFile(m1db_, table, true);
    if (check.state == TableState::Unreadable) unreadable_.push_back(table);
    if (check.state == TableState::Problems) problemTables.push_back(table);
    if (check.state == TableState::Unreadable || check.state == TableState::Problems)
      log += (log.empty() ? "" : "\n") + m1db_.TableFile(table).string() + ":\n" + check.detail;
  }
  bool dropped = false;
  std::string text = DropDamagedReadings(true, log, dropped);
  if (log.empty()) return;
  // The checks of a switch or a backup tell of a damaged table that leaves the entries readable once.
  if (!problemTables.empty() || TableUnreadable(kIcalUidTable)) toldProblems_.push_back(currentDataName_);
  if (!unreadable_.empty() || !problemTables.empty())
    text += (text.empty() ? "" : "\r\n") + DamageMessage(currentDataName_, unreadable_, problemTables);
  dialogs_.Message(text);
  AppendErrorLog(kVerifyLabel, log);
}

void DataModule::CheckOpenedReadings() {
  CheckScope scope(checking_);
  std::string log;
  bool dropped = false;
  const std::string readings = DropDamagedReadings(true, log, dropped);
  if (!readings.empty()) dialogs_.Message(readings);
  if (!log.empty()) AppendErrorLog(kVerifyLabel, log);
}

std::string DataModule::DropDamagedReadings(bool quick, std::string& log, bool& dropped) {
  dropped = false;
  const std::string table = kYomiTable;
  const std::filesystem::path file = m1db_.TableFile(table);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  TableCheck check;
  try {
    check = CheckTableFile(m1db_, table, quick);
  } catch (const TesmaError&) {
    // Held by another program: nothing is known of its pages, and it stays.
    return {};
  }
  if (check.state == TableState::Sound) return {};
  std::string detail = check.detail;
  if (check.state == TableState::Missing) {
    // An empty file is where the table is made.
    if (std::filesystem::file_size(file, ec) == 0 || ec) return {};
    detail = table + ": 読みの表がありません (no table)";
  }
  log += (log.empty() ? "" : "\n") + file.string() + ":\n" + detail;
  // Neither connection may hold the file, nor may a journal left beside it meet a new file of its name.
  m2db_.Disconnect();
  m1db_.Disconnect();
  std::filesystem::path journal = file;
  journal += "-journal";
  std::filesystem::remove(journal, ec);
  if (!ec) std::filesystem::remove(file, ec);
  if (ec) {
    log += "\n" + file.string() + ": " + ec.message();
    return "データ " + currentDataName_ + " の " + table + ".dat が壊れていますが、削除できません (" +
           SystemErrorText(ec.value()) + ")。読みで探すことはできません。";
  }
  dropped = true;
  return ReadingsDroppedText(currentDataName_);
}

bool DataModule::EntriesUnreadable() const { return TableUnreadable(kYoteiTable) || TableUnreadable(kSelectTable); }

bool DataModule::TableUnreadable(std::string_view table) const {
  return std::any_of(unreadable_.begin(), unreadable_.end(), [&](const std::string& t) { return SameName(t, table); });
}

std::string DataModule::UnreadableNotice() const {
  return EntriesUnreadable() ? "データが壊れていて読めません　" : std::string();
}

void DataModule::RepairDataSet() {
  // The other connection may hold the same files; it opens again on its next use.
  m2db_.Disconnect();
  if (m1db_.Folder() != DataFolder()) m1db_.PointAt(DataFolder());
  std::string lines;
  bool lost = false;
  for (const std::string& table : kOwnTables) {
    std::error_code missing;
    if (MayBeMissing(table) && !std::filesystem::exists(m1db_.TableFile(table), missing)) continue;
    table1_.Close();
    table1_.SetTableName(table);
    RepairResult result;
    // A file of IcalUidTable that holds no table at all may have been damaged since the data set opened.
    const bool noTable = !m1db_.TableExists(table) && (TableUnreadable(table) || MayBeMissing(table));
    if (noTable) {
      // Nothing of it reads as a table: it is kept aside and the data set goes on with an empty one.
      const std::filesystem::path file = m1db_.TableFile(table);
      m1db_.Disconnect();
      std::filesystem::path aside = file;
      aside += ".破損";
      for (int n = 2; std::filesystem::exists(aside); ++n) {
        aside = file;
        aside += ".破損" + std::to_string(n);
      }
      std::error_code ec;
      std::filesystem::rename(file, aside, ec);
      if (ec)
        throw TesmaError(file.string() + " を " + aside.filename().string() + " にできません (" + ec.message() + ")");
      m1db_.Execute(table == kYoteiTable    ? kCreateYoteiTable
                    : table == kSelectTable ? kCreateSelectTable
                                            : kCreateIcalUidTable);
      if (table == kYoteiTable) CreateIndexesIfMissing();
      result.lost = -1;
      result.unreadableParts = 1;
      result.keptAs = aside;
    } else {
      result = m1db_.Repair(table);
    }
    lines += "\r\n" + std::string(TableWords(table)) + ": " + std::to_string(result.saved) + "件を保存しました。";
    if (result.lost > 0) {
      lines += "読めなかった " + std::to_string(result.lost) + "件は保存できませんでした。";
    } else if (result.lost < 0) {
      lines += "読めない所があり、そこにあった行は保存できませんでした。";
    } else if (result.unreadableParts > 0) {
      lines += "読めない所がありましたが、行はすべて保存しました。";
    }
    if (!result.keptAs.empty())
      lines += "元のファイルは " + result.keptAs.filename().string() + " として残してあります。";
    lost = lost || result.lost != 0;
  }
  {
    CheckScope scope(checking_);
    std::string log;
    bool dropped = false;
    const std::string readings = DropDamagedReadings(false, log, dropped);
    if (dropped) {
      lines += "\r\n読み: 壊れていたので削除しました。次に読みで探すときに作り直します。";
    } else if (!readings.empty()) {
      lines += "\r\n" + readings;
    }
    if (!log.empty()) AppendErrorLog(kVerifyLabel, log);
  }
  const bool choicesWereUnreadable = TableUnreadable(kSelectTable);
  unreadable_.clear();
  if (choicesWereUnreadable) LoadChoiceLists();
  dialogs_.Message("データを修復しました。" + lines +
                   (lost ? "\r\nバックアップがあれば「復元」で戻すこともできます。" : std::string()));
}

}  // namespace tesma
