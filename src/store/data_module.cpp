#include "store/data_module.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/ini.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "store/error_log.h"
#include "store/reading_table.h"

namespace tesma {

const char* const kCreateYoteiTable =
    "CREATE TABLE IF NOT EXISTS \"YoteiTable\" (\"idNo\" INTEGER PRIMARY KEY AUTOINCREMENT,\"timeline\" INTEGER,"
    "\"time1\" SMALLINT,\"time2\" SMALLINT,\"koumoku1\" CHARACTER(250),\"koumoku2\" CHARACTER(250),"
    "\"koumoku3\" CHARACTER(250),\"koumoku4\" CHARACTER(250),\"koumoku5\" CHARACTER(250),"
    "\"koumoku6\" CHARACTER(250),\"koumoku7\" CHARACTER(250),\"koumoku8\" CHARACTER(250),"
    "\"koumoku9\" CHARACTER(250),\"koumoku10\" CHARACTER(250),\"URL\" CHARACTER(250),\"select1\" SMALLINT,"
    "\"select2\" SMALLINT,\"select3\" SMALLINT,\"Memo\" TEXT,\"DelChk\" BOOLEAN,\"keyid\" INTEGER,"
    "\"TyusyutuChk\" BOOLEAN)";
// The view query is a range scan on the date; with the start time beside it, the usual order
// (timeline,time1) comes straight from the index without a sort. The trash flag in the index lets a
// period's live rows be counted and stepped over without reading the table, whose rows of one period
// lie all over the file; only the rows actually read are sought there.
const char* const kCreateTimelineIndex =
    "CREATE INDEX IF NOT EXISTS \"YoteiTimeline\" ON \"YoteiTable\" (\"timeline\",\"time1\",\"DelChk\")";
// Partial indexes hold only the few rows in the trash or marked by an extraction, so asking whether
// there are any, or listing them, reads those rows alone and the writes of ordinary entries do not
// touch them.
const char* const kCreateTrashIndex =
    "CREATE INDEX IF NOT EXISTS \"YoteiTrash\" ON \"YoteiTable\" (\"DelChk\") WHERE \"DelChk\"=1";
const char* const kCreateMarkedIndex =
    "CREATE INDEX IF NOT EXISTS \"YoteiMarked\" ON \"YoteiTable\" (\"timeline\") WHERE \"TyusyutuChk\"=1";
const char* const kCreateSelectTable =
    "CREATE TABLE IF NOT EXISTS \"SelectTable\" (\"idNo\" INTEGER PRIMARY KEY AUTOINCREMENT,\"id\" SMALLINT,"
    "\"selectSyu\" SMALLINT,\"SortNo\" SMALLINT,\"SelectStr\" CHARACTER(30),\"key\" CHARACTER(1),"
    "\"HyojiChk\" BOOLEAN)";
const char* const kCreateIcalUidTable =
    "CREATE TABLE IF NOT EXISTS \"IcalUidTable\" (\"uid\" TEXT NOT NULL,\"recurrence\" TEXT NOT NULL,"
    "\"idNo\" INTEGER NOT NULL,PRIMARY KEY (\"uid\",\"recurrence\"))";

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsName(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

struct YoteiColumn {
  const char* name;
  bool text;
};
constexpr YoteiColumn kYoteiColumns[] = {
    {"idNo", false},    {"timeline", false},    {"time1", false},   {"time2", false},    {"koumoku1", true},
    {"koumoku2", true}, {"koumoku3", true},     {"koumoku4", true}, {"koumoku5", true},  {"koumoku6", true},
    {"koumoku7", true}, {"koumoku8", true},     {"koumoku9", true}, {"koumoku10", true}, {"URL", true},
    {"select1", false}, {"select2", false},     {"select3", false}, {"Memo", true},      {"DelChk", false},
    {"keyid", false},   {"TyusyutuChk", false},
};

}  // namespace

std::string OrderByOf(std::string_view sortKeys) {
  std::string clause;
  for (int n = 1; n <= FieldCount(sortKeys); ++n) {
    std::string key = Trim(FieldOf(sortKeys, n));
    bool descending = false;
    auto blank = key.find_last_of(' ');
    if (blank != std::string::npos && EqualsNoCase(Trim(key.substr(blank + 1)), "desc")) {
      descending = true;
      key = Trim(key.substr(0, blank));
    }
    auto column = std::find_if(std::begin(kYoteiColumns), std::end(kYoteiColumns),
                               [&](const YoteiColumn& c) { return EqualsNoCase(c.name, key); });
    if (column == std::end(kYoteiColumns)) throw TesmaError("並べ替えの項目 " + key + " がありません");
    clause += clause.empty() ? "" : ",";
    clause += std::string("\"") + column->name + "\"";
    if (column->text) clause += std::string(" COLLATE ") + kCp932Collation;
    if (descending) clause += " DESC";
  }
  if (clause.empty()) throw TesmaError("並べ替えの項目がありません");
  return clause;
}

PasswordCost PasswordCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

DataModule::DataModule(const Paths& paths, Dialogs& dialogs, const Clock& clock, PasswordCost passwordCost)
    : paths_(paths),
      dialogs_(dialogs),
      clock_(clock),
      passwordCost_(passwordCost),
      m1db_("m1db", paths.TempFolder() / "m1db.db"),
      m2db_("m2db", paths.TempFolder() / "m2db.db"),
      table1_(m1db_),
      table2_(m2db_) {
  if (sodium_init() < 0) throw TesmaError("libsodium を初期化できません");
  m1db_.SetErrorSink([this](const std::string& text) { LogEngineError(text); });
  m2db_.SetErrorSink([this](const std::string& text) { LogEngineError(text); });
}

void DataModule::LogEngineError(const std::string& text) {
  if (checking_) return;
  // The engine error is on its way to the user; a log that cannot be written must not take its place.
  try {
    AppendErrorLog(kErrorLabel, text);
    lastLoggedEngineError_ = text;
  } catch (const TesmaError&) {
    lastLoggedEngineError_.clear();
  }
}

std::filesystem::path DataModule::DataFolder() const { return paths_.DataFolder(currentDataName_); }

void DataModule::OpenDataSetDatabase() {
  // The engine's private folder on this platform: the connections' own small main files live there.
  std::error_code ec;
  std::filesystem::create_directories(paths_.TempFolder(), ec);
  if (ec) throw TesmaError(paths_.TempFolder().string() + " を作成できません (" + ec.message() + ")");
  m1db_.PointAt(DataFolder());
  CheckOpenedDataSet();
}

void DataModule::CreateTablesIfMissing() {
  std::filesystem::path folder = DataFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw TesmaError(folder.string() + " を作成できません (" + ec.message() + ")");
  if (m1db_.Folder() != folder) m1db_.PointAt(folder);
  // A file that is there but cannot be read holds the user's entries still: it is never made anew.
  if (!m1db_.TableExists(kYoteiTable) && !TableUnreadable(kYoteiTable) && ExecuteStatement(kCreateYoteiTable))
    CreateIndexesIfMissing();
  if (!m1db_.TableExists(kSelectTable) && !TableUnreadable(kSelectTable)) ExecuteStatement(kCreateSelectTable);
}

void DataModule::CreateIndexesIfMissing() {
  if (!m1db_.TableExists(kYoteiTable)) return;
  // A data set of an early release may lack a column an index needs; it goes without that index.
  bool hasDelChk = false, hasTyusyutuChk = false;
  for (const auto& c : m1db_.ColumnsOf(kYoteiTable)) {
    hasDelChk = hasDelChk || EqualsNoCase(c.name, "DelChk");
    hasTyusyutuChk = hasTyusyutuChk || EqualsNoCase(c.name, "TyusyutuChk");
  }
  try {
    // Earlier data sets have the timeline index without the trash flag: it is made anew, in one step.
    Rows flag = m1db_.Select("SELECT count(*) FROM pragma_index_info('YoteiTimeline') WHERE name='DelChk'");
    if (hasDelChk && VariantInt(flag.At(0, 0), 0) == 0) {
      Transaction transaction(m1db_);
      m1db_.Execute("DROP INDEX IF EXISTS \"YoteiTimeline\"");
      m1db_.Execute(kCreateTimelineIndex);
      transaction.Commit();
    }
  } catch (const TesmaError& e) {
    ReportDatabaseError(e.what());
  }
  if (hasDelChk) ExecuteStatement(kCreateTrashIndex);
  if (hasTyusyutuChk) ExecuteStatement(kCreateMarkedIndex);
}

void DataModule::MigrateDataSet() {
  std::filesystem::path folder = DataFolder();
  std::filesystem::path verIni = VerIniOf(folder);
  std::int32_t version = NumberOf(ReadSetting(verIni, ver::kVersion));
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec) && !EntriesUnreadable()) {
    if (m1db_.Folder() != folder) m1db_.PointAt(folder);
    if (version == 0) {
      // One transaction: the columns come all at once or not at all.
      Transaction transaction(m1db_);
      for (int n = 4; n <= 10; ++n) AddColumnIfMissing(kYoteiTable, "koumoku" + std::to_string(n), "CHARACTER(250)");
      transaction.Commit();
    }
    // Data sets made before an index existed get it here; on later starts this changes nothing.
    CreateIndexesIfMissing();
    UpgradeDefinitionFile(paths_.ProgramFolder());
    UpgradeDefinitionFile(folder);
  }
  if (version < 1052) WriteSetting(verIni, ver::kVersion, std::to_string(kProgramVersion));
}

