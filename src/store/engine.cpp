/*
 * Runs SQL over a folder in which a stored table is an SQLite file of its own, attached to one
 * connection under a schema named after the table. PointAt only notes the folder; the first call
 * that needs the database opens it, attaches the table files found there and puts write guards on
 * them. A statement then goes through Prepare, which owns it in a cache, Bind, and a stepping loop
 * that ends in FinishStep, while CREATE statements are first routed to the right file. TableCursor
 * walks and edits a single table by rowid through the same calls, and is closed when its table is
 * detached or the connection ends. Repair works beside all this: it detaches the table, rebuilds
 * its file through handles of its own and attaches the result.
 */
#include "store/engine.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "common/sjis.h"
#include "common/tesma_error.h"

namespace tesma {
namespace {

// SQLite passes LockRetry the number of earlier calls for the same lock, so a busy file is waited
// for 15 times 100 ms, about 1.5 seconds, before the statement fails as busy.
constexpr int kLockRetries = 15;
constexpr int kLockWaitMs = 100;
constexpr std::size_t kStatementCacheSize = 64;
constexpr int kMaxAttachedTables = 9;  // SQLite's limit of 10 attached files, less one spare
// Page cache per table file, in KiB: a year view of a large data set reads pages spread over the whole
// file, and a refresh should find them in memory.
constexpr int kCacheKib = 32768;

// The maps of attached and refused tables, the schema names and the guard names use this form, so
// a table is found whatever the letter case in a statement.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A table name becomes a file name as well as part of a statement, so it is held to ASCII letters,
// digits and "_", with no leading digit. This keeps dots, path separators and quotes out of both.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A quote inside the name is doubled, as SQL asks: a"b becomes "a""b".
std::string Quote(std::string_view identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// The suffix also keeps the schema apart from SQLite's own "main" and "temp": a table called Temp
// lives in temp_dat.
std::string SchemaNameOf(std::string_view table) { return Lower(table) + "_dat"; }

int LockRetry(void*, int attempts) {
  if (attempts >= kLockRetries) return 0;
  sqlite3_sleep(kLockWaitMs);
  return 1;
}

// Indexes on columns with this collation are stored in the order it gives. If the order changed,
// indexes already in the files would no longer match it, and lookups through them could miss rows
// until a REINDEX.
int CompareCp932(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return Cp932Compare(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
                      std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

// tesma_over(limit1, value1, limit2, value2, ...): 1 when some text is longer than its CP932 limit.
void TextTooLong(sqlite3_context* context, int argc, sqlite3_value** argv) {
  for (int i = 0; i + 1 < argc; i += 2) {
    sqlite3_value* v = argv[i + 1];
    // NULL and numbers have no length in characters and pass unchecked.
    if (sqlite3_value_type(v) != SQLITE_TEXT) continue;
    int limit = sqlite3_value_int(argv[i]);
    int bytes = sqlite3_value_bytes(v);
    // A character never takes more CP932 bytes than UTF-8 bytes.
    if (bytes <= limit) continue;
    // Only a text whose UTF-8 form exceeds the limit is measured in CP932. With limit 10, 予定表 (9
    // bytes) is passed above; 予定管理 takes 12 bytes in UTF-8 but 8 in CP932, so it is measured here
    // and also passes.
    std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<std::size_t>(bytes));
    if (Cp932Length(text) > static_cast<std::size_t>(limit)) {
      sqlite3_result_int(context, 1);
      return;
    }
  }
  sqlite3_result_int(context, 0);
}

// tesma_cut(value, limit): the text cut to limit CP932 bytes on a whole character.
void CutText(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    // A value that is not text goes back unchanged, so NULL stays NULL and a number keeps its
    // type.
    sqlite3_result_value(context, argv[0]);
    return;
  }
  std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                        static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  std::string cut = Cp932CutToBytes(text, sqlite3_value_int(argv[1]));
  // SQLITE_TRANSIENT makes SQLite copy the bytes before this returns; cut is destroyed right
  // after.
  sqlite3_result_text(context, cut.data(), static_cast<int>(cut.size()), SQLITE_TRANSIENT);
}

// Reads the length from a declared type: "CHARACTER(20)" gives 20. The result is 0, meaning no
// limit, for a type without "char" in it, without a bracket, or without a digit directly after the
// bracket.
int CharacterLimitOf(std::string_view declaredType) {
  std::string t = Lower(declaredType);
  if (t.find("char") == std::string::npos) return 0;
  auto open = t.find('(');
  if (open == std::string::npos) return 0;
  int n = 0;
  for (std::size_t i = open + 1; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
    n = n * 10 + (t[i] - '0');
  return n;
}

bool HasSqliteHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  // The comparison covers 16 bytes, the 15 characters and the zero byte after them. A file shorter
  // than that fails on gcount, so an empty file is not taken for a table.
  return in.gcount() == 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// Asks the system to write a file's data, or a folder's entries, to disk. It is done as far as
// possible: a path that does not open is passed over, and the caller is not told.
void SyncPath(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A word or quoted identifier of a statement, for routing CREATE statements to their files.
struct Token {
  // For a quoted name, text holds the name without its quotes, while begin and end still enclose
  // them in the statement. RouteDefinition relies on begin to put a schema directly before the
  // name as it was written. At the end of the statement text is empty and begin equals end.
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
};

class Tokens {
 public:
  // Keeps a view of the statement, not a copy, so the statement must outlive this object. It knows
  // words, quoted names and single characters but not comments or string literals, which is enough
  // for the opening words of a CREATE.
  explicit Tokens(std::string_view sql) : sql_(sql) {}
  Token Next() {
    while (pos_ < sql_.size() && std::isspace(static_cast<unsigned char>(sql_[pos_]))) ++pos_;
    Token t;
    t.begin = pos_;
    if (pos_ >= sql_.size()) {
      t.end = pos_;
      return t;
    }
    char c = sql_[pos_];
    if (c == '"' || c == '[' || c == '`') {
      char close = c == '[' ? ']' : c;
      ++pos_;
      while (pos_ < sql_.size()) {
        if (sql_[pos_] == close) {
          // Inside double quotes a doubled quote stands for one: "a""b" reads as a"b. A quote that
          // is never closed takes the rest of the statement.
          if (close == '"' && pos_ + 1 < sql_.size() && sql_[pos_ + 1] == '"') {
            t.text += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        t.text += sql_[pos_++];
      }
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      while (pos_ < sql_.size() && (std::isalnum(static_cast<unsigned char>(sql_[pos_])) || sql_[pos_] == '_'))
        t.text += sql_[pos_++];
    } else {
      t.text = std::string(1, c);
      ++pos_;
    }
    t.end = pos_;
    return t;
  }
  // The next character after blanks, without consuming it.
  char Peek() {
    std::size_t p = pos_;
    while (p < sql_.size() && std::isspace(static_cast<unsigned char>(sql_[p]))) ++p;
    return p < sql_.size() ? sql_[p] : '\0';
  }

 private:
  std::string_view sql_;
  std::size_t pos_ = 0;
};

std::string FirstWord(std::string_view sql) { return Lower(Tokens(sql).Next().text); }

}  // namespace

// ---- Rows ----

int Rows::ColumnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (EqualsNoCase(names_[i], name)) return static_cast<int>(i);
  return -1;
}

Value Rows::Field(std::string_view name) const {
  int column = ColumnIndex(name);
  // The name is checked before the row, so a misspelt field is reported as such even when the
  // result has no rows.
  if (column < 0) throw TesmaError("フィールド " + std::string(name) + " がありません");
  if (Eof()) throw TesmaError("現在の行がありません");
  return At(current_, column);
}

Value Rows::At(int row, int column) const {
  const Cell& c = CellAt(row, column);
  switch (c.type) {
    case kInteger:
      return Value(c.integer);
    case kReal:
      return Value(c.real);
    case kText:
      return Value(texts_.substr(c.text.offset, c.text.length));
    default:
      return Value();
  }
}

// The view points into this result's text buffer and lasts only as long as that buffer, whereas At
// gives the text as a Value of its own. Numbers and NULL come back empty.
std::string_view Rows::TextAt(int row, int column) const {
  const Cell& c = CellAt(row, column);
  if (c.type != kText) return {};
  return std::string_view(texts_).substr(c.text.offset, c.text.length);
}

// ---- Connection ----

// The connection handles the engine errors of this scope itself; they reach nobody's log.
class QuietErrors {
 public:
  // A count, not a flag, because scopes nest: AttachExisting holds one while Attach opens another.
  // Errors are still thrown inside such a scope; only the report to the error sink is left out.
  explicit QuietErrors(Connection& connection) : connection_(connection) { ++connection_.quiet_; }
  ~QuietErrors() { --connection_.quiet_; }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  Connection& connection_;
};

void Connection::StatementDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

Connection::Connection(std::string name, std::filesystem::path mainFile)
    : name_(std::move(name)), mainFile_(std::move(mainFile)) {}

Connection::~Connection() { Disconnect(); }

// Nothing is opened here, so a folder that cannot be read shows up at the next statement rather
// than in this call. The old connection ends first, and with it its cursors, cached statements and
// any open transaction.
void Connection::PointAt(const std::filesystem::path& folder) {
  Disconnect();
  folder_ = folder;
}

// A hook may run statements on this connection, but its failure must not keep the connection from
// opening or closing, so standard exceptions end here.
void Connection::RunHook(const std::function<void()>& hook) {
  if (!hook) return;
  QuietErrors quiet(*this);
  try {
    hook();
  } catch (const std::exception&) {
  }
}

void Connection::Disconnect() {
  // The closing hook comes first, while the tables are still attached and usable. It is left out
  // inside a transaction, whose unfinished changes SQLite rolls back on closing.
  if (db_ && transactionDepth_ == 0) RunHook(closing_);
  for (TableCursor* cursor : cursors_) cursor->Detached();
  // Statements are finalized before the close: sqlite3_close_v2 would otherwise leave the database
  // open in the background until the last of them is gone.
  ClearStatementCache();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  attached_.clear();
  // attachCount_ is not set back, so a table attached after a reconnect gets a new serial, and
  // whoever kept the old one can tell that the attachment changed.
  attachSerial_.clear();
  refused_.clear();
  transactionDepth_ = 0;
}

std::filesystem::path Connection::TableFile(std::string_view table) const {
  return folder_ / (std::string(table) + ".dat");
}

std::uint64_t Connection::AttachSerial(std::string_view table) const {
  auto it = attachSerial_.find(Lower(table));
  // 0 stands for a table that is not attached.
  return it == attachSerial_.end() ? 0 : it->second;
}

bool Connection::TableExists(std::string_view table) const {
  // Looks only at the file, so it opens no connection and attaches nothing. True means an SQLite
  // file of that name is there, not that the table inside has been read.
  if (!IsIdentifier(table)) return false;
  // A file without the engine's header (empty, or cut short before its first page) holds no table.
  static constexpr char kHeader[] = "SQLite format 3";
  std::ifstream in(TableFile(table), std::ios::binary);
  char head[sizeof kHeader] = {};
  return in.read(head, sizeof head) && std::memcmp(head, kHeader, sizeof kHeader) == 0;
}

sqlite3* Connection::Db() {
  if (!db_) Open();
  return db_;
}

void Connection::Open() {
  if (folder_.empty()) throw TesmaError("データベース " + name_ + " のフォルダが設定されていません");
  std::error_code ec;
  std::filesystem::create_directories(mainFile_.parent_path(), ec);
  sqlite3* db = nullptr;
  // Each connection is used by one thread only, so SQLite's per-call locking is not needed.
  int rc = sqlite3_open_v2(mainFile_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand out a handle even when opening fails; it carries the message and still has
    // to be closed. The message is put together here because FailureText reads db_, which is not
    // set yet.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const std::string cause = EngineConditionText(rc);
    sqlite3_close_v2(db);
    ThrowEngineError(mainFile_.string() + ": " + (cause.empty() ? message : cause + " (" + message + ")"));
  }
  // Set before the first Prepare below: Prepare calls Db(), which would start Open again if db_
  // were still null.
  db_ = db;
  // Extended codes tell a read cut short from other I/O errors. Code that needs just the kind of
  // error masks with 0xff.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_handler(db_, LockRetry, nullptr);
  // The collation and both functions must be registered before a table is used: SQLite refuses a
  // statement that needs an unknown collation, and the write guards call both functions.
  sqlite3_create_collation_v2(db_, kCp932Collation, SQLITE_UTF8, nullptr, CompareCp932, nullptr);
  sqlite3_create_function_v2(db_, "tesma_over", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, TextTooLong, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db_, "tesma_cut", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CutText, nullptr,
                             nullptr, nullptr);
  try {
    RunPrepared(Prepare("PRAGMA temp_store=MEMORY", false));
    AttachExisting();
  } catch (...) {
    // Leaves db_ null, so the next statement tries a complete open again instead of working on a
    // half-prepared connection.
    Disconnect();
    throw;
  }
  RunHook(opened_);
}

// A folder that cannot be listed simply yields no tables; statements on them then fail by name.
void Connection::AttachExisting() {
  std::error_code ec;
  std::vector<std::string> tables;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& path = it->path();
    if (path.extension() != ".dat" || !IsIdentifier(path.stem().string())) continue;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || !HasSqliteHeader(path)) continue;
    tables.push_back(path.stem().string());
  }
  // A folder listing comes in no fixed order. Sorting makes it certain which nine tables are
  // attached when there are more; the others are attached on demand by Resolve or CheckTable if a
  // place is free.
  std::sort(tables.begin(), tables.end());
  QuietErrors quiet(*this);
  for (const auto& table : tables) {
    if (static_cast<int>(attached_.size()) >= kMaxAttachedTables) break;
    // A file the engine refuses stays out until it is used, and then says why; the others open.
    try {
      Attach(table, false);
    } catch (const TesmaError& e) {
      // The code belongs to the last call on db_, so it is read before anything else runs there.
      // Only damage is put off: another failure, such as a lock that outlasts the retries, ends
      // the whole opening.
      const int code = sqlite3_extended_errcode(db_) & 0xff;
      if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) throw;
      refused_[Lower(table)] = e.what();
    }
  }
}

// Attaching a missing file would create it, since the connection was opened with
// SQLITE_OPEN_CREATE. Callers that only expect a table therefore pass mayCreate false and get an
// error instead of an empty file. A table already attached is left as it is.
void Connection::Attach(const std::string& table, bool mayCreate) {
  if (!IsIdentifier(table)) throw TesmaError("テーブル名 " + table + " は使えません");
  if (attached_.count(Lower(table))) return;
  if (!mayCreate && !TableExists(table)) throw TesmaError("テーブル " + table + " がありません");
  if (static_cast<int>(attached_.size()) >= kMaxAttachedTables)
    throw TesmaError("データベース " + name_ + " に開けるテーブルの数を超えました");
  std::string schema = SchemaNameOf(table);
  sqlite3_stmt* attach = Prepare("ATTACH DATABASE ? AS " + Quote(schema), true);
  // Needs its own variable: Bind gives SQLite a pointer into this text, which must stay valid
  // until RunPrepared is done. Binding the path also means that quotes in a folder name need no
  // escaping.
  const Params file{TableFile(table).string()};
  Bind(attach, file);
  RunPrepared(attach);
  // Entered before the guards are made, because MakeWriteGuards looks the table up here and
  // ColumnsOf resolves it through the same map.
  attached_[Lower(table)] = {table, schema};
  attachSerial_[Lower(table)] = ++attachCount_;
  // The file's own state is read lazily; a damaged file reports itself when it is used, and does not
  // keep the other tables from opening.
  QuietErrors quiet(*this);
  try {
    // A negative cache_size counts KiB instead of pages, so 32768 gives each table file up to 32
    // MiB whatever its page size.
    RunPrepared(Prepare("PRAGMA " + Quote(schema) + ".cache_size=-" + std::to_string(kCacheKib), false));
    Rows mode = ReadRows(Prepare("PRAGMA " + Quote(schema) + ".journal_mode", false));
    // In WAL mode recent rows can sit in a second file beside the .dat, and a commit over several
    // attached files is atomic only for each file by itself. Going back to DELETE keeps a table
    // whole in its one file.
    if (mode.RowCount() == 1 && Lower(std::get<std::string>(mode.At(0, 0).v)) == "wal")
      RunPrepared(Prepare("PRAGMA " + Quote(schema) + ".journal_mode=DELETE", false));
    MakeWriteGuards(table);
  } catch (const TesmaError&) {
  }
}

void Connection::Detach(const std::string& table) {
  auto it = attached_.find(Lower(table));
  if (it == attached_.end()) return;
  for (TableCursor* cursor : cursors_)
    if (cursor->open_ && cursor->schema_ == it->second.second) cursor->Detached();
  // The guards name the schema that is about to go, so they are dropped while it is still
  // attached.
  DropWriteGuards(table);
  ClearStatementCache();
  // Copied out before the erase below destroys the entry it refers to; the DETACH still needs it.
  std::string schema = it->second.second;
  attached_.erase(it);
  attachSerial_.erase(Lower(table));
  RunPrepared(Prepare("DETACH DATABASE " + Quote(schema), false));
}

// Texts of CHARACTER(n) columns are cut to n CP932 bytes whichever statement writes them. The guards
// are TEMP triggers: they live in this connection only and never enter the table's file.
void Connection::MakeWriteGuards(const std::string& table) {
  // Starts from nothing, since the columns may have changed since the guards were last made.
  DropWriteGuards(table);
  auto [stored, schema] = attached_.at(Lower(table));
  std::vector<ColumnInfo> columns = ColumnsOf(stored);
  std::string when, set, names;
  for (const auto& c : columns) {
    if (c.maxBytes <= 0) continue;
    std::string limit = std::to_string(c.maxBytes);
    std::string column = Quote(c.name);
    when += (when.empty() ? "" : ",") + limit + ",NEW." + column;
    set += (set.empty() ? "" : ",") + column + "=tesma_cut(NEW." + column + "," + limit + ")";
    names += (names.empty() ? "" : ",") + column;
  }
  // A table without a length limit on any column needs no guard.
  if (set.empty()) return;
  std::string target = Quote(schema) + "." + Quote(stored);
  // For a column title CHARACTER(20) the guard reads: WHEN tesma_over(20,NEW."title") BEGIN UPDATE
  // ... SET "title"=tesma_cut(NEW."title",20). The inner UPDATE writes texts that already fit, so
  // WHEN is false for it and the cutting ends there. Its table carries no schema because SQLite
  // allows none on an UPDATE inside a trigger.
  std::string body =
      " WHEN tesma_over(" + when + ") BEGIN UPDATE " + Quote(stored) + " SET " + set + " WHERE rowid=NEW.rowid; END";
  std::string lower = Lower(table);
  RunPrepared(
      Prepare("CREATE TEMP TRIGGER " + Quote("tesma_cut_ins_" + lower) + " AFTER INSERT ON " + target + body, false));
  RunPrepared(Prepare(
      "CREATE TEMP TRIGGER " + Quote("tesma_cut_upd_" + lower) + " AFTER UPDATE OF " + names + " ON " + target + body,
      false));
}

void Connection::DropWriteGuards(const std::string& table) {
  std::string lower = Lower(table);
  RunPrepared(Prepare("DROP TRIGGER IF EXISTS temp." + Quote("tesma_cut_ins_" + lower), false));
  RunPrepared(Prepare("DROP TRIGGER IF EXISTS temp." + Quote("tesma_cut_upd_" + lower), false));
}

// An empty result means the table is not attached; its file may still exist.
std::string Connection::SchemaOfStored(std::string_view table) const {
  auto it = attached_.find(Lower(table));
  return it == attached_.end() ? std::string() : it->second.second;
}

// The statement belongs to the cache. The pointer is good only until the cache is next cleared,
// which any call with cache false does, so a caller binds and runs a statement before preparing
// another.
sqlite3_stmt* Connection::Prepare(std::string_view sql, bool cache) {
  sqlite3* db = Db();
  if (cache) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second.get();
  }
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  if (rc != SQLITE_OK) Fail();
  Statement stmt(raw);
  // SQLite reports success with no statement when the text holds only blanks or comments.
  if (!stmt) throw TesmaError("実行する文がありません");
  // SQLite compiles the first statement and leaves the rest unread. Refusing a rest other than
  // blanks and semicolons keeps a second statement from being dropped without notice.
  for (const char* p = tail; p < sql.data() + sql.size(); ++p)
    if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';')
      throw TesmaError("一度に実行できる文は一つだけです");
  if (!cache) {
    // Statements that change the schema are run once; the cache keeps them only until the next call.
    ClearStatementCache();
  } else if (cache_.size() >= kStatementCacheSize) {
    // A full cache is emptied as a whole; the statements in use come back as they are prepared
    // again.
    ClearStatementCache();
  }
  auto [it, inserted] = cache_.emplace(std::string(sql), std::move(stmt));
  return it->second.get();
}

