#pragma once

// The embedded SQL engine: SQLite with one database file per table. A connection is pointed at a
// folder and sees every table whose file (<table>.dat) lies there; CREATE TABLE makes the file.
// Every value that comes from a user or a file travels as a bound parameter.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tesma {

using Params = std::vector<Value>;

// The collation that orders texts by their CP932 bytes. Name it in ORDER BY only, never in a schema or
// an index: a file whose schema names it cannot be written or checked by tools that lack it.
inline constexpr char kCp932Collation[] = "CP932";

// A row-returning statement's whole result, read at once. Cells are kept compact (texts in one buffer)
// and become Values when they are read.
class Rows {
 public:
  int RowCount() const { return rows_; }
  int ColumnCount() const { return static_cast<int>(names_.size()); }
  const std::string& ColumnName(int column) const { return names_[static_cast<std::size_t>(column)]; }
  // -1 when the result has no column of that name (letter case ignored).
  int ColumnIndex(std::string_view name) const;
  bool HasField(std::string_view name) const { return ColumnIndex(name) >= 0; }

  void First() { current_ = 0; }
  void Next() {
    if (current_ < rows_) ++current_;
  }
  bool Eof() const { return current_ >= rows_; }
  int RecNo() const { return current_; }
  // The field of the current row. Throws TesmaError for an unknown name or past the end.
  Value Field(std::string_view name) const;
  Value At(int row, int column) const;
  bool IsNullAt(int row, int column) const { return CellAt(row, column).type == kNull; }
  // A text cell without a copy; empty for any other cell.
  std::string_view TextAt(int row, int column) const;

 private:
  friend class Connection;
  enum : std::uint8_t { kNull, kInteger, kReal, kText };
  struct Cell {
    union {
      std::int64_t integer;
      double real;
      struct {
        std::uint32_t offset;
        std::uint32_t length;
      } text;
    };
    std::uint8_t type;
  };
  const Cell& CellAt(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * names_.size() + static_cast<std::size_t>(column)];
  }
  std::vector<std::string> names_;
  std::vector<Cell> cells_;
  std::string texts_;
  int rows_ = 0;
  int current_ = 0;
};

struct ColumnInfo {
  std::string name;
  std::string declaredType;
  // CP932 byte limit of a CHARACTER(n) column; 0 for none.
  int maxBytes = 0;
  bool primaryKey = false;
};

class ReadingSource;
class TableCursor;

// The row a statement stands on while Connection::ForEachRow steps it: cells are read where the engine
// holds them, so a long result is never copied as a whole. Valid only during the call it is given to.
class StatementRow {
 public:
  // -1 when the result has no column of that name (letter case ignored).
  int ColumnIndex(std::string_view name) const;
  bool IsNullAt(int column) const;
  Value At(int column) const;
  // A text cell without a copy; empty for any other cell.
  std::string_view TextAt(int column) const;

 private:
  friend class Connection;
  explicit StatementRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
  sqlite3_stmt* stmt_;
};

// What a repair saved of one table. lost is the number of rows the table's indexes name that could not
// be read, or -1 when no index could tell; unreadableParts counts the stretches of rows stepped over.
struct RepairResult {
  std::int64_t saved = 0;
  std::int64_t lost = 0;
  int unreadableParts = 0;
  std::filesystem::path keptAs;
  bool Whole() const { return lost == 0 && unreadableParts == 0; }
};

// The user's words for an engine result code: one text for each of full, read-only, locked, damaged
// and unreadable; empty for any other code.
std::string EngineConditionText(int resultCode);

// Whether an error's text says that another program holds the file (busy or locked), which a retry
// may cure and which says nothing of the file's pages.
bool MeansLocked(std::string_view errorText);

