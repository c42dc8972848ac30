/*
 * Moves the alarms still to come from an SQLite table into the text alarm files, then deletes the
 * table's files. ConvertEarlierAlarmTable first reads all rows into lines grouped by target file,
 * then merges each group into its file, then deletes. Nothing is written before the whole table
 * has been read, and nothing is deleted before every file is written, so a TesmaError on the way
 * leaves the table for another attempt. ReadOnlyDatabase turns SQLite error codes into that
 * exception.
 */
#include "alarms/earlier_alarm_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "alarms/alarm_list.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "store/error_log.h"

namespace tesma {

namespace {

constexpr char kTableFile[] = "ArarmTable.DAT";

// Holds one connection and one statement. Call Prepare once, then Bind, then Step; the column
// readers are valid only after Step has returned true.
class ReadOnlyDatabase {
 public:
  explicit ReadOnlyDatabase(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) Fail();
  }
  // The statement must go first, because sqlite3_close refuses to close a connection that still
  // has one. Finalizing a null statement does nothing.
  ~ReadOnlyDatabase() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
  ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

  void Prepare(const char* sql) {
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail();
  }
  void Bind(int n, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, n, value) != SQLITE_OK) Fail();
  }
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail();
    return false;
  }
  // Columns are found by name because SELECT * leaves their order to the table. Case is ignored,
  // so "gikoku" finds "Gikoku".
  int Column(const char* name) const {
    for (int c = 0; c < sqlite3_column_count(stmt_); ++c) {
      if (sqlite3_stricmp(sqlite3_column_name(stmt_, c), name) == 0) return c;
    }
    throw TesmaError(std::string("ArarmTable に ") + name + " がありません");
  }
  bool IsNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  std::int32_t Int(int c) const { return static_cast<std::int32_t>(sqlite3_column_int64(stmt_, c)); }
  std::string Text(int c) const {
    // SQLite's buffer lasts only until the next step or conversion, so the text is copied; NULL
    // becomes an empty string.
    const unsigned char* t = sqlite3_column_text(stmt_, c);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  }

 private:
  [[noreturn]] void Fail() const { throw TesmaError(db_ ? sqlite3_errmsg(db_) : "SQLite を開けません"); }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// The earlier table kept its flags as booleans; text forms of them come from copies made by other tools.
bool Flag(const ReadOnlyDatabase& db, int c) {
  // The text is tested first because SQLite converts "True" to the integer 0. Numbers other than
  // 0, such as -1, count as set through the second test.
  std::string t = db.Text(c);
  if (t == "1" || t == "True" || t == "TRUE" || t == "true") return true;
  return db.Int(c) != 0;
}

// A data set the earlier table names; the name must be one folder of dat/, never a path out of it.
bool NamesDataSet(const Paths& paths, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return false;
  }
  std::error_code ec;
  return std::filesystem::is_directory(paths.DataFolder(name), ec);
}

// Every file of the program folder named ArarmTable with any extension (the table's index and memo
// files came with it).
std::vector<std::filesystem::path> TableFiles(const Paths& paths) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(paths.ProgramFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string lower = name;
    for (char& ch : lower) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    // The dot belongs to the prefix, so "ARARMTABLE.idx" matches and "ArarmTable2.DAT" does not.
    if (lower.rfind("ararmtable.", 0) == 0) files.push_back(it->path());
  }
  return files;
}

}  // namespace

bool ConvertEarlierAlarmTable(const Paths& paths, const Clock& clock, std::int32_t today, std::int32_t now) {
  const std::filesystem::path table = paths.File(kTableFile);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(table, ec)) return false;
  // Lines per file, in the table's order.
  std::map<std::filesystem::path, std::vector<std::string>> lines;
  try {
    ReadOnlyDatabase db(table);
    db.Prepare(
        "SELECT * FROM ArarmTable WHERE (Hizuke > ?) OR ((Hizuke = ?) AND (gikoku > ?)) ORDER BY Hizuke, Gikoku");
    db.Bind(1, today);
    db.Bind(2, today);
    // With the strict comparison in the query, now - 1 keeps an alarm of the current minute: for
    // now = 730 the bound value is 729, and a row at 730 is taken.
    db.Bind(3, now - 1);
    int hizuke = -1, gikoku = -1, kind = -1, wave = -1, id = -1, simple = -1, name = -1;
    while (db.Step()) {
      // The columns are looked up once, on the first row; a result without rows never reaches the
      // lookup.
      if (hizuke < 0) {
        hizuke = db.Column("Hizuke");
        gikoku = db.Column("gikoku");
        kind = db.Column("ArarmSyu");
        wave = db.Column("waveStr");
        id = db.Column("DataidNo");
        simple = db.Column("KantanChk");
        name = db.Column("Dataname");
      }
      // Without this flag a row cannot be assigned to the simple file or to a data set, so it is
      // passed over.
      if (db.IsNull(simple)) continue;
      ArarmType a;
      a.date = db.Int(hizuke);
      a.time = db.Int(gikoku);
      a.kind = db.Int(kind);
      a.sound = db.Text(wave);
      a.entryId = db.Int(id);
      a.active = true;
      a.simple = Flag(db, simple);
      if (!a.simple) {
        a.dataName = db.Text(name);
        if (!NamesDataSet(paths, a.dataName)) continue;
      }
      lines[AlarmFileOf(paths, a)].push_back(AlarmLineText(a));
    }
  } catch (const TesmaError& e) {
    AppendErrorLog(paths.ErrorLog(), clock, kErrorLabel,
                   table.string() + " を読めないのでアラームを移せません。ファイルはそのまま残します。\r\n" + e.what());
    return false;
  }
  // A failure at the second file leaves the first already written, which is why the merge below
  // must be repeatable.
  try {
    // A line already in its file came from an earlier attempt that could not finish.
    for (const auto& [file, added] : lines) {
      std::vector<std::string> all;
      if (std::filesystem::exists(file, ec)) all = ReadTextLines(file);
      for (const std::string& line : added) {
        // Lines are compared as whole text, so identical rows within the table also end up as one
        // line.
        if (std::find(all.begin(), all.end(), line) == all.end()) all.push_back(line);
      }
      WriteTextLines(file, all);
    }
  } catch (const TesmaError& e) {
    AppendErrorLog(paths.ErrorLog(), clock, kErrorLabel,
                   table.string() + " のアラームを書き込めません。ファイルはそのまま残します。\r\n" + e.what());
    return false;
  }
  // The error code form lets the loop go on to the next file when one cannot be removed.
  for (const auto& file : TableFiles(paths)) std::filesystem::remove(file, ec);
  return true;
}

}  // namespace tesma
