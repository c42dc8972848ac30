/*
 * Runs the storage engine against real table files in a temporary folder, from creating tables and
 * writing rows to locks, damage and repair. Writes go through SQL or a cursor, and the results are
 * read back through the same connection, a second one, or a plain SQLite handle that stands for
 * another program. The damage tests share one order: fill the tables, disconnect, alter the bytes
 * on disk, point the connection at the folder again, then call Verify or Repair. Folder listings
 * are compared exactly, so a stray journal or copy fails the test too.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "store/data_module.h"
#include "store/engine.h"
#include "test_support.h"

namespace tesma {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// std::get throws when the value holds another type, so a NULL or a number fails the test instead
// of being converted.
std::string TextOf(const Value& v) { return std::get<std::string>(v.v); }
std::int64_t IntOf(const Value& v) { return std::get<std::int64_t>(v.v); }

// A plain SQLite connection of another program: no collation, no functions of ours.
class OtherProgram {
 public:
  // Without SQLITE_OPEN_CREATE a missing file is an error here and not a new empty database.
  explicit OtherProgram(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~OtherProgram() { sqlite3_close_v2(db_); }
  // The first column of the first row, or the error message.
  std::string Run(const std::string& sql) {
    // Only the first statement is compiled, because no tail pointer is passed, and it is stepped
    // once. That completes a BEGIN or a plain INSERT and fetches one row of a query.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
    std::string result;
    int rc = sqlite3_step(stmt);
    // A NULL column leaves the result empty, as does a statement without rows. So "" is what a
    // successful BEGIN, INSERT or COMMIT returns, and the tests compare with it. The null check is
    // needed because a std::string must not be assigned a null pointer.
    if (rc == SQLITE_ROW && sqlite3_column_text(stmt, 0))
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      result = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return result;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The order of the members matters: folder and db are built from program, and db is destroyed
// before program.
class EngineTest : public ::testing::Test {
 protected:
  TempFolder program;
  // The last folder name comes back in the engine's messages as "データ 仕事: ...", which the lock and
  // fault tests look for.
  std::filesystem::path folder = program / "dat" / "仕事";
  Connection db{"m1db", program / "temp" / "m1db.db"};

  void SetUp() override {
    std::filesystem::create_directories(folder);
    db.PointAt(folder);
  }
  // The index comes after its table, which SQLite requires. It goes into YoteiTable's own file, so
  // three statements make two files.
  void CreateBothTables() {
    db.Execute(kCreateYoteiTable);
    db.Execute(kCreateTimelineIndex);
    db.Execute(kCreateSelectTable);
  }
  // A directory iterator gives no fixed order, so the names are sorted before they are compared
  // with a literal list.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(EngineTest, CreateTableMakesTheFileAndATableIsThereExactlyWhenItsFileIs) {
  EXPECT_FALSE(db.TableExists("YoteiTable"));
  CreateBothTables();
  db.Execute("INSERT INTO YoteiTable (timeline) VALUES (?)", {20240506});
  EXPECT_TRUE(db.TableExists("YoteiTable"));
  EXPECT_TRUE(db.TableExists("SelectTable"));
  // Nothing but whole table files: the connection's own main file and journals live elsewhere.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"SelectTable.dat", "YoteiTable.dat"}));

  // The second connection has a main file of its own and sees the row at once, so an Execute
  // outside a transaction is already committed when it returns.
  Connection other{"m2db", program / "temp" / "m2db.db"};
  other.PointAt(folder);
  EXPECT_EQ(IntOf(other.Select("SELECT timeline FROM yoteitable").At(0, 0)), 20240506);

  // The file is removed while nothing holds it open. An open handle could go on reading a deleted
  // file and hide that the table is gone.
  db.Disconnect();
  std::filesystem::remove(folder / "SelectTable.dat");
  db.PointAt(folder);
  EXPECT_FALSE(db.TableExists("SelectTable"));
  EXPECT_THROW(db.Select("SELECT * FROM SelectTable"), TesmaError);
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 1);
}

TEST_F(EngineTest, ATableFileWithoutTheEngineHeaderCountsAsMissingAndIsMadeAgain) {
  // SQLite takes a file of zero bytes for a valid empty database, so TableExists has to look at
  // the header itself. The six bytes are the start of a header that is cut off.
  for (const std::string& bytes : {std::string(), std::string("SQLite")}) {
    SCOPED_TRACE(bytes.size());
    db.Disconnect();
    WriteBytes(folder / "YoteiTable.dat", bytes);
    db.PointAt(folder);
    EXPECT_FALSE(db.TableExists("YoteiTable"));
  }
  // The loop leaves the six-byte file behind. It becomes an empty one here, and the CREATE has to
  // turn that into a table that passes Verify.
  WriteBytes(folder / "YoteiTable.dat", "");
  db.Execute(kCreateYoteiTable);
  EXPECT_TRUE(db.TableExists("YoteiTable"));
  EXPECT_NO_THROW(db.Verify("YoteiTable"));
}

TEST_F(EngineTest, AFailedCreateLeavesNoFileBehind) {
  // The double comma makes the statement fail to parse. A file made for the table before that
  // point would be left over and show up in the next check.
  EXPECT_THROW(db.Execute("CREATE TABLE IF NOT EXISTS \"Broken\" (\"a\" INTEGER,,)"), TesmaError);
  EXPECT_FALSE(std::filesystem::exists(folder / "Broken.dat"));
  EXPECT_FALSE(db.TableExists("Broken"));
}

TEST_F(EngineTest, NullIsKeptApartFromZeroAndFromTheEmptyText) {
  CreateBothTables();
  // NULL and 0 go into the two time columns, NULL and "" into two text columns. In a time column
  // the difference counts: 0 is midnight, NULL is no time.
  db.Execute("INSERT INTO YoteiTable (timeline,time1,time2,koumoku1,koumoku2) VALUES (?,?,?,?,?)",
             {20240506, Value(), 0, "", Value()});
  Rows rows = db.Select("SELECT * FROM YoteiTable");
  ASSERT_EQ(rows.RowCount(), 1);
  EXPECT_TRUE(rows.Field("time1").IsNull());
  // Column names match whatever their case, while an unknown name throws instead of reading as
  // NULL.
  EXPECT_EQ(rows.Field("TIME2"), Value(0));
  EXPECT_EQ(rows.Field("koumoku1"), Value(""));
  EXPECT_TRUE(rows.Field("koumoku2").IsNull());
  EXPECT_THROW(rows.Field("nothing"), TesmaError);

  TableCursor cursor(db);
  cursor.Open("yoteitable");
  EXPECT_TRUE(cursor.Field("time1").IsNull());
  EXPECT_EQ(cursor.Field("time2"), Value(0));
  // The two values change places, 0 to NULL and NULL to 0, so Post has to write both kinds over an
  // existing value.
  cursor.Edit();
  cursor.SetField("time2", Value());
  cursor.SetField("time1", 0);
  cursor.Post();
  EXPECT_TRUE(cursor.Field("time2").IsNull());
  EXPECT_EQ(cursor.Field("time1"), Value(0));
}

TEST_F(EngineTest, CursorWalksLocatesEditsAndDeletesAndNeverReusesAnId) {
  CreateBothTables();
  TableCursor cursor(db);
  cursor.Open("YoteiTable");
  EXPECT_TRUE(cursor.Eof());
  EXPECT_EQ(cursor.RecordCount(), 0);
  for (const char* title : {"朝会", "昼食", "夕会"}) {
    cursor.Append();
    cursor.SetField("timeline", 20240506);
    cursor.SetField("koumoku1", title);
    cursor.Post();
  }
  EXPECT_EQ(IntOf(cursor.Field("idNo")), 3);  // the cursor stands on the posted row
  EXPECT_EQ(cursor.RecordCount(), 3);

  std::vector<std::string> walked;
  for (cursor.First(); !cursor.Eof(); cursor.Next()) walked.push_back(TextOf(cursor.Field("koumoku1")));
  EXPECT_EQ(walked, (std::vector<std::string>{"朝会", "昼食", "夕会"}));

  ASSERT_TRUE(cursor.Locate("koumoku1", "昼食"));
  EXPECT_EQ(IntOf(cursor.Field("idno")), 2);
  // All the pairs must match in the same row. The title exists but not with this date, so the
  // look-up fails.
  EXPECT_FALSE(cursor.Locate({{"koumoku1", Value("昼食")}, {"timeline", Value(20990101)}}));
  EXPECT_EQ(IntOf(cursor.Field("idNo")), 2);  // unchanged by the failed look-up
  cursor.Edit();
  cursor.SetField("koumoku2", "食堂");
  cursor.Post();
  EXPECT_EQ(TextOf(db.Select("SELECT koumoku2 FROM YoteiTable WHERE idNo=2").At(0, 0)), "食堂");

  cursor.Delete();
  EXPECT_EQ(IntOf(cursor.Field("idNo")), 3);  // on the next row
  // Row 3 is the last one, so deleting it leaves no next row to stand on: the cursor is at its end
  // and Edit has nothing to work on.
  ASSERT_TRUE(cursor.Locate("idNo", 3));
  cursor.Delete();
  EXPECT_TRUE(cursor.Eof());
  EXPECT_THROW(cursor.Edit(), TesmaError);

  // Only row 1 is left, so an id taken from the highest one present would be 2. The new row gets 4
  // because the ids used so far are remembered.
  cursor.Append();
  cursor.SetField("koumoku1", "新規");
  cursor.Post();
  EXPECT_EQ(IntOf(cursor.Field("idNo")), 4);

  // Disconnecting closes the cursor as well. Open without a name then returns to the same table,
  // and the id sequence goes on from the file: a row posted without any field gets 5.
  db.Disconnect();
  EXPECT_FALSE(cursor.IsOpen());
  cursor.Open();
  cursor.Append();
  cursor.Post();
  EXPECT_EQ(IntOf(cursor.Field("idNo")), 5);
  EXPECT_THROW(cursor.SetField("nothing", 1), TesmaError);
}

TEST_F(EngineTest, CharacterTextsAreCutToTheirByteLimitOnWholeCharactersOnEveryWrite) {
  CreateBothTables();
  // 301 CP932 bytes: a byte-exact cut at 250 would split the 125th あ.
  std::string longText = "a";
  for (int i = 0; i < 150; ++i) longText += "あ";
  ASSERT_EQ(Cp932Length(longText), 301u);
  std::string expected = Cp932CutToBytes(longText, 250);
  // The text has 1 + 150 × 2 = 301 bytes. The cut keeps the "a" and 124 whole あ, 1 + 248 = 249,
  // since one more would make 251.
  ASSERT_EQ(Cp932Length(expected), 249u);

  TableCursor cursor(db);
  cursor.Open("YoteiTable");
  cursor.Append();
  cursor.SetField("koumoku1", longText);
  cursor.SetField("Memo", longText);
  cursor.Post();
  // This becomes row 2 and the INSERT from the in-memory table row 3, after the cursor's row 1.
  // The reads below rely on that order.
  db.Execute("INSERT INTO YoteiTable (koumoku1,URL) VALUES (?,?)", {longText, longText});
  db.Execute("UPDATE YoteiTable SET koumoku10=? WHERE idNo=1", {longText});
  // The INSERT that follows carries no parameter, so a limit applied just to bound values would
  // let the long text through.
  db.SelectIntoMemory("pasted", "SELECT ? AS title", {longText});
  db.Execute("INSERT INTO YoteiTable (koumoku3) SELECT title FROM pasted");

  Rows rows = db.Select("SELECT koumoku1,URL,koumoku10,koumoku3,Memo FROM YoteiTable ORDER BY idNo");
  EXPECT_EQ(TextOf(rows.At(0, 0)), expected);  // cursor
  EXPECT_EQ(TextOf(rows.At(0, 2)), expected);  // UPDATE with a parameter
  EXPECT_EQ(TextOf(rows.At(0, 4)), longText);  // the memo has no limit
  EXPECT_EQ(TextOf(rows.At(1, 0)), expected);  // INSERT with a parameter
  EXPECT_EQ(TextOf(rows.At(1, 1)), expected);
  EXPECT_EQ(TextOf(rows.At(2, 3)), expected);  // INSERT ... SELECT from an in-memory table

  std::string kana;
  // Each ｱ is one byte in CP932 but three in UTF-8. That 30 characters remain shows which bytes
  // SelectStr's limit counts: 30 bytes of UTF-8 would hold only 10.
  for (int i = 0; i < 260; ++i) kana += "ｱ";  // one byte each
  db.Execute("INSERT INTO SelectTable (SelectStr) VALUES (?)", {kana});
  EXPECT_EQ(CodePointCount(TextOf(db.Select("SELECT SelectStr FROM SelectTable").At(0, 0))), 30u);
  // The limit comes back after a column is added.
  db.Execute("ALTER TABLE YoteiTable ADD \"extra\" CHARACTER(4)");
  // Four kanji take 8 bytes in CP932, so CHARACTER(4) keeps two. The rows from before the ALTER
  // hold NULL in the new column, hence the filter.
  db.Execute("INSERT INTO YoteiTable (extra) VALUES (?)", {"漢字漢字"});
  EXPECT_EQ(TextOf(db.Select("SELECT extra FROM YoteiTable WHERE extra IS NOT NULL").At(0, 0)), "漢字");
}

TEST_F(EngineTest, TextOrderFollowsCp932BytesWhileTheFileNamesNoCustomCollation) {
  CreateBothTables();
  for (const char* text : {"ｱ", "亜", "ア", "あ", "１", "A"})
    db.Execute("INSERT INTO YoteiTable (koumoku1) VALUES (?)", {text});
  // The collation is named in the query and not in the column's definition. A collation in the
  // table's schema would stop other tools from sorting or checking that column.
  Rows rows = db.Select(std::string("SELECT koumoku1 FROM YoteiTable ORDER BY koumoku1 COLLATE ") + kCp932Collation);
  std::vector<std::string> order;
  for (; !rows.Eof(); rows.Next()) order.push_back(TextOf(rows.Field("koumoku1")));
  // By lead byte: A is 41, １ and あ are 82, ア is 83, 亜 is 88, ｱ is B1. SQLite's default order by
  // UTF-8 bytes would put １ behind 亜.
  EXPECT_EQ(order, (std::vector<std::string>{"A", "１", "あ", "ア", "亜", "ｱ"}));
  db.Disconnect();

  // A tool without our collation and functions can still check and write the file.
  OtherProgram tool(folder / "YoteiTable.dat");
  EXPECT_EQ(tool.Run("PRAGMA integrity_check"), "ok");
  // A trigger or constraint that called one of our functions would make this INSERT fail in the
  // other program. Six rows and this one give the 7 below.
  EXPECT_EQ(tool.Run("INSERT INTO YoteiTable (koumoku1) VALUES ('x')"), "");
  EXPECT_EQ(tool.Run("SELECT count(*) FROM YoteiTable"), "7");
  EXPECT_EQ(tool.Run("SELECT count(*) FROM sqlite_schema WHERE sql LIKE '%CP932%' OR sql LIKE '%tesma%'"), "0");
}

TEST_F(EngineTest, ValuesTravelAsParametersAndOneStatementRunsAtATime) {
  CreateBothTables();
  // Pasted into the SQL, the quote would end the literal and the DROP would run. As a bound value
  // the text comes back unchanged.
  const std::string hostile = "x'); DROP TABLE YoteiTable; --";
  db.Execute("INSERT INTO YoteiTable (koumoku1) VALUES (?)", {hostile});
  EXPECT_EQ(TextOf(db.Select("SELECT koumoku1 FROM YoteiTable").At(0, 0)), hostile);
  // SQLite compiles one statement at a time, so without a check the DELETE would run and the rest
  // be ignored. The row count at the end shows that not even the first part ran.
  EXPECT_THROW(db.Execute("DELETE FROM YoteiTable; DROP TABLE YoteiTable"), TesmaError);
  // SQLite reads an unbound parameter as NULL, which would quietly find no rows. The engine
  // reports it instead.
  EXPECT_THROW(db.Select("SELECT * FROM YoteiTable WHERE idNo=?"), TesmaError);  // a missing value
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 1);
}

TEST_F(EngineTest, ATransactionOverBothFilesRollsBackWholeOrCommitsWhole) {
  CreateBothTables();
  try {
    Transaction transaction(db);
    db.Execute("INSERT INTO YoteiTable (koumoku1) VALUES ('a')");
    db.Execute("INSERT INTO SelectTable (SelectStr) VALUES ('b')");
    // This statement throws, so Commit is not reached and the Transaction has to roll back as it
    // goes out of scope. The two rows before it lie in different files, and neither may remain.
    db.Execute("INSERT INTO NoSuchTable VALUES (1)");
    transaction.Commit();
  } catch (const TesmaError&) {
  }
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 0);
  EXPECT_EQ(db.Select("SELECT * FROM SelectTable").RowCount(), 0);
  {
    Transaction transaction(db);
    db.Execute("INSERT INTO YoteiTable (koumoku1) VALUES ('a')");
    db.Execute("INSERT INTO SelectTable (SelectStr) VALUES ('b')");
    transaction.Commit();
  }
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 1);
  EXPECT_EQ(db.Select("SELECT * FROM SelectTable").RowCount(), 1);
}

TEST_F(EngineTest, InMemoryResultTablesAreReplacedAndNeverShadowAStoredTable) {
  CreateBothTables();
  for (int day : {20240501, 20240502, 20240503}) db.Execute("INSERT INTO YoteiTable (timeline) VALUES (?)", {day});
  db.SelectIntoMemory("temp", "SELECT * FROM YoteiTable WHERE timeline>?", {20240501});
  EXPECT_EQ(db.Select("SELECT * FROM temp").RowCount(), 2);
  // Of three days, one is later than 20240502. A count of 1 shows that the second call replaced
  // the table; adding to it would give 3.
  db.SelectIntoMemory("temp", "SELECT * FROM YoteiTable WHERE timeline>?", {20240502});
  EXPECT_EQ(db.Select("SELECT * FROM temp").RowCount(), 1);
  db.Execute("ALTER TABLE temp ADD outchk BOOLEAN");
  db.Execute("UPDATE temp SET outchk=1");
  TableCursor cursor(db);
  cursor.Open("temp");
  EXPECT_EQ(cursor.Field("outchk"), Value(1));
  // The name differs from the stored table only in case, which SQL ignores. An in-memory table of
  // that name would hide the stored one from later queries.
  EXPECT_THROW(db.SelectIntoMemory("yoteitable", "SELECT 1"), TesmaError);
  // NULL in the place of idNo lets the table give a new id, where the copied one would clash with
  // the row it came from. The columns are listed because temp has the extra outchk. One row is
  // copied, so 3 becomes 4.
  db.Execute(
      "INSERT INTO YoteiTable SELECT NULL,timeline,time1,time2,koumoku1,koumoku2,koumoku3,koumoku4,koumoku5,"
      "koumoku6,koumoku7,koumoku8,koumoku9,koumoku10,URL,select1,select2,select3,Memo,DelChk,keyid,"
      "TyusyutuChk FROM temp");
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 4);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"SelectTable.dat", "YoteiTable.dat"}));
}

TEST_F(EngineTest, ALockedTableIsRetriedFifteenTimesAtHundredMillisecondsBeforeTheError) {
  CreateBothTables();
  db.Disconnect();
  OtherProgram holder(folder / "YoteiTable.dat");
  // EXCLUSIVE takes the lock at once, before anything is written, so the engine's first try
  // already meets it.
  ASSERT_EQ(holder.Run("BEGIN EXCLUSIVE"), "");
  auto start = std::chrono::steady_clock::now();
  try {
    // There is no PointAt after the Disconnect: the statement connects again by itself.
    db.Execute("INSERT INTO YoteiTable (koumoku1) VALUES ('x')");
    FAIL() << "the write went through a lock";
  } catch (const TesmaError& e) {
    EXPECT_NE(std::string(e.what()).find("データ 仕事: ほかのプログラムが使用中です"), std::string::npos) << e.what();
  }
  auto waited = std::chrono::steady_clock::now() - start;
  // Fifteen tries have 14 pauses between them, 14 × 100 = 1400 ms. The upper bound is wide so that
  // a slow machine does not fail the test.
  EXPECT_GE(waited, std::chrono::milliseconds(1400));
  EXPECT_LT(waited, std::chrono::milliseconds(6000));
  // Once the lock is gone the same connection works again without a reset. The single row shows
  // that the refused write left nothing behind.
  holder.Run("COMMIT");
  db.Execute("INSERT INTO YoteiTable (koumoku1) VALUES ('x')");
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 1);
}

TEST_F(EngineTest, EachEngineConditionIsNamedInJapaneseWithTheDataSet) {
  struct Case {
    const char* name;
    std::function<void(Connection&, const std::filesystem::path&)> fault;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"full",
       [](Connection& c, const std::filesystem::path&) {
         // Each table file has its own schema name inside the connection, so the page limit is set
         // for this one. With the limit at the current size, the first INSERT that needs a new
         // page fails as on a full disk.
         const std::string schema = c.Resolve("YoteiTable").second;
         c.Select("PRAGMA \"" + schema + "\".max_page_count = " +
                  std::to_string(IntOf(c.Select("PRAGMA \"" + schema + "\".page_count").At(0, 0))));
       },
       "データ 仕事: ディスクの空きがありません"},
      {"read-only", [](Connection& c, const std::filesystem::path&) { c.Execute("PRAGMA query_only = 1"); },
       "データ 仕事: 読み取り専用のため書き込めません"},
      {"damaged",
       [](Connection& c, const std::filesystem::path& file) {
         c.Disconnect();
         // Length 16 takes in the literal's closing zero byte, which belongs to the SQLite header.
         // The file therefore counts as a table and not as missing, while the rest of its 8192
         // bytes is unusable.
         WriteBytes(file, std::string("SQLite format 3", 16) + std::string(8176, '\x5a'));
         c.PointAt(file.parent_path());
       },
       "データ 仕事: ファイルが壊れています"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // PointAt has to drop what the case before did to the connection. If query_only were still
    // set, CreateBothTables could not write.
    db.PointAt(folder);
    CreateBothTables();
    c.fault(db, folder / "YoteiTable.dat");
    try {
      // The first rows may still fit into free space of existing pages, so up to 200 rows of 4000
      // bytes are written until one fails.
      for (int i = 0; i < 200; ++i)
        db.Execute("INSERT INTO YoteiTable (koumoku1,Memo) VALUES (?,?)", {"x", std::string(4000, 'm')});
      // Reached only when all 200 writes succeed. Unlike FAIL, ADD_FAILURE does not leave the
      // test, so the other cases still run.
      ADD_FAILURE() << "the write went through";
    } catch (const TesmaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

void FillYotei(Connection& db, int rows) {
  // One transaction for all the rows saves a commit to disk for each.
  Transaction transaction(db);
  // In a new table row i gets idNo i + 1, and its date runs from 20240001 to 20240028 in turn: i =
  // 2 and i = 30 both give 20240003.
  for (int i = 0; i < rows; ++i)
    db.Execute("INSERT INTO YoteiTable (timeline,koumoku1,Memo) VALUES (?,?,?)",
               {20240000 + i % 28 + 1, "会議" + std::to_string(i), std::string(200, 'm')});
  transaction.Commit();
}

// Overwrites bytes of a file in place.
void Overwrite(const std::filesystem::path& file, std::uintmax_t offset, std::size_t count, char with) {
  // Opening with in as well as out keeps the content; out alone would empty the file.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  std::string bytes(count, with);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(EngineTest, VerifyPassesAHealthyFileAndFailsAMissingOrOverwrittenOne) {
  CreateBothTables();
  FillYotei(db, 300);
  EXPECT_NO_THROW(db.Verify("YoteiTable"));
  EXPECT_NO_THROW(db.Verify("selecttable"));
  EXPECT_THROW(db.Verify("NoSuchTable"), TesmaError);
  db.Disconnect();
  auto file = folder / "YoteiTable.dat";
  // The middle of the file is well past the first page, so the header and the schema stay readable
  // and Verify has to find the damage in the table's data.
  Overwrite(file, std::filesystem::file_size(file) / 2, 1200, '\x5a');
  db.PointAt(folder);
  EXPECT_THROW(db.Verify("YoteiTable"), TesmaError);
  EXPECT_NO_THROW(db.Verify("SelectTable"));
}

TEST_F(EngineTest, RepairRebuildsDamagedIndexPagesAndKeepsEveryRowAndTheIdSequence) {
  CreateBothTables();
  FillYotei(db, 2000);
  // Now the highest id present is 1999 while the sequence stands at 2000. A repair that set the
  // sequence from the rows would give 2000 a second time; the INSERT at the end expects 2001.
  db.Execute("DELETE FROM YoteiTable WHERE idNo=2000");
  db.Disconnect();
  auto file = folder / "YoteiTable.dat";
  int pageSize = 0, root = 0;
  {
    OtherProgram tool(file);
    pageSize = std::stoi(tool.Run("PRAGMA page_size"));
    root = std::stoi(tool.Run("SELECT rootpage FROM sqlite_schema WHERE name='YoteiTimeline'"));
  }
  // The cells of the index's root page, which lie at the end of the page, no longer lead anywhere.
  Overwrite(file, static_cast<std::uintmax_t>(root * pageSize - 150), 150, '\x00');
  db.PointAt(folder);
  ASSERT_THROW(db.Verify("YoteiTable"), TesmaError);
  // The check lists the index's problems without failing: the table itself reads.
  EXPECT_NE(db.CheckTable("YoteiTable"), "");
  // Reading the whole table follows the table's own tree and does not need the index, so all 2000
  // - 1 rows still come.
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 1999);

  RepairResult result = db.Repair("YoteiTable");
  EXPECT_EQ(result.saved, 1999);
  EXPECT_TRUE(result.Whole());
  EXPECT_NO_THROW(db.Verify("YoteiTable"));
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 1999);
  // This date belongs to i = 2, 30, 58 and so on up to 1990, which makes 72 rows. The deleted row,
  // i = 1999, had another date.
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable WHERE timeline=? ", {20240003}).RowCount(), 72);
  db.Execute("INSERT INTO YoteiTable (koumoku1) VALUES ('後')");
  EXPECT_EQ(db.LastInsertId(), 2001);
  // After a repair without loss no copy of the old file stays in the folder.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"SelectTable.dat", "YoteiTable.dat"}));
}

// The rows of YoteiTable as FillYotei wrote them: koumoku1 is "会議" + (idNo - 1).
void ExpectRowsAsWritten(Connection& db, std::int64_t count) {
  Rows rows = db.Select("SELECT idNo,koumoku1,Memo FROM YoteiTable ORDER BY idNo");
  ASSERT_EQ(rows.RowCount(), count);
  for (int r = 0; r < rows.RowCount(); ++r) {
    // The expected title comes from the row's id and not from r, since lost rows leave gaps: idNo
    // 500 must read 会議499 wherever it stands in the result.
    ASSERT_EQ(TextOf(rows.At(r, 1)), "会議" + std::to_string(IntOf(rows.At(r, 0)) - 1));
    ASSERT_EQ(TextOf(rows.At(r, 2)), std::string(200, 'm'));
  }
}

TEST_F(EngineTest, RepairSavesEveryRowThatReadsStepsOverDamagedPagesAndKeepsTheOldFileAside) {
  struct Case {
    const char* name;
    // Damages the file; returns the page of the table that it overwrote, or 0.
    std::function<void(const std::filesystem::path&)> damage;
    // Rows certainly saved, and whether the index still tells how many were lost.
    std::int64_t atLeast;
    bool lostKnown;
  };
  // Finds the nth leaf page of the table, counted from 0 in file order. It needs an SQLite with
  // the dbstat table; otherwise Run returns an error text and stoi throws. Its connection is
  // closed on return, before the caller damages the file.
  auto leafPage = [](const std::filesystem::path& file, int nth) {
    OtherProgram tool(file);
    return std::stoi(
        tool.Run("SELECT pageno FROM dbstat WHERE name='YoteiTable' AND pagetype='leaf' "
                 "ORDER BY pageno LIMIT 1 OFFSET " +
                 std::to_string(nth)));
  };
  // A memo alone takes 200 bytes, so a page of 4096 holds at most 20 rows. One lost page costs up
  // to 20 rows and two up to 40, which leaves room above the bounds 1950 and 1900.
  const std::vector<Case> cases = {
      {"one table page overwritten",
       [&](const std::filesystem::path& file) { Overwrite(file, (leafPage(file, 20) - 1) * 4096ull, 4096, '\x5a'); },
       1950, true},
      {"two table pages, far apart, cleared",
       [&](const std::filesystem::path& file) {
         // Both pages are looked up before the first is cleared, because dbstat walks the table's
         // tree and would run into the damage. Page n starts at (n - 1) × 4096.
         const int first = leafPage(file, 3), second = leafPage(file, 60);
         Overwrite(file, (first - 1) * 4096ull, 4096, '\x00');
         Overwrite(file, (second - 1) * 4096ull, 4096, '\x00');
       },
       1900, true},
      {"cut short after a third",
       [](const std::filesystem::path& file) {
         // The division and multiplication round down to whole pages: 600000 bytes become 200000,
         // then 48 × 4096 = 196608.
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3 / 4096 * 4096);
       },
       400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.Disconnect();
    // The case before left its kept copy in the folder. Starting from an empty one lets each case
    // expect the same name for it.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db.PointAt(folder);
    CreateBothTables();
    FillYotei(db, 2000);
    db.Disconnect();
    const auto file = folder / "YoteiTable.dat";
    c.damage(file);
    // Taken before the connection returns to the file, so the comparison below also covers changes
    // made by merely opening it.
    const std::string damaged = ReadBytes(file);
    db.PointAt(folder);

    RepairResult result = db.Repair("YoteiTable");
    EXPECT_GE(result.saved, c.atLeast);
    EXPECT_LT(result.saved, 2000);
    EXPECT_GT(result.unreadableParts, 0);
    if (c.lostKnown) {
      EXPECT_EQ(result.saved + result.lost, 2000);
    } else {
      // With the end of the file gone the number of lost rows may be unknown, which is reported as
      // -1. If a number is given, it has to be right.
      EXPECT_TRUE(result.lost == -1 || result.saved + result.lost == 2000) << result.lost;
    }
    EXPECT_NO_THROW(db.Verify("YoteiTable"));
    ExpectRowsAsWritten(db, result.saved);
    // What could not be read is still there, byte for byte, beside the rebuilt table.
    EXPECT_EQ(result.keptAs, folder / "YoteiTable.dat.破損");
    // Compared inside EXPECT_TRUE so that a failure does not print the whole file.
    EXPECT_TRUE(ReadBytes(result.keptAs) == damaged);
    // An id is never given twice, not even one of a row that was lost.
    db.Execute("INSERT INTO YoteiTable (koumoku1) VALUES ('後')");
    // With a known loss the highest id ever given, 2000, must be known too, so the next is 2001.
    // Otherwise the new id is only checked against the number of saved rows.
    if (c.lostKnown) {
      EXPECT_EQ(db.LastInsertId(), 2001);
    }
    EXPECT_GT(db.LastInsertId(), result.saved);
  }
}

TEST_F(EngineTest, RepairOfAFileWhoseEveryPageButTheFirstIsGoneSavesNothingAndKeepsItsBytes) {
  CreateBothTables();
  FillYotei(db, 300);
  db.Disconnect();
  auto file = folder / "YoteiTable.dat";
  // The range starts behind the first page and ends 4096 bytes before the end of the file. The
  // header and the schema survive, so the file still opens as a database.
  Overwrite(file, 4096, std::filesystem::file_size(file) - 8192, '\x5a');
  std::string before = ReadBytes(file);
  db.PointAt(folder);
  RepairResult result = db.Repair("YoteiTable");
  EXPECT_EQ(result.saved, 0);
  // Nothing tells how many rows there were, so the loss is -1 and not 300. An empty table that can
  // be queried takes the file's place.
  EXPECT_EQ(result.lost, -1);
  EXPECT_TRUE(ReadBytes(result.keptAs) == before);
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable").RowCount(), 0);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"SelectTable.dat", "YoteiTable.dat", "YoteiTable.dat.破損"}));
}

TEST_F(EngineTest, RepairDoesNotReplaceAFileThatAnotherProgramIsWriting) {
  CreateBothTables();
  FillYotei(db, 10);
  db.Disconnect();
  OtherProgram writer(folder / "YoteiTable.dat");
  // IMMEDIATE takes the write lock but still lets others read. A repair that just read the file
  // and put a copy in its place would therefore get through, and the writer's COMMIT would go to
  // the replaced file.
  ASSERT_EQ(writer.Run("BEGIN IMMEDIATE"), "");
  ASSERT_EQ(writer.Run("INSERT INTO YoteiTable (koumoku1) VALUES ('書き込み中')"), "");
  db.PointAt(folder);
  try {
    db.Repair("YoteiTable");
    FAIL() << "repaired under another program's write";
  } catch (const TesmaError& e) {
    EXPECT_NE(std::string(e.what()).find("ほかのプログラムが使用中です"), std::string::npos) << e.what();
  }
  ASSERT_EQ(writer.Run("COMMIT"), "");
  // The other program's write is in the file, not lost with a replaced copy.
  EXPECT_EQ(db.Select("SELECT * FROM YoteiTable WHERE koumoku1=?", {"書き込み中"}).RowCount(), 1);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"SelectTable.dat", "YoteiTable.dat"}));
}

}  // namespace
}  // namespace tesma