void DataModule::AddColumnIfMissing(std::string_view table, std::string_view column, std::string_view typeText) {
  if (!IsName(table) || !IsName(column)) throw TesmaError("列 " + std::string(column) + " を追加できません");
  bool typeOk = !typeText.empty() && std::all_of(typeText.begin(), typeText.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == ' ' || c == ',';
  });
  if (!typeOk) throw TesmaError("列の型 " + std::string(typeText) + " は使えません");
  for (const auto& c : m1db_.ColumnsOf(table))
    if (EqualsNoCase(c.name, column)) return;
  m1db_.Execute("ALTER TABLE \"" + std::string(table) + "\" ADD \"" + std::string(column) + "\" " +
                std::string(typeText));
}

void DataModule::ReportDatabaseError(const std::string& engineMessage) {
  const bool logged =
      !lastLoggedEngineError_.empty() && engineMessage.find(lastLoggedEngineError_) != std::string::npos;
  lastLoggedEngineError_.clear();
  // While a table is known to be unreadable the user has been told once what to do; every failed
  // read would only repeat it.
  if (!EntriesUnreadable()) dialogs_.Message("データ " + currentDataName_ + " がエラーです。\r\n" + engineMessage);
  if (!logged) AppendErrorLog(kErrorLabel, engineMessage);
}

