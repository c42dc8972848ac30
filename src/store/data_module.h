#pragma once

// The data set database: the two connections, the table layouts, creation and migration, the shared
// statement helpers, field definitions, choice lists, the startup password, checks and repair, and the
// data set operations that need no window. One DataModule lives for the whole run.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/choice_lists.h"
#include "store/definitions.h"
#include "store/engine.h"
#include "store/reading_table.h"

namespace tesma {

class Clock;
class Dialogs;
class Paths;

inline constexpr int kProgramVersion = 1062;
inline constexpr char kYoteiTable[] = "YoteiTable";
inline constexpr char kSelectTable[] = "SelectTable";

// The engine forms of the two layouts: AUTOINC is INTEGER PRIMARY KEY AUTOINCREMENT (ids never
// reused), Memo is TEXT, BOOLEAN holds 0/1, CHARACTER(n) texts are cut to n CP932 bytes on every write.
extern const char* const kCreateYoteiTable;
extern const char* const kCreateTimelineIndex;
extern const char* const kCreateTrashIndex;
extern const char* const kCreateMarkedIndex;
extern const char* const kCreateSelectTable;
// Which entry each imported calendar event became, so that importing it again updates that entry.
inline constexpr char kIcalUidTable[] = "IcalUidTable";
extern const char* const kCreateIcalUidTable;

// The wider SelectTable column that holds the password digest; SelectStr of the password row then holds
// kPasswordMarker, so every reader still sees that a password is set.
inline constexpr char kPasswordDigestColumn[] = "PasswordDigest";
inline constexpr char kPasswordMarker[] = "$argon2id$";

// Argon2id work factors of the stored password digest.
struct PasswordCost {
  unsigned long long opsLimit;
  std::size_t memLimit;
  static PasswordCost Interactive();
  // The smallest factors libsodium accepts; for tests under sanitizers only.
  static PasswordCost Minimum();
};

// The ORDER BY list for sort keys ("timeline,time1", "koumoku2 DESC"): YoteiTable columns only, text
// columns in CP932 order. Throws TesmaError naming a key that is no column.
std::string OrderByOf(std::string_view sortKeys);

// Why a name cannot be a data set's folder name; empty when it can.
std::string DataSetNameProblem(std::string_view name);

enum class NewDataSetResult { Created, EmptyName, InvalidName, Exists, Declined };

// The settings of a data set's Ver.ini that the main window applies after a switch.
struct DataSetSettings {
  int yearStartMonth = 1;
  std::string sortKeys;
};

class DataModule {
 public:
  DataModule(const Paths& paths, Dialogs& dialogs, const Clock& clock,
             PasswordCost passwordCost = PasswordCost::Interactive());
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;

  const Paths& GetPaths() const { return paths_; }
  Connection& M1db() { return m1db_; }
  Connection& M2db() { return m2db_; }
  // The table cursors on m1db and m2db.
  TableCursor& Table() { return table1_; }
  TableCursor& Table2() { return table2_; }
  // Whether the readings of m1db's data set follow its entries' texts.
  ReadingWatch& Readings() { return readings_; }

  const std::string& CurrentDataName() const { return currentDataName_; }
  void SetCurrentDataName(std::string name) { currentDataName_ = std::move(name); }
  // ProgramFolder/dat/CurrentDataName.
  std::filesystem::path DataFolder() const;

  // ---- database ----
  // Makes the engine's private folder and points m1db at the current data set.
  void OpenDataSetDatabase();
  void CreateTablesIfMissing();
  // Makes the indexes YoteiTable's columns allow; those that exist are left as they are.
  void CreateIndexesIfMissing();
  void MigrateDataSet();
  // Throws TesmaError (the table is missing, or the engine refuses).
  void AddColumnIfMissing(std::string_view table, std::string_view column, std::string_view typeText);
  // Reports an engine error (message box and errorLog.txt) and returns false; the caller goes on.
  bool ExecuteStatement(std::string_view sql, const Params& params = {});
  // The number of rows of a row-returning statement; 0 after a reported error.
  int CountRows(std::string_view selectText, const Params& params = {});
  // Whether a row-returning statement gives any row, without reading past the first; false after a
  // reported error.
  bool AnyRow(std::string_view selectText, const Params& params = {});
  // The highest value of column among the rows of selectText; 0 when there is none.
  std::int64_t MaxValueOf(std::string_view selectText, std::string_view column, const Params& params = {});
  std::string ReadMemo(std::int64_t idNo);
  // Writes the memo of entry idNo and the reading of its start; false when there is no such entry.
  bool WriteMemo(std::int64_t idNo, const std::string& text);
  // "データ <name> がエラーです。" + CR LF + message in a box, and an "エラー" entry in errorLog.txt.
  void ReportDatabaseError(const std::string& engineMessage);
  void AppendErrorLog(std::string_view label, std::string_view message);

  // ---- field definitions ----
  // The data set's own kihon.dat, else the default one beside the program. An own file that does not
  // read is named in a box and the default one is used. False when no definition file is found.
  bool LoadDefinitions();
  const DefinitionTable& Definitions() const { return definitions_; }
  std::string DisplayNameOf(std::string_view fieldName) const;
  // The title of choice list n: the display name of field "select" + n.
  std::string ChoiceListTitle(int n) const;