class Connection {
 public:
  // mainFile: a small database file of this connection's own. It holds no table; it is there because
  // SQLite commits a transaction across attached files atomically only when the main database is a
  // real file (its super-journal is made beside it).
  Connection(std::string name, std::filesystem::path mainFile);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& Name() const { return name_; }
  // Where the readings of the entries written through this connection come from; none (the default)
  // when MeCab is missing, and entries are then written without them.
  void SetReadingSource(ReadingSource* source) { readingSource_ = source; }
  ReadingSource* GetReadingSource() const { return readingSource_; }
  // Called when the connection has opened its files, and before it closes them while no transaction is
  // open (each may run statements; their engine errors reach no log, and an error they throw is
  // dropped). For state kept with the files that must follow what this connection wrote.
  void SetOpenHooks(std::function<void()> opened, std::function<void()> closing) {
    opened_ = std::move(opened);
    closing_ = std::move(closing);
  }
  // Disconnects and sets the folder; the connection opens on first use.
  void PointAt(const std::filesystem::path& folder);
  // Closes the open cursors, rolls back an open transaction and closes the files.
  void Disconnect();
  bool Connected() const { return db_ != nullptr; }
  const std::filesystem::path& Folder() const { return folder_; }

  std::filesystem::path TableFile(std::string_view table) const;
  // A table exists when its file exists.
  bool TableExists(std::string_view table) const;
  // A number that changes whenever the table's file is attached anew (0 while it is not attached), so
  // that what the engine says of one attachment is not taken for another.
  std::uint64_t AttachSerial(std::string_view table) const;

  // Runs one statement; returns the number of rows it changed. CREATE TABLE / CREATE INDEX on a stored
  // table are routed to the table's own file. Throws TesmaError with the engine's message.
  int Execute(std::string_view sql, const Params& params = {});
  Rows Select(std::string_view sql, const Params& params = {});
  // Steps a row-returning statement and hands each row to each, in result order.
  void ForEachRow(std::string_view sql, const Params& params, const std::function<void(const StatementRow&)>& each);
  std::int64_t LastInsertId();
  // Replaces the in-memory table name with the result of selectSql (a TEMP table).
  void SelectIntoMemory(std::string_view name, std::string_view selectSql, const Params& params = {});

  // Columns of a stored or in-memory table, in table order. Throws TesmaError when there is none.
  std::vector<ColumnInfo> ColumnsOf(std::string_view table);
  // The table's name as stored, and the schema that holds it ("temp" for in-memory tables).
  std::pair<std::string, std::string> Resolve(std::string_view table);

  // The problems the engine's check of the table's file lists, one a line; empty when it finds none.
  // Throws TesmaError when the check itself fails (the file cannot be opened or read at all). The
  // quick check leaves out the comparison of each index with its table, which reads every row again.
  std::string CheckTable(std::string_view table, bool quick = false);
  // Checks the table's file; throws TesmaError with the problems found.
  void Verify(std::string_view table);
  // Rebuilds the table's file beside it from every row that still reads (row by row, stepping over
  // what does not), checks the copy and only then puts it in place; the old file stays in place
  // whenever something fails. Indexes are rebuilt. When rows could not be read the old file is kept
  // beside the new one under RepairResult::keptAs.
  RepairResult Repair(std::string_view table);

  // Every engine error this connection throws is handed to the sink first (the error log), except
  // those it handles itself.
  void SetErrorSink(std::function<void(const std::string&)> sink) { errorSink_ = std::move(sink); }

  // Transaction depth; nested transactions join the outermost one.
  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction() const { return transactionDepth_ > 0; }

 private:
  friend class TableCursor;
  struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

  sqlite3* Db();
  void Open();
  void AttachExisting();
  void Attach(const std::string& table, bool mayCreate);
  void Detach(const std::string& table);
  void MakeWriteGuards(const std::string& table);
  void DropWriteGuards(const std::string& table);
  std::string SchemaOfStored(std::string_view table) const;
  // A prepared statement from the cache (or a fresh one for statements that change the schema).
  sqlite3_stmt* Prepare(std::string_view sql, bool cache);
  void ClearStatementCache();
  [[noreturn]] void Fail(std::string_view context = {});
  // Throws text as an engine error, through the sink.
  [[noreturn]] void ThrowEngineError(const std::string& text);
  std::string FailureText(std::string engineMessage) const;
  void Bind(sqlite3_stmt* stmt, const Params& params);
  // Resets the statement after its last step; throws the engine's message when rc is an error.
  void FinishStep(sqlite3_stmt* stmt, int rc);
  int RunPrepared(sqlite3_stmt* stmt);
  Rows ReadRows(sqlite3_stmt* stmt);
  struct ResultSize {
    std::size_t cells = 0;
    std::size_t textBytes = 0;
  };
  std::string RouteDefinition(std::string_view sql, std::string* createdTable);
  void AfterSchemaChange(std::string_view sql);