void Connection::ClearStatementCache() {
  // The size hints are keyed by statement address. A later statement may get the address of a
  // finalized one, so both maps are cleared together.
  lastSize_.clear();
  cache_.clear();
}

// Tells a lock from the message alone, as the error is thrown with nothing but its text. It works
// only while messages carry the wording of EngineConditionText unchanged.
bool MeansLocked(std::string_view errorText) {
  return errorText.find(EngineConditionText(SQLITE_BUSY)) != std::string_view::npos ||
         errorText.find(EngineConditionText(SQLITE_LOCKED)) != std::string_view::npos;
}

std::string EngineConditionText(int resultCode) {
  // The low byte of an extended code is its primary code: a short read is 522, that is 2 * 256 +
  // 10, and 10 is SQLITE_IOERR. A code not listed gives an empty text, and callers then show the
  // engine's message alone.
  switch (resultCode & 0xff) {
    case SQLITE_FULL:
      return "ディスクの空きがありません";
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return "読み取り専用のため書き込めません";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "ほかのプログラムが使用中です。しばらくしてからやり直してください";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return "ファイルが壊れています。メンテナンスか復元で直してください";
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      return "ファイルを読み書きできません";
    default:
      return {};
  }
}

std::string Connection::FailureText(std::string engine) const {
  const std::string cause = db_ ? EngineConditionText(sqlite3_extended_errcode(db_)) : std::string();
  if (cause.empty()) return engine;
  // The user's words first, with the data set's folder; the engine's own text stays for the log.
  return "データ " + folder_.filename().string() + ": " + cause + " (" + engine + ")";
}