  // ---- choice lists ----
  void LoadChoiceLists();
  const ChoiceLists& Choices() const { return choices_; }
  std::string ChoiceText(int listNumber, std::int64_t id) const { return choices_.ChoiceText(listNumber, id); }

  // ---- startup password ----
  // Points m1db at that data set and reads its password row; returns whether a password is set.
  bool LoadStartupPassword(const std::string& dataName);
  bool StartupPasswordSet() const { return !passwordText_.empty(); }
  // Whether typed (blanks at its ends dropped) is the loaded data set's password. Keeps no copy. A
  // plain row of an earlier release that matches is replaced by the digest at once (a failure to write
  // it is logged; the password still counts as right).
  bool PasswordMatches(std::string_view typed);
  // Writes the current data set's password row: the digest of text (blanks at its ends dropped), or no
  // password for an empty text.
  void StorePassword(std::string_view text);
  // The in-memory password only; the stored row stays.
  void ForgetStartupPassword();

  // ---- checks and repair ----
  // Checks the tables of folder/name (YoteiTable, SelectTable, and IcalUidTable when there is one; the
  // readings are never a reason to refuse it); logs "ベリファイ" and returns false when a table cannot
  // be read.
  // Problems the check lists in a table that still reads are logged, the user is told once per data
  // set and run to run メンテナンス, and the check passes. Leaves m1db pointed at that folder and the
  // table cursor open on its SelectTable.
  bool CheckDataSet(const std::filesystem::path& folder, const std::string& name);
  // The check of the current data set's tables as it opens (the engine's quick check for a table file
  // of up to 8 MB, its header and definitions for a larger one): one message for whatever it finds,
  // logged. A table that cannot be read is never made again over its file, and the view says so
  // instead of showing an empty data set, until a repair, a restore or a switch.
  void CheckOpenedDataSet();
  // The readings' part of that check, for a data set switched to (its own tables passed the switch's
  // check): a damaged YomiTable.dat is dropped, the user told, and the next search by reading takes the
  // readings again.
  void CheckOpenedReadings();
  // The tables of the current data set that could not be read when it opened.
  bool TableUnreadable(std::string_view table) const;
  // Whether YoteiTable or SelectTable could not be read when the data set opened.
  bool EntriesUnreadable() const;
  // What the view says in place of an empty list while a table cannot be read; empty otherwise.
  std::string UnreadableNotice() const;
  // Rebuilds the tables of the current data set (YoteiTable, SelectTable, and IcalUidTable when there is
  // one) from every row that reads, drops a damaged YomiTable.dat, and shows "データを修復しました。"
  // with the rows saved and lost. Throws TesmaError.
  void RepairDataSet();

  // ---- data sets ----
  std::vector<std::string> DataSetList() const;
  // The checks and steps of the new data set window's OK: messages through Dialogs, the folder with its
  // kihon.dat, and m1db pointed at it with CurrentDataName set when the result is Created.
  NewDataSetResult CreateDataSet(const std::string& name, bool carryOverDefinitions);
  // What the main window does to the store after a data set was made from its menu: tables, the year
  // base month 1, definitions, choice lists, no password, the name remembered in Haset.ini.
  void SettleNewDataSet();
  // Switch step 3: checks the chosen data set. On failure shows "このデータは破損していますので変更ができ
  // ません。", points m1db back at the current data set and returns false.
  bool CheckSwitchTarget(const std::string& name);
  // Switch step 5: the user gave up at the password prompt.
  void CancelSwitch();
  // Switch step 6: makes name current and brings its database, definitions and lists in.
  DataSetSettings SwitchDataSet(const std::string& name);
  DataSetSettings ReadDataSetSettings() const;
  // The folder "データフォルダを開く" opens.
  std::filesystem::path DataFolderToOpen() const;

 private:
  const Paths& paths_;
  Dialogs& dialogs_;
  const Clock& clock_;
  PasswordCost passwordCost_;
  Connection m1db_;
  Connection m2db_;
  TableCursor table1_;
  TableCursor table2_;
  std::string currentDataName_;
  DefinitionTable definitions_;
  ChoiceLists choices_;
  // SelectStr of the password row (a plain password of an earlier release, or the marker) and the digest.
  std::string passwordText_;
  std::string passwordDigest_;
  // The data set whose password row was read.
  std::filesystem::path passwordFolder_;
  void ReplacePlainPassword(std::string_view password);
  // Table names whose files the opening check could not read.
  std::vector<std::string> unreadable_;
  // Data sets already told of problems this run.
  std::vector<std::string> toldProblems_;
  // The engine error the connections logged last, so that reporting it does not log it twice.
  std::string lastLoggedEngineError_;
  // While a check runs its engine errors are its result, logged as its own entry.
  bool checking_ = false;
  void LogEngineError(const std::string& text);
  // Drops the current data set's YomiTable.dat when its check finds it damaged; returns the user's
  // words for it (empty when it is sound or absent), adds what was found to log, and tells whether the
  // file is gone.
  std::string DropDamagedReadings(bool quick, std::string& log, bool& dropped);
  // Last, so that it keeps the readings' state while m1db still holds the files.
  ReadingWatch readings_{m1db_};
};

}  // namespace tesma