  std::string name_;
  std::filesystem::path mainFile_;
  std::filesystem::path folder_;
  sqlite3* db_ = nullptr;
  // lower-case table name -> (stored name, schema)
  std::map<std::string, std::pair<std::string, std::string>> attached_;
  // lower-case table name -> the engine's error, for table files it refused to attach when it opened
  std::map<std::string, std::string> refused_;
  std::map<std::string, Statement, std::less<>> cache_;
  // The size of each cached statement's last result: a view refresh repeats its query, and sizing the
  // buffers once spares their growth.
  std::map<sqlite3_stmt*, ResultSize> lastSize_;
  std::vector<TableCursor*> cursors_;
  int transactionDepth_ = 0;
  std::function<void(const std::string&)> errorSink_;
  // Above zero while the connection handles an engine error itself: the sink does not see it.
  int quiet_ = 0;
  friend class QuietErrors;
  ReadingSource* readingSource_ = nullptr;
  std::function<void()> opened_;
  std::function<void()> closing_;
  void RunHook(const std::function<void()>& hook);
  // lower-case table name -> the serial of its attachment
  std::map<std::string, std::uint64_t> attachSerial_;
  std::uint64_t attachCount_ = 0;
};

// Commits when asked; rolls back when left without a commit (an error thrown in a loop of writes).
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.Begin(); }
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

// One table of a connection, row by row in table order (by primary key).
class TableCursor {
 public:
  explicit TableCursor(Connection& connection);
  ~TableCursor();
  TableCursor(const TableCursor&) = delete;
  TableCursor& operator=(const TableCursor&) = delete;

  Connection& GetConnection() { return connection_; }
  void SetTableName(std::string name);
  const std::string& TableName() const { return tableName_; }
  // Opens the table on its first row. Throws TesmaError when the table does not exist.
  void Open();
  void Open(std::string name) {
    SetTableName(std::move(name));
    Open();
  }
  // Drops an unposted edit or append.
  void Close();
  bool IsOpen() const { return open_; }

  void First();
  void Next();
  bool Eof() const { return eof_; }
  int RecordCount();

  // NULL stays NULL. Throws TesmaError for a name the table does not have.
  Value Field(std::string_view name);
  bool HasField(std::string_view name) const;
  void SetField(std::string_view name, Value value);

  // Moves to the first row (in table order) whose fields equal the values; false, and the position
  // unchanged, when there is none.
  bool Locate(const std::vector<std::pair<std::string, Value>>& fieldsEqual);
  bool Locate(std::string_view field, Value value) { return Locate({{std::string(field), std::move(value)}}); }

  void Edit();
  // A new row; the AUTOINC column is filled by the engine when it is posted.
  void Append();
  // Writes the edited or appended row; the cursor then stands on it.
  void Post();
  void Cancel();
  // Deletes the current row; the cursor moves to the next one.
  void Delete();

 private:
  friend class Connection;
  enum class State { Browse, Edit, Insert };
  int ColumnOf(std::string_view name) const;
  void Require(bool condition, const char* what) const;
  bool LoadRowAfter(std::int64_t rowid, bool inclusive);
  void LoadCurrent();
  void Detached();

  Connection& connection_;
  std::string tableName_;
  std::string storedName_;
  std::string schema_;
  std::string quotedTable_;
  std::vector<ColumnInfo> columns_;
  bool open_ = false;
  bool eof_ = true;
  State state_ = State::Browse;
  std::int64_t rowid_ = 0;
  bool loaded_ = false;
  std::vector<Value> values_;
  std::vector<bool> assigned_;
};

// A table opened on a cursor for one scope and closed on the way out, so that an error thrown in
// between leaves no unposted edit and no open table on a cursor that others share.
class ScopedTable {
 public:
  ScopedTable(TableCursor& cursor, std::string name) : cursor_(cursor) { cursor_.Open(std::move(name)); }
  ~ScopedTable() { cursor_.Close(); }
  ScopedTable(const ScopedTable&) = delete;
  ScopedTable& operator=(const ScopedTable&) = delete;
  TableCursor& operator*() const { return cursor_; }
  TableCursor* operator->() const { return &cursor_; }

 private:
  TableCursor& cursor_;
};

}  // namespace tesma