namespace {

std::string WithCondition(int resultCode, std::string engineMessage) {
  const std::string cause = EngineConditionText(resultCode);
  return cause.empty() ? engineMessage : cause + " (" + engineMessage + ")";
}

}  // namespace

void Connection::Fail(std::string_view context) {
  std::string engine = db_ ? sqlite3_errmsg(db_) : "database is not open";
  // A statement on a table whose file the engine refused to open names the damage, not a missing table.
  for (const auto& [table, text] : refused_)
    if (Lower(engine).find("no such table: " + table) != std::string::npos) ThrowEngineError(text);
  if (!context.empty()) engine = std::string(context) + ": " + engine;
  ThrowEngineError(FailureText(std::move(engine)));
}

void Connection::ThrowEngineError(const std::string& text) {
  // The sink hears of errors that pass through here. Those thrown directly, such as a wrong number
  // of parameters or an unknown table, reach only the caller.
  if (errorSink_ && quiet_ == 0) errorSink_(text);
  throw TesmaError(text);
}

void Connection::Bind(sqlite3_stmt* stmt, const Params& params) {
  // SQLite refuses to bind to a statement that has been stepped and not reset.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  // SQLite would take a parameter without a value as NULL, so a WHERE could quietly match nothing;
  // the counts have to agree exactly.
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
    throw TesmaError("文のパラメータの数が値の数と合いません");
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1.
    int n = static_cast<int>(i) + 1;
    const auto& v = params[i].v;
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::int64_t>(v)) {
      rc = sqlite3_bind_int64(stmt, n, std::get<std::int64_t>(v));
    } else if (std::holds_alternative<double>(v)) {
      rc = sqlite3_bind_double(stmt, n, std::get<double>(v));
    } else if (std::holds_alternative<std::string>(v)) {
      const auto& s = std::get<std::string>(v);
      // The values outlive the statement's run; bindings are cleared before the next one.
      rc = sqlite3_bind_text(stmt, n, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    } else {
      rc = sqlite3_bind_null(stmt, n);
    }
    if (rc != SQLITE_OK) Fail();
  }
}

