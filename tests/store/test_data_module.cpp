/*
 * Runs the store's database calls on data-set folders and checks the outcome by SQL, by the bytes
 * of the .dat files, by the error log and by the dialogs recorded in the fixture. It covers
 * creating the tables, bringing an older data set up to date, index use, failing statements,
 * memos, NULL against zero, byte limits and sort clauses. Tests start from UseDataSet for a
 * current data set or MakeOldDataSet for an old layout without a version mark. An empty
 * dialogs.shown at the end means that no error was reported to the user on the way.
 */
#include <gtest/gtest.h>

#include "common/ini.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "store_fixture.h"

namespace tesma {
namespace {

using test::ReadBytes;

// std::get throws when the value holds no string, so a NULL or a number fails the test instead of
// passing as an empty text.
std::string TextOf(const Value& v) { return std::get<std::string>(v.v); }

// The order of the columns is kept, since the tests compare it too: a column added later must turn
// up behind the existing ones.
std::vector<std::string> ColumnNames(Connection& db, const std::string& table) {
  std::vector<std::string> names;
  for (const auto& c : db.ColumnsOf(table)) names.push_back(c.name);
  return names;
}

// The short definition file of earlier releases: twelve rows, the memo last.
const std::vector<std::string> kOldDefinitions = {
    "[定義]",
    "1=idno,番号,,0,0,0,0,0",
    "2=timeline,日付,,1,0,1,1,0",
    "3=time1,開始,,1,0,1,1,0",
    "4=time2,終了,,1,0,1,1,0",
    "5=koumoku1,件名,予定,1,1,1,1,0",
    "6=koumoku2,場所,,1,1,1,1,0",
    "7=koumoku3,内容,,1,1,1,1,0",
    "8=url,URL,,0,0,1,1,0",
    "9=select1,分類1,,1,0,1,1,0",
    "10=select2,分類2,,0,0,1,1,0",
    "11=select3,分類3,,0,0,1,1,0",
    "12=memo,メモ,,0,1,1,1,0",
    "[定義終わり]",
};

class DataSetDatabaseTest : public test::StoreTest {
 protected:
  // A YoteiTable of an early release: item fields 1 to 3 and 6 only.
  void MakeOldDataSet(const std::string& name) {
    // The folder has to exist before the database is opened on it. No Ver.ini is written here, so
    // the data set counts as unmarked until a test adds one.
    std::filesystem::create_directories(DataFolder(name));
    store.SetCurrentDataName(name);
    store.OpenDataSetDatabase();
    // Eleven columns. Item fields 4, 5 and 7 to 10 are missing, and so are select1 to select3,
    // keyid and TyusyutuChk.
    store.M1db().Execute(
        "CREATE TABLE \"YoteiTable\" (\"idNo\" INTEGER PRIMARY KEY AUTOINCREMENT,\"timeline\" INTEGER,"
        "\"time1\" SMALLINT,\"time2\" SMALLINT,\"koumoku1\" CHARACTER(250),\"koumoku2\" CHARACTER(250),"
        "\"koumoku3\" CHARACTER(250),\"koumoku6\" CHARACTER(250),\"URL\" CHARACTER(250),\"Memo\" TEXT,"
        "\"DelChk\" BOOLEAN)");
    store.M1db().Execute(kCreateSelectTable);
    // The value in koumoku6 shows later whether existing data stays under its own column name once
    // new columns are added around it.
    store.M1db().Execute("INSERT INTO YoteiTable (timeline,koumoku1,koumoku6) VALUES (?,?,?)",
                         {20050319, "古い予定", "六"});
  }
};

TEST_F(DataSetDatabaseTest, AnEmptyFolderGetsBothTablesAndASecondCallChangesNothing) {
  store.SetCurrentDataName("仕事");
  store.OpenDataSetDatabase();
  store.CreateTablesIfMissing();
  auto yotei = DataFolder("仕事") / "YoteiTable.dat";
  auto select = DataFolder("仕事") / "SelectTable.dat";
  ASSERT_TRUE(std::filesystem::exists(yotei));
  ASSERT_TRUE(std::filesystem::exists(select));
  // Besides the .dat file of each table there is a database file in the temporary folder, outside
  // the data set.
  EXPECT_TRUE(std::filesystem::exists(paths.TempFolder() / "m1db.db"));
  EXPECT_EQ(ColumnNames(store.M1db(), "YoteiTable"),
            (std::vector<std::string>{"idNo",     "timeline",  "time1",    "time2",      "koumoku1", "koumoku2",
                                      "koumoku3", "koumoku4",  "koumoku5", "koumoku6",   "koumoku7", "koumoku8",
                                      "koumoku9", "koumoku10", "URL",      "select1",    "select2",  "select3",
                                      "Memo",     "DelChk",    "keyid",    "TyusyutuChk"}));
  EXPECT_EQ(ColumnNames(store.M1db(), "SelectTable"),
            (std::vector<std::string>{"idNo", "id", "selectSyu", "SortNo", "SelectStr", "key", "HyojiChk"}));
  // The item fields and URL are limited to 250 bytes; 0 stands for a column without a limit.
  for (const auto& c : store.M1db().ColumnsOf("YoteiTable"))
    EXPECT_EQ(c.maxBytes, c.name.rfind("koumoku", 0) == 0 || c.name == "URL" ? 250 : 0) << c.name;
  // Positions 4 and 5 are SelectStr and key in the column list checked above.
  EXPECT_EQ(store.M1db().ColumnsOf("SelectTable")[4].maxBytes, 30);
  EXPECT_EQ(store.M1db().ColumnsOf("SelectTable")[5].maxBytes, 1);

  std::string yoteiBefore = ReadBytes(yotei), selectBefore = ReadBytes(select);
  // The write time is compared as well, because a rewrite with identical bytes would get past the
  // two content checks.
  auto timeBefore = std::filesystem::last_write_time(yotei);
  store.CreateTablesIfMissing();
  EXPECT_EQ(ReadBytes(yotei), yoteiBefore);
  EXPECT_EQ(ReadBytes(select), selectBefore);
  EXPECT_EQ(std::filesystem::last_write_time(yotei), timeBefore);
  EXPECT_TRUE(dialogs.shown.empty());
}

std::string PlanOf(Connection& db, const std::string& sql, const Params& params = {}) {
  // SQLite answers with one row per step of the plan and does not run the statement itself. The
  // detail texts are joined, so one search covers all steps.
  Rows plan = db.Select("EXPLAIN QUERY PLAN " + sql, params);
  std::string details;
  for (; !plan.Eof(); plan.Next()) details += TextOf(plan.Field("detail")) + "\n";
  return details;
}

struct PlanCase {
  const char* what;
  std::string sql;
  Params params;
  const char* uses;  // the index search the plan must show
};

// The start-up, the views and the extraction lists stay fast on a large data set only while these
// statements are served by an index: a full scan or a sort of the whole table fails here.
void ExpectIndexedPlans(Connection& db) {
  // Days are stored as yyyymmdd numbers and both bounds are exclusive: 20240100 and 20241232
  // enclose 20240101 to 20241231. COVERING means that the index alone answers the query, so it
  // must also hold the DelChk value that is filtered on. The last two cases expect SCAN, but by
  // way of YoteiMarked and not over the table itself.
  const PlanCase cases[] = {
      {"view",
       "SELECT * FROM YoteiTable WHERE timeline > ? AND timeline < ? AND IFNULL(DelChk, 0) = 0 ORDER BY " +
           OrderByOf("timeline,time1"),
       {20240100, 20241232},
       "SEARCH YoteiTable USING INDEX YoteiTimeline (timeline>? AND timeline<?)"},
      {"view count",
       "SELECT count(*) FROM YoteiTable WHERE timeline > ? AND timeline < ? AND IFNULL(DelChk, 0) = 0",
       {20240100, 20241232},
       "SEARCH YoteiTable USING COVERING INDEX YoteiTimeline (timeline>? AND timeline<?)"},
      {"trash",
       "SELECT EXISTS (SELECT 1 FROM YoteiTable WHERE DelChk=1)",
       {},
       "SEARCH YoteiTable USING COVERING INDEX YoteiTrash (DelChk=?)"},
      {"trash list",
       "SELECT count(*) FROM YoteiTable WHERE DelChk=1",
       {},
       "SEARCH YoteiTable USING COVERING INDEX YoteiTrash (DelChk=?)"},
      {"marked days",
       "SELECT timeline FROM YoteiTable WHERE TyusyutuChk=1 GROUP BY timeline ORDER BY timeline",
       {},
       "SCAN YoteiTable USING INDEX YoteiMarked"},
      {"marked entries",
       "SELECT * FROM YoteiTable WHERE TyusyutuChk=1 AND IFNULL(DelChk,0)=0",
       {},
       "SCAN YoteiTable USING INDEX YoteiMarked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string details = PlanOf(db, c.sql, c.params);
    EXPECT_NE(details.find(c.uses), std::string::npos) << details;
    // SQLite reports a TEMP B-TREE when it has to sort or group in a temporary structure, so the
    // index must already deliver the rows in the order asked for.
    EXPECT_EQ(details.find("TEMP B-TREE"), std::string::npos) << details;
  }
}

TEST_F(DataSetDatabaseTest, TheViewTrashAndExtractionStatementsAreServedByIndexes) {
  UseDataSet("仕事");
  ExpectIndexedPlans(store.M1db());
}

TEST_F(DataSetDatabaseTest, ADataSetMadeBeforeTheIndexesGetsThemWhenOpenedAndKeepsItsRows) {
  UseDataSet("仕事");
  Connection& db = store.M1db();
  db.Execute("INSERT INTO YoteiTable (timeline,koumoku1,DelChk) VALUES (?,?,?)", {20240301, "消した予定", 1});
  // The timeline index as earlier releases made it, and no others.
  for (const char* index : {"YoteiTimeline", "YoteiTrash", "YoteiMarked"})
    db.Execute(std::string("DROP INDEX \"") + index + "\"");
  // The old index bears the current name but lacks DelChk, so a check by name alone would leave it
  // in place. The view count case would then fail, as it needs a covering index.
  db.Execute("CREATE INDEX \"YoteiTimeline\" ON \"YoteiTable\" (\"timeline\",\"time1\")");
  // With this mark no columns are added, as the version cases below show, yet the indexes must
  // still be brought up to date.
  WriteSetting(DataFolder("仕事") / "Ver.ini", ver::kVersion, "1062");
  store.MigrateDataSet();
  ExpectIndexedPlans(db);
  EXPECT_EQ(VariantInt(db.Select("SELECT count(*) FROM YoteiTable WHERE DelChk=1").At(0, 0), 0), 1);
  EXPECT_TRUE(store.AnyRow("SELECT 1 FROM YoteiTable WHERE DelChk=1"));
  EXPECT_FALSE(store.AnyRow("SELECT 1 FROM YoteiTable WHERE TyusyutuChk=1"));

  // One without the extraction's column gets the indexes its columns allow, and no error.
  MakeOldDataSet("旧データ");
  store.MigrateDataSet();
  // db refers to the store's one connection, which now points to the second data set. The DelChk
  // column exists there, so its index can be made.
  EXPECT_NE(PlanOf(db, "SELECT EXISTS (SELECT 1 FROM YoteiTable WHERE DelChk=1)").find("YoteiTrash"),
            std::string::npos);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DataSetDatabaseTest, ADataSetWithoutVerIniGetsTheMissingItemColumnsOneByOneAndIsMarked) {
  MakeOldDataSet("旧データ");
  // Both the program's default file and the data set's copy are the short form, since the
  // migration is expected to lengthen the two of them.
  WriteTextLines(paths.File("kihon.dat"), kOldDefinitions);
  WriteTextLines(DataFolder("旧データ") / "kihon.dat", kOldDefinitions);
  store.MigrateDataSet();
  // The six missing item columns are appended behind DelChk in number order, which makes 17. The
  // other columns of a current table are not added.
  EXPECT_EQ(ColumnNames(store.M1db(), "YoteiTable"),
            (std::vector<std::string>{"idNo", "timeline", "time1", "time2", "koumoku1", "koumoku2", "koumoku3",
                                      "koumoku6", "URL", "Memo", "DelChk", "koumoku4", "koumoku5", "koumoku7",
                                      "koumoku8", "koumoku9", "koumoku10"}));
  Rows rows = store.M1db().Select("SELECT * FROM YoteiTable");
  EXPECT_EQ(TextOf(rows.Field("koumoku6")), "六");
  EXPECT_TRUE(rows.Field("koumoku4").IsNull());
  // The new columns carry the byte limit too.
  store.M1db().Execute("UPDATE YoteiTable SET koumoku9=?", {std::string(300, 'x')});
  EXPECT_EQ(TextOf(store.M1db().Select("SELECT koumoku9 FROM YoteiTable").At(0, 0)).size(), 250u);

  EXPECT_EQ(ReadSetting(DataFolder("旧データ") / "Ver.ini", ver::kVersion), "1062");
  // Fourteen lines plus the seven rows for koumoku4 to koumoku10 make 21.
  EXPECT_EQ(ReadTextLines(paths.File("kihon.dat")).size(), 21u);
  EXPECT_EQ(ReadTextLines(DataFolder("旧データ") / "kihon.dat").size(), 21u);
}

struct MarkCase {
  const char* stored;
  const char* after;
};

TEST_F(DataSetDatabaseTest, OnlyAnUnmarkedDataSetGetsColumnsAndOnlyOneBelow1052GetsTheMark) {
  // Any stored version keeps the table at its 11 columns; the number just decides whether the mark
  // is raised. 1052 is the first value left alone, and 1051 becomes 1062. The versions must be
  // compared as numbers: as text, "7" would sort above "1052" and stay.
  const MarkCase cases[] = {{"1062", "1062"}, {"1052", "1052"}, {"1051", "1062"}, {"7", "1062"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case has a folder of its own, so one migration cannot affect the next.
    std::string name = std::string("版") + c.stored;
    MakeOldDataSet(name);
    WriteSetting(DataFolder(name) / "Ver.ini", ver::kVersion, c.stored);
    store.MigrateDataSet();
    EXPECT_EQ(ReadSetting(DataFolder(name) / "Ver.ini", ver::kVersion), c.after);
    EXPECT_EQ(store.M1db().ColumnsOf("YoteiTable").size(), 11u);
  }
}

TEST_F(DataSetDatabaseTest, AFailingStatementShowsOneBoxLogsOneEntryAndTheCallerGoesOn) {
  UseDataSet("仕事");
  // SQLite takes WHER as an alias of the table, so the error is reported near DelChk. The call
  // returns 0 rather than throwing.
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable WHER DelChk=True"), 0);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "確認");
  const std::string engineMessage = "near \"DelChk\": syntax error";
  EXPECT_EQ(dialogs.shown[0].text, "データ 仕事 がエラーです。\r\n" + engineMessage);
  EXPECT_EQ(Cp932Decode(ReadBytes(paths.ErrorLog())), "エラー 2024/05/06 09:07\r\n" + engineMessage + "\r\n");

  EXPECT_FALSE(store.ExecuteStatement("UPDATE YoteiTable SET nosuch=1"));
  EXPECT_EQ(dialogs.shown.size(), 2u);
  // The second entry is appended behind two blank lines. The log is stored in CP932 and has to be
  // decoded before it is compared.
  EXPECT_EQ(Cp932Decode(ReadBytes(paths.ErrorLog())), "エラー 2024/05/06 09:07\r\n" + engineMessage +
                                                          "\r\n\r\n\r\nエラー 2024/05/06 09:07\r\n"
                                                          "no such column: nosuch\r\n");

  // A failed statement leaves the connection usable, and the box count of 2 at the end shows that
  // successful calls add none.
  EXPECT_TRUE(store.ExecuteStatement("INSERT INTO YoteiTable (timeline,DelChk) VALUES (?,?)", {20240506, 1}));
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable WHERE DelChk=True"), 1);
  EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(DataSetDatabaseTest, MemosAreReadAndWrittenByIdAndAMissingIdChangesNothing) {
  // No tables here: any query would fail.
  store.SetCurrentDataName("空");
  std::filesystem::create_directories(DataFolder("空"));
  store.OpenDataSetDatabase();
  // Ids of zero or below give an empty memo before any query is made. Id 1 does reach the missing
  // table, and this call throws where CountRows would show a box.
  EXPECT_EQ(store.ReadMemo(0), "");
  EXPECT_EQ(store.ReadMemo(-3), "");
  EXPECT_THROW(store.ReadMemo(1), TesmaError);

  UseDataSet("仕事");
  // The ids come from the automatic numbering of a new table, so the two rows get 1 and 2.
  store.M1db().Execute("INSERT INTO YoteiTable (timeline,Memo) VALUES (20240506,NULL),(20240506,'メモ')");
  EXPECT_EQ(store.ReadMemo(1), "");
  EXPECT_EQ(store.ReadMemo(2), "メモ");
  EXPECT_EQ(store.ReadMemo(99), "");

  store.M1db().Disconnect();
  std::string before = ReadBytes(DataFolder("仕事") / "YoteiTable.dat");
  // No row has this id, so the file must keep its bytes. The table cursor has to be closed again
  // whether or not a row was found.
  store.WriteMemo(99, "どこにも");
  EXPECT_FALSE(store.Table().IsOpen());
  EXPECT_EQ(ReadBytes(DataFolder("仕事") / "YoteiTable.dat"), before);
  store.WriteMemo(1, "一行目\r\n二行目");
  EXPECT_FALSE(store.Table().IsOpen());
  EXPECT_EQ(store.ReadMemo(1), "一行目\r\n二行目");
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DataSetDatabaseTest, AnEntryWithoutTimesReadsBackNullAndMidnightReadsBackZero) {
  UseDataSet("仕事");
  TableCursor& table = store.Table();
  table.Open("YoteiTable");
  table.Append();
  // The times are left unset in this first entry, while the second sets time1 to 0 and time2 to an
  // empty Value. Zero is midnight and must not be mixed up with "no time", which is NULL in both
  // spellings.
  table.SetField("timeline", 20240506);
  table.SetField("DelChk", 0);
  table.Post();
  table.Append();
  table.SetField("timeline", 20240506);
  table.SetField("time1", 0);
  table.SetField("time2", Value());
  table.Post();
  table.Close();
  Rows rows = store.M1db().Select("SELECT time1,time2 FROM YoteiTable ORDER BY idNo");
  EXPECT_TRUE(rows.At(0, 0).IsNull());
  EXPECT_TRUE(rows.At(0, 1).IsNull());
  EXPECT_EQ(rows.At(1, 0), Value(0));
  EXPECT_TRUE(rows.At(1, 1).IsNull());
}

TEST_F(DataSetDatabaseTest, A300ByteJapaneseTextIsStoredInAtMost250BytesWithoutASplitCharacter) {
  UseDataSet("仕事");
  // 300 bytes; the 125th あ takes bytes 250 and 251, so a cut at byte 250 would split it.
  std::string text = "a";
  for (int i = 0; i < 149; ++i) text += "あ";
  text += "ｱ";
  ASSERT_EQ(Cp932Length(text), 300u);
  TableCursor& table = store.Table();
  table.Open("YoteiTable");
  table.Append();
  table.SetField("koumoku5", text);
  table.Post();
  table.Close();
  // The cursor wrote koumoku5; this sends the same text through an SQL parameter, so both ways of
  // writing must obey the limit.
  store.ExecuteStatement("UPDATE YoteiTable SET URL=?", {text});
  Rows rows = store.M1db().Select("SELECT koumoku5,URL FROM YoteiTable");
  for (int column : {0, 1}) {
    std::string stored = TextOf(rows.At(0, column));
    // The a and 124 whole あ take 1 + 248 = 249 bytes, and the next character would end at byte
    // 251.
    EXPECT_EQ(Cp932Length(stored), 249u);
    EXPECT_EQ(text.compare(0, stored.size(), stored), 0);  // a prefix of whole characters
    EXPECT_NO_THROW(Cp932Encode(stored));
  }
}

TEST_F(DataSetDatabaseTest, MaxValueOfGivesTheHighestValueOrZero) {
  UseDataSet("仕事");
  EXPECT_EQ(store.MaxValueOf("SELECT * FROM SelectTable WHERE selectSyu=?", "id", {1}), 0);
  // The NULL id is passed over, and 40 belongs to list 2, which the condition excludes, so the
  // highest value for list 1 is 12.
  store.M1db().Execute("INSERT INTO SelectTable (id,selectSyu) VALUES (3,1),(NULL,1),(12,1),(40,2)");
  EXPECT_EQ(store.MaxValueOf("SELECT * FROM SelectTable WHERE selectSyu=?", "id", {1}), 12);
  // The column argument has to be a column name; further SQL in it ends in TesmaError.
  EXPECT_THROW(store.MaxValueOf("SELECT * FROM SelectTable", "id; DROP TABLE SelectTable"), TesmaError);
}

TEST(OrderBy, NamesOnlyYoteiColumnsAndOrdersTextsByCp932) {
  // Names are matched without regard to case and written out quoted in the table's own spelling,
  // so IDNO becomes "idNo". Text columns get the CP932 collation, number columns none.
  EXPECT_EQ(OrderByOf("timeline,time1"), "\"timeline\",\"time1\"");
  EXPECT_EQ(OrderByOf("koumoku2 desc,IDNO"), "\"koumoku2\" COLLATE CP932 DESC,\"idNo\"");
  EXPECT_EQ(OrderByOf("url"), "\"URL\" COLLATE CP932");
  // An empty list, an unknown name, anything but a direction after the name and an empty item
  // behind a trailing comma all throw, so a bad setting cannot turn into a different order
  // unnoticed.
  for (const char* bad : {"", "nothing", "timeline;DROP TABLE YoteiTable", "time1 COLLATE x", "timeline,"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(OrderByOf(bad), TesmaError);
  }
}

}  // namespace
}  // namespace tesma