void DataModule::AppendErrorLog(std::string_view label, std::string_view message) {
  tesma::AppendErrorLog(paths_.ErrorLog(), clock_, label, message);
}

bool DataModule::ExecuteStatement(std::string_view sql, const Params& params) {
  try {
    m1db_.Execute(sql, params);
    return true;
  } catch (const TesmaError& e) {
    ReportDatabaseError(e.what());
    return false;
  }
}

int DataModule::CountRows(std::string_view selectText, const Params& params) {
  try {
    Rows rows = m1db_.Select("SELECT count(*) FROM (" + std::string(selectText) + ")", params);
    return static_cast<int>(VariantInt(rows.At(0, 0), 0));
  } catch (const TesmaError& e) {
    ReportDatabaseError(e.what());
    return 0;
  }
}

bool DataModule::AnyRow(std::string_view selectText, const Params& params) {
  try {
    Rows rows = m1db_.Select("SELECT EXISTS (" + std::string(selectText) + ")", params);
    return VariantInt(rows.At(0, 0), 0) != 0;
  } catch (const TesmaError& e) {
    ReportDatabaseError(e.what());
    return false;
  }
}

std::int64_t DataModule::MaxValueOf(std::string_view selectText, std::string_view column, const Params& params) {
  if (!IsName(column)) throw TesmaError("列名 " + std::string(column) + " は使えません");
  Rows rows = m1db_.Select(std::string(selectText) + " ORDER BY \"" + std::string(column) + "\" DESC LIMIT 1", params);
  if (rows.Eof()) return 0;
  return VariantInt(rows.Field(column), 0);
}

std::string DataModule::ReadMemo(std::int64_t idNo) {
  if (idNo <= 0) return {};
  Rows rows = m1db_.Select("SELECT idNo,Memo FROM YoteiTable WHERE idNo=?", {idNo});
  if (rows.Eof()) return {};
  return VariantText(rows.Field("Memo"), "");
}

bool DataModule::WriteMemo(std::int64_t idNo, const std::string& text) {
  ScopedTable table(table1_, kYoteiTable);
  if (!table->Locate("idNo", idNo)) return false;
  // The memo and the reading of its start are one write.
  Transaction transaction(m1db_);
  table->Edit();
  table->SetField("Memo", text);
  table->Post();
  ReadEntryAgain(m1db_, idNo);
  transaction.Commit();
  return true;
}

bool DataModule::LoadDefinitions() {
  const std::filesystem::path file = DefinitionFileOf(DataFolder(), paths_.ProgramFolder());
  const std::filesystem::path shipped = paths_.ShippedFile(kDefinitionFileName);
  if (file == shipped) return LoadDefinitionFile(file, definitions_);
  std::string problem;
  try {
    if (LoadDefinitionFile(file, definitions_)) return true;
    problem = std::string(kDefinitionStart) + " の行がありません";
  } catch (const TesmaError& e) {
    problem = e.what();
  }
  // A data set's own definitions that were hand-edited into something unreadable must not keep its
  // entries from being shown: the program's default definitions stand in, and the file is left for
  // the user to mend.
  dialogs_.Message(file.string() + " を読み込めませんので、既定の定義 " + shipped.string() + " を使います。\r\n" +
                   problem);
  return LoadDefinitionFile(shipped, definitions_);
}

std::string DataModule::DisplayNameOf(std::string_view fieldName) const {
  return tesma::DisplayNameOf(definitions_, fieldName);
}

std::string DataModule::ChoiceListTitle(int n) const { return DisplayNameOf("select" + std::to_string(n)); }

void DataModule::LoadChoiceLists() {
  if (TableUnreadable(kSelectTable)) {
    choices_.Reset();
    return;
  }
  choices_.Load(m1db_);
}

}  // namespace tesma