void Connection::FinishStep(sqlite3_stmt* stmt, int rc) {
  // The message is taken before the reset, which is another call on the same handle. The reset is
  // needed after an error as well: a cached statement left in mid-run would keep its lock on the
  // table's file.
  std::string message = rc == SQLITE_DONE ? std::string() : FailureText(sqlite3_errmsg(db_));
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_DONE) ThrowEngineError(message);
}

int Connection::RunPrepared(sqlite3_stmt* stmt) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  FinishStep(stmt, rc);
  return sqlite3_changes(db_);
}

// Reads the whole result into memory: cells row after row in one array, texts end to end in one
// buffer, with a cell holding just offset and length. Column names are filled in first, so a
// result without rows still knows its columns. Offsets are 32 bits wide, which bounds the text of
// a single result to 4 GiB.
Rows Connection::ReadRows(sqlite3_stmt* stmt) {
  Rows rows;
  int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < columns; ++i) rows.names_.emplace_back(sqlite3_column_name(stmt, i));
  // A cached statement that gave a large result last time is likely to do so again; reserving that
  // size spares the repeated growing and copying of both buffers.
  auto hint = lastSize_.find(stmt);
  if (hint != lastSize_.end()) {
    rows.cells_.reserve(hint->second.cells);
    rows.texts_.reserve(hint->second.textBytes);
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      Rows::Cell cell{};
      switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
          cell.type = Rows::kInteger;
          cell.integer = sqlite3_column_int64(stmt, i);
          break;
        case SQLITE_FLOAT:
          cell.type = Rows::kReal;
          cell.real = sqlite3_column_double(stmt, i);
          break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          // Blobs are kept as text, byte for byte. SQLite returns a null pointer for an empty
          // blob, hence the check at the append.
          const char* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
          auto n = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, i));
          cell.type = Rows::kText;
          cell.text.offset = static_cast<std::uint32_t>(rows.texts_.size());
          cell.text.length = n;
          rows.texts_.append(p ? p : "", n);
          break;
        }
        default:
          cell.type = Rows::kNull;
      }
      rows.cells_.push_back(cell);
    }
    ++rows.rows_;
  }
  FinishStep(stmt, rc);
  // Only results above 4096 cells are remembered: 300 rows of 14 columns make 4200 and count, 100
  // such rows do not.
  if (rows.cells_.size() > 4096) lastSize_[stmt] = {rows.cells_.size(), rows.texts_.size()};
  return rows;
}

// CREATE TABLE name / CREATE INDEX name ON table: the name gains the schema of the table's file, and a
// new stored table gets its file.
std::string Connection::RouteDefinition(std::string_view sql, std::string* createdTable) {
  // "CREATE TABLE Memo (...)" becomes "CREATE TABLE "memo_dat".Memo (...)". For an index SQLite
  // wants the schema on the index name, so "CREATE INDEX ix ON Memo(d)" becomes "CREATE INDEX
  // "memo_dat".ix ON Memo(d)". ALTER, DROP, CREATE TEMP and other kinds pass through unchanged.
  Tokens tokens(sql);
  if (Lower(tokens.Next().text) != "create") return std::string(sql);
  Token kind = tokens.Next();
  std::string k = Lower(kind.text);
  if (k == "unique") k = Lower(tokens.Next().text);
  if (k != "table" && k != "index") return std::string(sql);
  Token name = tokens.Next();
  if (Lower(name.text) == "if") {
    tokens.Next();  // NOT
    tokens.Next();  // EXISTS
    name = tokens.Next();
  }
  if (tokens.Peek() == '.') return std::string(sql);  // already names its schema
  std::string schema;
  if (k == "table") {
    if (!IsIdentifier(name.text)) throw TesmaError("テーブル名 " + name.text + " は使えません");
    schema = SchemaOfStored(name.text);
    if (schema.empty()) {
      // Asked before Attach, which may create the file. createdTable is set only when no table
      // file was there, so the cleanup in Execute never considers a table that existed before.
      bool existed = TableExists(name.text);
      Attach(name.text, true);
      if (!existed) *createdTable = name.text;
      schema = SchemaOfStored(name.text);
    }
  } else {
    // A statement that does not follow the expected form goes on unchanged, and SQLite reports the
    // syntax error in its own words.
    if (Lower(tokens.Next().text) != "on") return std::string(sql);
    Token table = tokens.Next();
    if (tokens.Peek() == '.') return std::string(sql);
    schema = SchemaOfStored(table.text);
    if (schema.empty() && TableExists(table.text)) {
      Attach(table.text, false);
      schema = SchemaOfStored(table.text);
    }
    if (schema.empty()) return std::string(sql);  // an index on an in-memory table
  }
  std::string routed(sql.substr(0, name.begin));
  routed += Quote(schema) + ".";
  routed += sql.substr(name.begin);
  return routed;
}

// Remakes the guards of all attached tables: an ALTER may have added or renamed a limited column,
// and a new table had no columns to guard when its file was attached. CREATE UNIQUE INDEX stops at
// the check of the second word, which costs nothing because an index changes no column.
void Connection::AfterSchemaChange(std::string_view sql) {
  Tokens tokens(sql);
  tokens.Next();
  std::string second = Lower(tokens.Next().text);
  if (second != "table" && second != "index") return;
  std::vector<std::string> tables;
  for (const auto& [lower, entry] : attached_) tables.push_back(entry.first);
  QuietErrors quiet(*this);
  for (const auto& table : tables) {
    try {
      MakeWriteGuards(table);
    } catch (const TesmaError&) {
      // A table whose file holds no table yet has nothing to guard.
    }
  }
}

int Connection::Execute(std::string_view sql, const Params& params) {
  // Opens the connection before routing, which has to know the tables already attached.
  Db();
  std::string first = FirstWord(sql);
  bool definition = first == "create" || first == "alter" || first == "drop";
  std::string created;
  std::string routed = definition ? RouteDefinition(sql, &created) : std::string(sql);
  int changes = 0;
  try {
    sqlite3_stmt* stmt = Prepare(routed, !definition);
    Bind(stmt, params);
    changes = RunPrepared(stmt);
  } catch (...) {
    if (!created.empty()) {
      // The failed CREATE must not leave an empty file that would pass for the table.
      std::filesystem::path file = TableFile(created);
      try {
        QuietErrors quiet(*this);
        // Detached first, so that the connection no longer has the file open when it is removed.
        Detach(created);
      } catch (const TesmaError&) {
      }
      std::error_code ec;
      // Only a file of zero bytes is removed; one that has received content stays.
      if (std::filesystem::file_size(file, ec) == 0 && !ec) std::filesystem::remove(file, ec);
    }
    throw;
  }
  if (definition) {
    ClearStatementCache();
    AfterSchemaChange(sql);
  }
  return changes;
}

Rows Connection::Select(std::string_view sql, const Params& params) {
  sqlite3_stmt* stmt = Prepare(sql, true);
  Bind(stmt, params);
  return ReadRows(stmt);
}

// Hands rows over one by one without collecting them, which suits results too large to keep. The
// row reads from the running statement, so the callback must not keep it or its text views, and
// must not run anything on this connection that clears the statement cache.
void Connection::ForEachRow(std::string_view sql, const Params& params,
                            const std::function<void(const StatementRow&)>& each) {
  sqlite3_stmt* stmt = Prepare(sql, true);
  Bind(stmt, params);
  const StatementRow row(stmt);
  int rc;
  try {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) each(row);
  } catch (...) {
    // When the callback throws, the statement is still in mid-run; the reset gives up its lock
    // before the exception travels on.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    throw;
  }
  FinishStep(stmt, rc);
}

int StatementRow::ColumnIndex(std::string_view name) const {
  const int columns = sqlite3_column_count(stmt_);
  for (int i = 0; i < columns; ++i) {
    if (EqualsNoCase(sqlite3_column_name(stmt_, i), name)) return i;
  }
  return -1;
}

bool StatementRow::IsNullAt(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Value StatementRow::At(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
      return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(stmt_, column));
    case SQLITE_NULL:
      return Value();
    default:
      return Value(std::string(TextAt(column)));
  }
}

// The view points into SQLite's memory and ends with the next step or reset of the statement.
// Numbers are not converted and come back empty, as in Rows::TextAt.
std::string_view StatementRow::TextAt(int column) const {
  const int type = sqlite3_column_type(stmt_, column);
  if (type != SQLITE_TEXT && type != SQLITE_BLOB) return {};
  const char* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
  return p ? std::string_view(p, n) : std::string_view();
}

std::int64_t Connection::LastInsertId() { return sqlite3_last_insert_rowid(Db()); }

// Stores the result of a query as a temporary table, which stays in memory because Open sets
// temp_store. A later call with the same name replaces the earlier result.
void Connection::SelectIntoMemory(std::string_view name, std::string_view selectSql, const Params& params) {
  if (!IsIdentifier(name)) throw TesmaError("テーブル名 " + std::string(name) + " は使えません");
  Db();
  // SQLite looks in temp first for a name without a schema, so a temporary table of the same name
  // would hide the stored one from other statements.
  if (!SchemaOfStored(name).empty() || TableExists(name))
    throw TesmaError("テーブル名 " + std::string(name) + " は保存されたテーブルと重なります");
  Execute("DROP TABLE IF EXISTS temp." + Quote(name));
  Execute("CREATE TEMP TABLE " + Quote(name) + " AS " + std::string(selectSql), params);
}

// Finds where a table lives: among the attached files, then in a file of the folder not attached
// so far, and last among the temporary tables. It returns the name as the table's definition
// spells it, with its schema, and throws when that schema holds no such table.
std::pair<std::string, std::string> Connection::Resolve(std::string_view table) {
  Db();
  std::string schema = SchemaOfStored(table);
  if (schema.empty() && TableExists(table)) {
    Attach(std::string(table), false);
    schema = SchemaOfStored(table);
  }
  if (schema.empty()) schema = "temp";
  Rows found =
      Select("SELECT name FROM " + Quote(schema) + ".sqlite_schema WHERE type='table' AND name=? COLLATE NOCASE",
             {std::string(table)});
  if (found.RowCount() == 0) throw TesmaError("テーブル " + std::string(table) + " がありません");
  return {std::get<std::string>(found.At(0, 0).v), schema};
}

std::vector<ColumnInfo> Connection::ColumnsOf(std::string_view table) {
  auto [stored, schema] = Resolve(table);
  Rows rows = Select("SELECT name,type,pk FROM pragma_table_info(?,?)", {stored, schema});
  std::vector<ColumnInfo> columns;
  for (int r = 0; r < rows.RowCount(); ++r) {
    ColumnInfo c;
    c.name = std::get<std::string>(rows.At(r, 0).v);
    if (std::holds_alternative<std::string>(rows.At(r, 1).v)) c.declaredType = std::get<std::string>(rows.At(r, 1).v);
    // 0 means the column has no limit; SetField and the write guards then leave its texts alone.
    c.maxBytes = CharacterLimitOf(c.declaredType);
    // pk is the column's place in the primary key, counted from 1, and 0 outside it, so in a key
    // of two columns both count as primary.
    c.primaryKey = std::holds_alternative<std::int64_t>(rows.At(r, 2).v) && std::get<std::int64_t>(rows.At(r, 2).v) > 0;
    columns.push_back(std::move(c));
  }
  return columns;
}

// An empty result means no problem was found; otherwise there is one problem per line. The quick
// form leaves out comparing index contents with the table, which makes it faster but blind to an
// index that disagrees with its rows. A check that cannot run at all throws.
std::string Connection::CheckTable(std::string_view table, bool quick) {
  Db();
  if (SchemaOfStored(table).empty()) Attach(std::string(table), false);
  std::string schema = SchemaOfStored(table);
  Rows result;
  try {
    result = ReadRows(Prepare("PRAGMA " + Quote(schema) + (quick ? ".quick_check" : ".integrity_check"), false));
  } catch (const TesmaError& e) {
    throw TesmaError(std::string(table) + ": " + e.what());
  }
  std::string problems;
  for (int r = 0; r < result.RowCount(); ++r) {
    const Value cell = result.At(r, 0);
    const auto& v = cell.v;
    std::string line = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
    // A clean check is a single row "ok"; anything else is a list of problems.
    if (result.RowCount() == 1 && line == "ok") return {};
    problems += (problems.empty() ? "" : "\n") + line;
  }
  return problems;
}

void Connection::Verify(std::string_view table) {
  if (std::string problems = CheckTable(table); !problems.empty())
    throw TesmaError(std::string(table) + ": " + problems);
}

namespace {

bool UnreadableCode(int code) {
  const int primary = code & 0xff;
  // The short read is compared as a full code: it is what a file cut short produces. Other I/O
  // errors are not taken for damage, so they stop a repair instead of costing rows.
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || code == SQLITE_IOERR_SHORT_READ;
}

// A connection of its own on one table file, for rebuilding it.
class FileHandle {
 public:
  FileHandle(const std::filesystem::path& file, int flags) {
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string message = WithCondition(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
      // The destructor does not run for an object whose constructor throws, so the handle is
      // closed here.
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw TesmaError(file.string() + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, LockRetry, nullptr);
    // Needed here as on the main connection: creating or reading an index with this collation
    // fails without it.
    sqlite3_create_collation_v2(db_, kCp932Collation, SQLITE_UTF8, nullptr, CompareCp932, nullptr);
  }
  ~FileHandle() { sqlite3_close_v2(db_); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  sqlite3* Db() const { return db_; }
  [[noreturn]] void Fail() const {
    throw TesmaError(WithCondition(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)));
  }

  // Every row, each column as text (NULL as empty); text, when given, is bound to the one parameter.
  std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::string* text = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail();
    if (text) sqlite3_bind_text(stmt, 1, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* v = sqlite3_column_text(stmt, i);
        row.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
      // Taken before the finalize; the statement has to be released on this path as well, or the
      // handle could not close completely.
      std::string message = WithCondition(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
      sqlite3_finalize(stmt);
      throw TesmaError(message);
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  // The first column of the first row; empty when there is none.
  std::string Run(const std::string& sql, const std::string* text = nullptr) {
    auto rows = Rows(sql, text);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
  }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement of a FileHandle, stepped by hand.
class Step {
 public:
  // Keeps a reference to the handle, so it must be destroyed before the handle is.
  Step(FileHandle& handle, const std::string& sql) : handle_(handle) {
    if (sqlite3_prepare_v2(handle.Db(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) handle.Fail();
  }
  ~Step() { sqlite3_finalize(stmt_); }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  sqlite3_stmt* operator*() const { return stmt_; }
  // Puts the statement back to its start with a new value for its one parameter, which lets the
  // same scan or probe be used again from another rowid.
  void Start(std::int64_t value) {
    sqlite3_reset(stmt_);
    sqlite3_bind_int64(stmt_, 1, value);
  }
  // SQLITE_ROW, SQLITE_DONE, or the error's extended code.
  int Next() {
    int rc = sqlite3_step(stmt_);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? rc : sqlite3_extended_errcode(handle_.Db());
  }

 private:
  FileHandle& handle_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Rowids may be negative, so a full scan begins at the lowest 64-bit value, not at 0 or 1.
constexpr std::int64_t kLowestRowid = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighestRowid = std::numeric_limits<std::int64_t>::max();

// Copies the rows of name that still read from source (each statement its own read, so one that meets
// a damaged page leaves the next one free to read) into fresh, in rowid order, row by row. A damaged
// page stops a scan where it lies; the scan goes on at the lowest rowid after it from which the table
// reads again (found by doubling steps and then halving them), so a bad page costs only its own rows.
RepairResult SalvageRows(FileHandle& source, FileHandle& fresh, const std::string& name,
                         std::vector<std::int64_t>& savedRowids) {
  RepairResult result;
  const std::string quoted = Quote(name);
  Step scan(source, "SELECT rowid,* FROM " + quoted + " WHERE rowid>=? ORDER BY rowid");
  Step probe(source, "SELECT rowid FROM " + quoted + " WHERE rowid>=? ORDER BY rowid LIMIT 1");
  // The scan's first column is the rowid, which is not among the table's own columns.
  const int columns = sqlite3_column_count(*scan) - 1;
  std::string marks;
  for (int i = 0; i < columns; ++i) marks += i == 0 ? "?" : ",?";
  // The rowid is not written by itself: it carries over where the table has an INTEGER PRIMARY KEY
  // column, which is another name for it.
  Step insert(fresh, "INSERT INTO " + quoted + " VALUES (" + marks + ")");
  // Tells whether a seek to a rowid works. Finding nothing from there on also counts as working,
  // because the end of the table was reached. Errors that do not mean damage end the repair.
  auto reads = [&](std::int64_t from) {
    probe.Start(from);
    int rc = probe.Next();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && !UnreadableCode(rc)) source.Fail();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  };
  std::int64_t next = kLowestRowid;
  bool last = false;
  for (;;) {
    scan.Start(next);
    int rc = SQLITE_DONE;
    bool progress = false;
    while (!last && (rc = scan.Next()) == SQLITE_ROW) {
      const std::int64_t rowid = sqlite3_column_int64(*scan, 0);
      // A damaged tree may give rowids out of order; only rising ones are taken, so none is copied twice.
      if (rowid < next) {
        rc = SQLITE_CORRUPT;
        break;
      }
      sqlite3_reset(*insert);
      // Values are bound as SQLite holds them, so a number stays a number and NULL stays NULL,
      // unlike in FileHandle::Rows, which turns everything into text.
      for (int i = 0; i < columns; ++i) sqlite3_bind_value(*insert, i + 1, sqlite3_column_value(*scan, i + 1));
      if (insert.Next() != SQLITE_DONE) fresh.Fail();
      ++result.saved;
      savedRowids.push_back(rowid);
      progress = true;
      // The highest rowid has no successor: adding 1 would overflow, so last ends the scan
      // instead.
      if (rowid == kHighestRowid)
        last = true;
      else
        next = rowid + 1;
    }
    sqlite3_reset(*scan);
    if (last || rc == SQLITE_DONE) break;
    if (!UnreadableCode(rc)) source.Fail();
    // A scan can fail stepping onto a page that a fresh seek still reaches: one more try from here.
    if (progress) continue;
    ++result.unreadableParts;
    // When the rowids from here still read, the row the scan stopped at is the one that does not.
    probe.Start(next);
    const int at = probe.Next();
    if (at == SQLITE_DONE) break;
    if (at == SQLITE_ROW) {
      const std::int64_t rowid = sqlite3_column_int64(*probe, 0);
      sqlite3_reset(*probe);
      if (rowid == kHighestRowid) break;
      // The probe reads only the rowid, so it can succeed where the row's other content does not,
      // and then that one row is given up. A rowid below next comes from a tree out of order and
      // leads to the search below.
      if (rowid >= next) {
        next = rowid + 1;
        continue;
      }
    } else if (!UnreadableCode(at)) {
      source.Fail();
    }
    // The first point past the damage from which the table reads: steps double until one reads...
    std::int64_t failed = next, step = 1, found = 0;
    bool more = false;
    // From here on a seek to failed is known not to work. With next at 100 and rowids up to 149
    // lost, the probes go to 101, 103, 107, 115, 131 and 163, the first that reads.
    for (;;) {
      // Written as a subtraction so that the sum in the next line cannot overflow.
      if (failed > kHighestRowid - step) break;
      if (reads(failed + step)) {
        found = failed + step;
        more = true;
        break;
      }
      failed += step;
      if (step > kHighestRowid / 2) break;
      step *= 2;
    }
    // The doubling can step over the end of the range; the highest rowid is then tried by itself.
    // If it does not read either, nothing further can be reached and the copy ends.
    if (!more && failed < kHighestRowid && reads(kHighestRowid)) {
      found = kHighestRowid;
      more = true;
    }
    if (!more) break;
    // ...and then halve back to the lowest one.
    while (found - failed > 1) {
      std::int64_t middle = failed + (found - failed) / 2;
      if (reads(middle))
        found = middle;
      else
        failed = middle;
    }
    next = found;
  }
  return result;
}

// The rowids a full index of name holds, in order, or false when none reads.
bool IndexedRowids(FileHandle& source, const std::string& name, std::vector<std::int64_t>& rowids) {
  // An index entry holds the rowid of its row, so reading through INDEXED BY tells which rows
  // existed without touching the damaged table pages. Partial indexes are left out because they
  // cover only some of the rows.
  auto indexes = source.Rows("SELECT name FROM pragma_index_list(?) WHERE partial=0", &name);
  for (const auto& index : indexes) {
    try {
      auto rows =
          source.Rows("SELECT rowid FROM " + Quote(name) + " INDEXED BY " + Quote(index[0]) + " ORDER BY rowid");
      rowids.clear();
      for (const auto& row : rows) rowids.push_back(std::stoll(row[0]));
      return true;
    } catch (const TesmaError&) {
      // This index is damaged too; another may tell.
    }
  }
  return false;
}

// Writes a fresh copy of file: its tables are made from their definitions and filled with the rows that
// read, then the indexes are built from those rows, so damaged pages do not travel into the copy (a
// VACUUM would copy index pages as they are, and stop at the first page it cannot read).
RepairResult WriteFreshCopy(const std::filesystem::path& file, const std::filesystem::path& copy,
                            const std::string& table) {
  FileHandle source(file, SQLITE_OPEN_READONLY);
  // A file cut short claims more pages than it has, which the engine otherwise refuses outright; the
  // handle only reads, so nothing is written through the looser rule.
  source.Run("PRAGMA writable_schema=ON");
  FileHandle fresh(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // Tables sort first, since type<>'table' is 0 for them. Entries without SQL are the indexes
  // SQLite makes itself for a constraint; they come back with their table, as do its own sqlite_
  // tables.
  auto schema = source.Rows(
      "SELECT type,name,sql FROM sqlite_schema WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "ORDER BY type<>'table',rowid");
  fresh.Run("BEGIN");
  for (const auto& item : schema)
    if (item[0] == "table") fresh.Run(item[2]);
  RepairResult total;
  std::int64_t highestId = 0;
  for (const auto& item : schema) {
    if (item[0] != "table") continue;
    std::vector<std::int64_t> saved;
    RepairResult one = SalvageRows(source, fresh, item[1], saved);
    std::vector<std::int64_t> indexed;
    if (IndexedRowids(source, item[1], indexed)) {
      std::vector<std::int64_t> missing;
      // Both lists must be ascending: the index is read in rowid order and the scan takes only
      // rising rowids. An index with 1 to 5 against saved rows 1, 2 and 5 leaves 3 and 4, so lost
      // is 2.
      std::set_difference(indexed.begin(), indexed.end(), saved.begin(), saved.end(), std::back_inserter(missing));
      one.lost = static_cast<std::int64_t>(missing.size());
      if (!indexed.empty() && EqualsNoCase(item[1], table)) highestId = std::max(highestId, indexed.back());
    } else if (!one.Whole()) {
      // -1 says that rows may be missing but no index could tell how many.
      one.lost = -1;
    }
    if (EqualsNoCase(item[1], table)) {
      if (!saved.empty()) highestId = std::max(highestId, saved.back());
      // Every table in the file is copied, but the result speaks only of the one asked for.
      total = one;
    }
  }
  // SQLite creates sqlite_sequence only when a table uses AUTOINCREMENT.
  if (fresh.Run("SELECT count(*) FROM sqlite_schema WHERE name='sqlite_sequence'") == "1") {
    // Ids are never given twice: the sequence goes on from the highest id the old file knew of.
    try {
      const std::string seq = source.Run("SELECT max(seq) FROM sqlite_sequence WHERE name=? COLLATE NOCASE", &table);
      if (!seq.empty()) highestId = std::max<std::int64_t>(highestId, std::stoll(seq));
    } catch (const TesmaError&) {
      // Unreadable: the highest id of the rows and the index stands in for it.
    }
    // With 90 as the highest saved id, 97 in the index and 120 in the old sequence, 120 is written
    // and the next new row gets 121.
    const std::string highest = std::to_string(highestId);
    // Deleted and inserted because the sequence table does not hold names unique; copying the rows
    // may already have made an entry.
    fresh.Run("DELETE FROM sqlite_sequence WHERE name=? COLLATE NOCASE", &table);
    fresh.Run("INSERT INTO sqlite_sequence (name,seq) VALUES (?," + highest + ")", &table);
  }
  // Indexes, views and triggers follow the rows. A trigger created earlier would fire for each row
  // copied.
  for (const auto& item : schema)
    if (item[0] != "table") fresh.Run(item[2]);
  fresh.Run("COMMIT");
  auto check = fresh.Rows("PRAGMA integrity_check");
  if (check.size() != 1 || check[0][0] != "ok") throw TesmaError(table + ": " + (check.empty() ? "" : check[0][0]));
  // A file whose definitions no longer read could give a copy that is sound but lacks the table;
  // such a copy must not replace the original.
  if (fresh.Run("SELECT count(*) FROM sqlite_schema WHERE type='table' AND name=? COLLATE NOCASE", &table) != "1")
    throw TesmaError("テーブル " + table + " がありません");
  return total;
}

// A name beside file for keeping the damaged original: file + ".破損", then ".破損2", ... .
std::filesystem::path KeepingName(const std::filesystem::path& file) {
  std::error_code ec;
  for (int n = 1;; ++n) {
    std::filesystem::path name = file;
    name += n == 1 ? std::string(".破損") : ".破損" + std::to_string(n);
    // symlink_status looks at the name itself, so a link that leads nowhere also counts as taken.
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec))) return name;
  }
}

// Builds copy from file, checks it and puts it in file's place while file is locked against every other
// connection, so no write can fall between the copy and the replacement.
RepairResult RebuildFile(const std::filesystem::path& file, const std::filesystem::path& copy,
                         const std::string& table) {
  // Opened for writing because the exclusive lock below needs it.
  FileHandle old(file, SQLITE_OPEN_READWRITE);
  // It only locks the file and is rolled back: the looser rule for a file cut short writes nothing.
  old.Run("PRAGMA writable_schema=ON");
  // A file too damaged to tell its version has none to compare; the lock below still keeps others out.
  auto version = [&old] {
    try {
      return old.Run("PRAGMA data_version");
    } catch (const TesmaError&) {
      return std::string();
    }
  };
  // data_version changes when another connection writes to the file. It is taken before the copy
  // and compared again under the lock; a write in between would be missing from the copy, so the
  // repair is given up.
  std::string before = version();
  RepairResult result = WriteFreshCopy(file, copy, table);
  // The copy has to be on disk before it takes the old name, or a power failure could leave that
  // name on a file not fully written.
  SyncPath(copy);
  old.Run("BEGIN EXCLUSIVE");
  if (version() != before) throw TesmaError(table + " が修復の途中で書き換えられました。もう一度修復してください");
  if (!result.Whole()) {
    // What could not be read stays in the old file, for a better tool or a second look.
    result.keptAs = KeepingName(file);
    // A hard link gives the old file a second name without copying it. The rename below then takes
    // away only the first name, and the old content lives on under keptAs.
    if (::link(file.c_str(), result.keptAs.c_str()) != 0)
      throw TesmaError(result.keptAs.string() + " を作成できません (" + std::strerror(errno) + ")");
  }
  // rename() puts the whole copy in the old file's place in one step: the table never lacks its file.
  if (std::rename(copy.c_str(), file.c_str()) != 0) {
    // Saved at once, because the removal below may change errno.
    const int error = errno;
    std::error_code ec;
    if (!result.keptAs.empty()) std::filesystem::remove(result.keptAs, ec);
    throw TesmaError(file.string() + " を置き換えられません (" + std::strerror(error) + ")");
  }
  // Syncing the folder makes the rename itself last through a power failure.
  SyncPath(file.parent_path());
  // The lock is held until the new file is in place.
  old.Run("ROLLBACK");
  return result;
}

}  // namespace

RepairResult Connection::Repair(std::string_view table) {
  if (InTransaction()) throw TesmaError("トランザクションの途中では修復できません");
  Db();
  if (SchemaOfStored(table).empty()) {
    try {
      QuietErrors quiet(*this);
      Attach(std::string(table), false);
    } catch (const TesmaError&) {
      // A file the engine cannot attach may still hold rows that read one by one.
      if (!TableExists(table)) throw;
    }
  }
  auto found = attached_.find(Lower(table));
  // The file is named after the spelling the table was attached under, which may differ in letter
  // case from the one asked for.
  const std::string stored = found == attached_.end() ? std::string(table) : found->second.first;
  std::filesystem::path file = TableFile(stored);
  // Lies in the same folder, so the rename stays within one file system. Its extension is not
  // .dat, so AttachExisting does not take a leftover for a table.
  std::filesystem::path copy = folder_ / ("." + stored + ".dat.repair");
  std::error_code ec;
  std::filesystem::remove(copy, ec);
  // Without this the connection would keep the old file open after the replacement, and its lock
  // could stand in the way of the rebuild's exclusive one.
  Detach(stored);
  RepairResult result;
  try {
    result = RebuildFile(file, copy, stored);
  } catch (const TesmaError& e) {
    // After a failure the old file is attached again, so its readable part stays in use. A second
    // error there is dropped to let the first one reach the caller.
    std::filesystem::remove(copy, ec);
    try {
      QuietErrors quiet(*this);
      Attach(stored, false);
    } catch (const TesmaError&) {
    }
    const std::string text = "データ " + folder_.filename().string() + ": " + e.what();
    // The rebuild works through handles of its own, whose errors do not pass ThrowEngineError, so
    // the sink is called here.
    if (errorSink_) errorSink_(text);
    throw TesmaError(text);
  }
  Attach(stored, false);
  RunPrepared(Prepare("REINDEX " + Quote(SchemaOfStored(stored)) + "." + Quote(stored), false));
  return result;
}

void Connection::Begin() {
  // Only the outermost Begin starts a transaction; inner ones are counted. The count rises after
  // BEGIN has worked, so a failed one leaves it at 0.
  if (transactionDepth_ == 0) RunPrepared(Prepare("BEGIN", true));
  ++transactionDepth_;
}

void Connection::Commit() {
  if (transactionDepth_ == 0) throw TesmaError("トランザクションが始まっていません");
  // An inner Commit only counts down. Its changes are stored when the outermost one runs COMMIT,
  // and are lost if the outer transaction rolls back.
  if (--transactionDepth_ > 0) return;
  try {
    RunPrepared(Prepare("COMMIT", true));
  } catch (...) {
    // A COMMIT refused by a lock leaves SQLite inside the transaction while the count is already
    // 0. The rollback brings the two back together.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void Connection::Rollback() {
  if (transactionDepth_ == 0) return;
  // Ends the whole transaction at any depth, so an outer Commit that follows throws because none
  // is open any more.
  transactionDepth_ = 0;
  if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Transaction::~Transaction() {
  // Leaving the scope without Commit, through an exception for example, undoes the changes.
  if (!done_) connection_.Rollback();
}

void Transaction::Commit() {
  // Set first, because Connection::Commit rolls back by itself when it fails and the destructor
  // then has nothing left to undo.
  done_ = true;
  connection_.Commit();
}

// ---- TableCursor ----

TableCursor::TableCursor(Connection& connection) : connection_(connection) {}

TableCursor::~TableCursor() {
  // The connection calls its listed cursors when it disconnects, so a cursor takes itself off the
  // list before it is gone. It uses the connection here, which therefore has to outlive it.
  auto& list = connection_.cursors_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TableCursor::SetTableName(std::string name) {
  Close();
  tableName_ = std::move(name);
}

void TableCursor::Open() {
  Close();
  if (tableName_.empty()) throw TesmaError("テーブル名が設定されていません");
  auto [stored, schema] = connection_.Resolve(tableName_);
  columns_ = connection_.ColumnsOf(stored);
  storedName_ = stored;
  schema_ = schema;
  quotedTable_ = Quote(schema) + "." + Quote(stored);
  // values_ and assigned_ run parallel to columns_: one index serves all three.
  values_.assign(columns_.size(), Value());
  assigned_.assign(columns_.size(), false);
  auto& list = connection_.cursors_;
  // Close does not take the cursor off the list, so a second Open must not enter it twice.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  open_ = true;
  state_ = State::Browse;
  First();
}

// Also drops an edit that was not posted. Tables being detached and connections being closed lead
// here too, and the cursor then needs a new Open.
void TableCursor::Close() {
  open_ = false;
  eof_ = true;
  state_ = State::Browse;
  loaded_ = false;
}

void TableCursor::Detached() { Close(); }

void TableCursor::Require(bool condition, const char* what) const {
  if (!condition) throw TesmaError(std::string(what) + " (" + tableName_ + ")");
}

int TableCursor::ColumnOf(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (EqualsNoCase(columns_[i].name, name)) return static_cast<int>(i);
  return -1;
}

bool TableCursor::HasField(std::string_view name) const { return open_ && ColumnOf(name) >= 0; }

namespace {
std::string SelectListOf(const std::vector<ColumnInfo>& columns) {
  // The rowid comes first, so the value of column i is found at i + 1 in the result.
  std::string list = "rowid";
  for (const auto& c : columns) {
    list += ',';
    list += Quote(c.name);
  }
  return list;
}
}  // namespace

// Moves by seeking the next rowid, not by keeping a query open. Rows may therefore be added or
// deleted between two calls, and a deleted current row does not stop the walk. At the end only
// eof_ changes; rowid_ stays.
bool TableCursor::LoadRowAfter(std::int64_t rowid, bool inclusive) {
  std::string sql = "SELECT " + SelectListOf(columns_) + " FROM " + quotedTable_ + " WHERE rowid" +
                    (inclusive ? ">=" : ">") + "? ORDER BY rowid LIMIT 1";
  Rows rows = connection_.Select(sql, {rowid});
  if (rows.RowCount() == 0) {
    eof_ = true;
    return false;
  }
  rowid_ = std::get<std::int64_t>(rows.At(0, 0).v);
  for (std::size_t i = 0; i < columns_.size(); ++i) values_[i] = rows.At(0, static_cast<int>(i) + 1);
  loaded_ = true;
  eof_ = false;
  return true;
}

// Reads the row again after a Post or Cancel. It throws when the row has been deleted by another
// statement in the meantime.
void TableCursor::LoadCurrent() {
  Rows rows =
      connection_.Select("SELECT " + SelectListOf(columns_) + " FROM " + quotedTable_ + " WHERE rowid=?", {rowid_});
  if (rows.RowCount() == 0) throw TesmaError("現在の行がありません (" + tableName_ + ")");
  for (std::size_t i = 0; i < columns_.size(); ++i) values_[i] = rows.At(0, static_cast<int>(i) + 1);
  loaded_ = true;
}

void TableCursor::First() {
  Require(open_, "テーブルが開かれていません");
  Require(state_ == State::Browse, "編集中の行があります");
  // Inclusive from the lowest possible rowid, so not even that one is skipped. An empty table
  // leaves the cursor at the end.
  LoadRowAfter(std::numeric_limits<std::int64_t>::min(), true);
}

void TableCursor::Next() {
  Require(open_, "テーブルが開かれていません");
  Require(state_ == State::Browse, "編集中の行があります");
  if (eof_) return;
  LoadRowAfter(rowid_, false);
}

int TableCursor::RecordCount() {
  Require(open_, "テーブルが開かれていません");
  Rows rows = connection_.Select("SELECT count(*) FROM " + quotedTable_);
  return static_cast<int>(std::get<std::int64_t>(rows.At(0, 0).v));
}

Value TableCursor::Field(std::string_view name) {
  Require(open_, "テーブルが開かれていません");
  int column = ColumnOf(name);
  if (column < 0) throw TesmaError("フィールド " + std::string(name) + " がありません (" + tableName_ + ")");
  // While a row is edited or appended the pending values are returned. Otherwise the row is read
  // first if a Post or Cancel has left it unloaded.
  if (state_ == State::Browse) {
    Require(!eof_, "現在の行がありません");
    if (!loaded_) LoadCurrent();
  }
  return values_[static_cast<std::size_t>(column)];
}

void TableCursor::SetField(std::string_view name, Value value) {
  Require(open_ && state_ != State::Browse, "行が編集中ではありません");
  int column = ColumnOf(name);
  if (column < 0) throw TesmaError("フィールド " + std::string(name) + " がありません (" + tableName_ + ")");
  const auto& info = columns_[static_cast<std::size_t>(column)];
  // Cut already here, so Field returns the same text that will be stored. The write guards apply
  // the same limit to statements that do not come through a cursor.
  if (info.maxBytes > 0 && std::holds_alternative<std::string>(value.v))
    value = Value(Cp932CutToBytes(std::get<std::string>(value.v), info.maxBytes));
  values_[static_cast<std::size_t>(column)] = std::move(value);
  assigned_[static_cast<std::size_t>(column)] = true;
}

bool TableCursor::Locate(const std::vector<std::pair<std::string, Value>>& fieldsEqual) {
  Require(open_, "テーブルが開かれていません");
  Require(state_ == State::Browse, "編集中の行があります");
  std::string where;
  Params params;
  for (const auto& [field, value] : fieldsEqual) {
    int column = ColumnOf(field);
    if (column < 0) throw TesmaError("フィールド " + field + " がありません (" + tableName_ + ")");
    where += (where.empty() ? "" : " AND ") + Quote(columns_[static_cast<std::size_t>(column)].name);
    // In SQL a comparison with NULL by "=" matches no row, so NULL needs IS NULL and takes no
    // parameter.
    if (value.IsNull()) {
      where += " IS NULL";
    } else {
      where += "=?";
      params.push_back(value);
    }
  }
  std::string sql = "SELECT " + SelectListOf(columns_) + " FROM " + quotedTable_ +
                    (where.empty() ? "" : " WHERE " + where) + " ORDER BY rowid LIMIT 1";
  Rows rows = connection_.Select(sql, params);
  // When nothing matches, the cursor stays on its row. With several matches the lowest rowid wins,
  // and an empty list of conditions finds the first row.
  if (rows.RowCount() == 0) return false;
  rowid_ = std::get<std::int64_t>(rows.At(0, 0).v);
  for (std::size_t i = 0; i < columns_.size(); ++i) values_[i] = rows.At(0, static_cast<int>(i) + 1);
  loaded_ = true;
  eof_ = false;
  return true;
}

void TableCursor::Edit() {
  Require(open_ && state_ == State::Browse && !eof_, "編集する行がありません");
  if (!loaded_) LoadCurrent();
  // Starts with no column marked, so Post writes only the fields set from here on and leaves
  // changes others made to the rest alone.
  assigned_.assign(columns_.size(), false);
  state_ = State::Edit;
}

void TableCursor::Append() {
  Require(open_ && state_ == State::Browse, "テーブルが開かれていません");
  // The pending row takes the place of the values held for the current one, but rowid_ keeps that
  // row's place until Post.
  values_.assign(columns_.size(), Value());
  assigned_.assign(columns_.size(), false);
  state_ = State::Insert;
}

void TableCursor::Post() {
  Require(open_ && state_ != State::Browse, "行が編集中ではありません");
  std::string names, marks;
  Params params;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!assigned_[i]) continue;
    if (state_ == State::Edit) {
      names += (names.empty() ? "" : ",") + Quote(columns_[i].name) + "=?";
    } else {
      names += (names.empty() ? "" : ",") + Quote(columns_[i].name);
      marks += marks.empty() ? "?" : ",?";
    }
    params.push_back(values_[i]);
  }
  if (state_ == State::Edit) {
    // An edit that set no field writes nothing.
    if (!params.empty()) {
      params.push_back(Value(rowid_));
      connection_.Execute("UPDATE " + quotedTable_ + " SET " + names + " WHERE rowid=?", params);
    }
  } else {
    // SQL has no INSERT with an empty column list; DEFAULT VALUES serves a row on which no field
    // was set. Columns left out of the list get their defaults as well.
    connection_.Execute(names.empty() ? "INSERT INTO " + quotedTable_ + " DEFAULT VALUES"
                                      : "INSERT INTO " + quotedTable_ + " (" + names + ") VALUES (" + marks + ")",
                        params);
    // The cursor now stands on the new row, even if it was at the end before.
    rowid_ = connection_.LastInsertId();
    eof_ = false;
  }
  // Reached only when the write worked. After an error the row is still being edited, so the
  // caller can change it and post again, or cancel.
  state_ = State::Browse;
  // The stored row can differ from the values held here, through defaults or triggers, so the next
  // Field reads it back.
  loaded_ = false;
}

void TableCursor::Cancel() {
  if (state_ == State::Browse) return;
  state_ = State::Browse;
  // The pending values have overwritten those of the current row, so that row is read again when
  // it is next needed.
  loaded_ = false;
}

void TableCursor::Delete() {
  Require(open_ && state_ == State::Browse && !eof_, "削除する行がありません");
  connection_.Execute("DELETE FROM " + quotedTable_ + " WHERE rowid=?", {rowid_});
  // Goes on to the next higher rowid, or to the end when the last row was deleted. A loop that
  // deletes must therefore not call Next as well, or it would skip a row.
  LoadRowAfter(rowid_, false);
}

}  // namespace tesma
