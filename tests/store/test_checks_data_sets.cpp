/*
 * Exercises checking, repairing, creating and switching data sets against real files in a
 * temporary program folder. The damage tests build a data set, disconnect the store, spoil a table
 * file on disk, and then drive the store through start-up, a switch or a repair. Results are read
 * back from the boxes recorded in dialogs.shown, from the error log and from the files themselves.
 * The clock stands still, so log headings can be compared exactly. Boxes and log entries pile up
 * within a test, which is why the looping tests clear both, and the data folder, before each
 * round.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>

#include "common/ini.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "store/error_log.h"
#include "store/reading_table.h"
#include "store_fixture.h"

namespace tesma {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// The log is CP932 on disk; decoding it lets expectations be written as ordinary UTF-8 literals.
// Line breaks stay as they are, so CRLF has to be spelled out.
std::string LogText(const std::filesystem::path& file) { return Cp932Decode(ReadBytes(file)); }

// Opening for both reading and writing keeps the existing content, where writing alone would
// truncate it. The file must hold at least 2400 bytes, or the 1200 bytes written from its middle
// would run past the end and lengthen it.
void OverwriteMiddle(const std::filesystem::path& file) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 2));
  std::string junk(1200, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// The clock starts at 08:05:59 although headings carry no seconds, so a single second is enough to
// change the minute shown.
TEST(ErrorLog, EntriesFollowEachOtherWithTwoEmptyLinesAndTheOldBytesStay) {
  test::TempFolder program;
  FixedClock clock(FromLocal(2005, 3, 9, 8, 5, 59));
  auto log = program / "errorLog.txt";
  AppendErrorLog(log, clock, "エラー", "no such table: YoteiTable");
  EXPECT_EQ(LogText(log), "エラー 2005/03/09 08:05\r\nno such table: YoteiTable\r\n");
  // The entries quote the user's data: a new log is the user's alone, whatever the umask.
  EXPECT_EQ(std::filesystem::status(log).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  clock.Advance(std::chrono::seconds(1));
  // Bare line feeds come out as CRLF, and the break that already ends the text is not doubled.
  AppendErrorLog(log, clock, "ベリファイ", "一行目\n二行目\n");
  EXPECT_EQ(LogText(log),
            "エラー 2005/03/09 08:05\r\nno such table: YoteiTable\r\n\r\n\r\n"
            "ベリファイ 2005/03/09 08:06\r\n一行目\r\n二行目\r\n");

  // Bytes that are no CP932 text, and a file without a final line break, are kept as they are.
  const std::string foreign = "\x85\x40 broken";
  // This replaces the whole log. As the old content has no final line break, three CRLFs must
  // follow it: one to end its line and two for the empty lines.
  WriteBytes(log, foreign);
  AppendErrorLog(log, clock, "エラー", "near \"😀\": syntax error");
  // Compared as raw bytes, because the old content cannot be decoded. The emoji has no CP932 form
  // and is expected as its code point, U+1F600.
  EXPECT_EQ(ReadBytes(log),
            foreign + "\r\n\r\n\r\n" + Cp932Encode("エラー 2005/03/09 08:06\r\nnear \"U+1F600\": syntax error\r\n"));
}

class ChecksTest : public test::StoreTest {
 protected:
  // Leaves the new data set current and connected. Dates run through 1 to 28 May 2024 and start
  // over, so entry 30 gets 20240503. The 300-character memos make the table span many pages, which
  // the damage helpers rely on: 1000 entries hold 300000 bytes of memo, over 73 pages of 4096.
  void MakeDataSet(const std::string& name, int entries = 0) {
    UseDataSet(name);
    Transaction transaction(store.M1db());
    for (int i = 0; i < entries; ++i)
      store.M1db().Execute("INSERT INTO YoteiTable (timeline,koumoku1,Memo,DelChk) VALUES (?,?,?,0)",
                           {20240501 + i % 28, "予定" + std::to_string(i), std::string(300, 'm')});
    transaction.Commit();
  }
};

TEST_F(ChecksTest, AHealthyDataSetPassesAndIsLeftOpenOnItsSelectTable) {
  MakeDataSet("仕事", 10);
  // With the connection closed, the check has to open the data set by itself.
  store.M1db().Disconnect();
  EXPECT_TRUE(store.CheckDataSet(paths.DataRoot(), "仕事"));
  EXPECT_EQ(store.M1db().Folder(), DataFolder("仕事"));
  EXPECT_TRUE(store.Table().IsOpen());
  EXPECT_EQ(store.Table().TableName(), "SelectTable");
  EXPECT_FALSE(std::filesystem::exists(paths.ErrorLog()));
}

TEST_F(ChecksTest, AFolderWithoutTablesOrWithAnOverwrittenTableFailsAndIsLogged) {
  std::filesystem::create_directories(DataFolder("空"));
  EXPECT_FALSE(store.CheckDataSet(paths.DataRoot(), "空"));
  EXPECT_EQ(LogText(paths.ErrorLog()), "ベリファイ 2024/05/06 09:07\r\nテーブル YoteiTable がありません\r\n");
  // The check made nothing in the folder it looked at.
  EXPECT_TRUE(std::filesystem::is_empty(DataFolder("空")));

  MakeDataSet("壊れ", 300);
  // Disconnect before touching the file, since an open connection may answer from pages it has
  // cached and not notice the damage.
  store.M1db().Disconnect();
  OverwriteMiddle(DataFolder("壊れ") / "YoteiTable.dat");
  EXPECT_FALSE(store.CheckDataSet(paths.DataRoot(), "壊れ"));
  std::string log = LogText(paths.ErrorLog());
  // The search includes the separator, so it matches only an entry that follows another. The
  // engine's own wording after the table name is left open.
  auto second = log.find("\r\n\r\n\r\nベリファイ 2024/05/06 09:07\r\nYoteiTable: ");
  EXPECT_NE(second, std::string::npos) << log;

  // A name without a folder fails the check as well.
  EXPECT_FALSE(store.CheckDataSet(paths.DataRoot(), "ない"));
}

TEST_F(ChecksTest, RepairOfAHealthyDataSetKeepsItsEntriesAndSaysSo) {
  MakeDataSet("仕事", 500);
  // Storing the password is what gives SelectTable the one row reported below; the tests that
  // store none expect 0件.
  store.StorePassword("pw");
  // A second connection is reading the same files while the repair runs. The count through it
  // afterwards shows that it still reaches the entries once the repair is done.
  store.M2db().PointAt(DataFolder("仕事"));
  ASSERT_EQ(store.M2db().Select("SELECT * FROM YoteiTable").RowCount(), 500);
  store.RepairDataSet();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text,
            "データを修復しました。\r\n予定: 500件を保存しました。\r\n選択項目: 1件を保存しました。");
  EXPECT_EQ(dialogs.shown[0].title, "確認");
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable WHERE DelChk=0"), 500);
  EXPECT_EQ(store.M2db().Select("SELECT * FROM YoteiTable").RowCount(), 500);
  EXPECT_TRUE(store.LoadStartupPassword("仕事"));
  EXPECT_TRUE(store.PasswordMatches("pw"));
  EXPECT_TRUE(store.CheckDataSet(paths.DataRoot(), "仕事"));
}

// The page of the data set's YoteiTable.dat that holds what is asked for, from the file's own catalogue.
int PageOf(const std::filesystem::path& file, const std::string& where, int nth = 5) {
  sqlite3* db = nullptr;
  // Read-only, so that looking up a page cannot change the file that is about to be damaged.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  // dbstat is SQLite's virtual table of b-tree pages and has to be compiled into the library.
  // OFFSET counts from zero, so the default nth of 5 picks the sixth matching page.
  sqlite3_prepare_v2(
      db,
      ("SELECT pageno FROM dbstat WHERE " + where + " ORDER BY pageno LIMIT 1 OFFSET " + std::to_string(nth)).c_str(),
      -1, &stmt, nullptr);
  // Zero means that no page was found, as SQLite numbers pages from 1. A failed prepare ends here
  // too: stepping a null statement does not return SQLITE_ROW.
  int page = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return page;
}

// Takes the page number from PageOf and refuses its zero. The assertion leaves this function, not
// the test that called it.
void OverwritePage(const std::filesystem::path& file, int page, char with) {
  ASSERT_GT(page, 0);
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  // Pages are taken to be 4096 bytes and count from 1, so page 7 starts at 6 * 4096 = 24576.
  f.seekp(static_cast<std::streamoff>(page - 1) * 4096);
  std::string junk(4096, with);
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// Runs the start-up calls on a data set whose entry table cannot be read. Together they may show
// one box and must leave the file byte for byte as it was; the repair then keeps that file under
// another name and builds a readable table.
TEST_F(ChecksTest, ADamagedTableIsToldOnceWhenTheDataSetOpensNeverMadeAnewAndRepairSavesWhatReads) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    // The first sentence of the expected box; the advice that follows is the same for each case.
    const char* told;
  };
  // Cutting to 20 pages leaves 81920 bytes of a table whose memos alone take 300000, so the file
  // really does get shorter.
  const std::vector<Case> cases = {
      {"random bytes",
       [](const std::filesystem::path& file) {
         std::string bytes(40000, '\0');
         unsigned x = 7;
         // A linear congruential generator with a fixed seed gives the same bytes on each run.
         // From x = 7 the first step yields 3429651764, whose top byte is 0xCC, while an SQLite
         // file starts with the letter S.
         for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
         WriteBytes(file, bytes);
       },
       "データ 仕事 の YoteiTable.dat が壊れていて読めません。"},
      {"cut short", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 20 * 4096); },
       "データ 仕事 の YoteiTable.dat が壊れていて読めません。"},
      {"one page overwritten",
       [](const std::filesystem::path& file) {
         // A leaf page of YoteiTable lies beyond the file header and the schema page, so the
         // damage sits among the rows and not in the parts needed to recognise the file.
         OverwritePage(file, PageOf(file, "name='YoteiTable' AND pagetype='leaf'"), '\x5a');
       },
       "データ 仕事 の YoteiTable.dat が壊れていて読めません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(program / "dat");
    std::filesystem::remove(paths.ErrorLog());
    dialogs.shown.clear();
    MakeDataSet("仕事", 1000);
    store.M1db().Disconnect();
    const auto file = DataFolder("仕事") / "YoteiTable.dat";
    c.damage(file);
    // Kept for two comparisons: start-up must not alter the damaged file, and the repair must set
    // aside exactly these bytes.
    const std::string damaged = ReadBytes(file);

    // What the start-up does with the store.
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
    store.MigrateDataSet();
    store.LoadChoiceLists();
    // Counting in the unreadable table gives 0 and adds no box of its own, as the next line
    // confirms.
    EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable WHERE DelChk=1"), 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              std::string(c.told) +
                  "\r\n「環境設定」の「バックアップ・復元・データ整理」にある「メンテナンス」で読める"
                  "行を残して作り直すか、「復元」でバックアップから戻してください。詳しくは "
                  "errorLog.txt に記録しました。");
    EXPECT_EQ(store.UnreadableNotice(), "データが壊れていて読めません　");
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
    EXPECT_TRUE(ReadBytes(file) == damaged);
    const std::string log = LogText(paths.ErrorLog());
    // rfind with position 0 can match only at the very start, so this is a prefix test. It fixes
    // the heading and the file path but not the engine's message.
    EXPECT_EQ(log.rfind("ベリファイ 2024/05/06 09:07\r\n" + file.string() + ":\r\n", 0), 0u) << log;

    dialogs.shown.clear();
    store.RepairDataSet();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const std::string& said = dialogs.shown[0].text;
    EXPECT_EQ(said.rfind("データを修復しました。\r\n予定: ", 0), 0u) << said;
    EXPECT_NE(said.find("元のファイルは YoteiTable.dat.破損 として残してあります。"), std::string::npos) << said;
    EXPECT_TRUE(ReadBytes(DataFolder("仕事") / "YoteiTable.dat.破損") == damaged);
    EXPECT_EQ(store.UnreadableNotice(), "");
    // How many rows survive depends on the damage, so the number in the box is checked against the
    // repaired table and not against a constant.
    const int saved = store.CountRows("SELECT * FROM YoteiTable");
    EXPECT_NE(said.find("予定: " + std::to_string(saved) + "件を保存しました。"), std::string::npos) << said;
    EXPECT_TRUE(store.CheckDataSet(paths.DataRoot(), "仕事"));
  }
}

// Three kinds of damage to a table file: no database at all, cut short, and one leaf page of the table
// overwritten.
struct Damage {
  const char* name;
  // Gets the file and the name of the table in it. The name is needed to find a leaf page; the
  // other two kinds of damage ignore it.
  std::function<void(const std::filesystem::path&, const std::string&)> apply;
};
const Damage kDamages[] = {
    {"random bytes",
     [](const std::filesystem::path& file, const std::string&) {
       std::string bytes(40000, '\0');
       unsigned x = 7;
       for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
       WriteBytes(file, bytes);
     }},
    {"cut short", [](const std::filesystem::path& file,
                     const std::string&) { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); }},
    {"one page overwritten",
     [](const std::filesystem::path& file, const std::string& table) {
       // An nth of 2 takes the third leaf page, which the smaller calendar table also has.
       OverwritePage(file, PageOf(file, "name='" + table + "' AND pagetype='leaf'", 2), '\x5a');
     }},
};

// Starts with a line break because it is appended to the sentence naming the unreadable file. A
// dropped reading table is announced without it, as there is nothing to repair or restore.
const char kRepairWords[] =
    "\r\n「環境設定」の「バックアップ・復元・データ整理」にある「メンテナンス」で読める行を残して"
    "作り直すか、「復元」でバックアップから戻してください。詳しくは errorLog.txt に記録しました。";

// Readings can be rebuilt from the entries, so a damaged YomiTable is deleted and not kept for
// repair. Three kinds of damage meet three ways of reaching the data set, nine rounds in all, and
// each must end with one box, no file and all entries intact.
TEST_F(ChecksTest, ADamagedReadingTableIsDroppedWhereverTheDataSetIsCheckedAndNeverRefusesIt) {
  enum class Way { Opening, Switching, Repairing };
  const char kDropped[] =
      "データ 仕事 の YomiTable.dat が壊れていたので削除しました。読みは次に読みで探すときに作り直します。";
  for (const Damage& damage : kDamages) {
    for (Way way : {Way::Opening, Way::Switching, Way::Repairing}) {
      SCOPED_TRACE(std::string(damage.name) + " " + std::to_string(static_cast<int>(way)));
      // The previous round left a connection open on the folder that is about to be removed.
      store.M1db().Disconnect();
      std::filesystem::remove_all(program / "dat");
      std::filesystem::remove(paths.ErrorLog());
      dialogs.shown.clear();
      MakeDataSet("仕事", 1000);
      CreateReadingTableIfMissing(store.M1db());
      {
        Transaction transaction(store.M1db());
        // One reading row for each entry, with the memo copied along so that this table spans many
        // pages too.
        store.M1db().Execute(
            "INSERT INTO YomiTable (YomiId,SourceKey,Yomi1,YomiMemo) SELECT idNo,0,koumoku1,Memo FROM "
            "YoteiTable");
        transaction.Commit();
      }
      // Making a second data set also makes it the current one, which leaves 仕事 as the target to
      // switch to.
      if (way == Way::Switching) MakeDataSet("私用");
      store.M1db().Disconnect();
      const auto file = DataFolder("仕事") / "YomiTable.dat";
      damage.apply(file, "YomiTable");

      std::string told = kDropped;
      if (way == Way::Opening) {
        store.OpenDataSetDatabase();
        store.CreateTablesIfMissing();
        store.MigrateDataSet();
      } else if (way == Way::Switching) {
        ASSERT_TRUE(store.CheckSwitchTarget("仕事"));
        store.SwitchDataSet("仕事");
      } else {
        store.RepairDataSet();
        // A repair mentions the deletion inside its own report, so the separate sentence in
        // kDropped is not expected here.
        told =
            "データを修復しました。\r\n予定: 1000件を保存しました。\r\n選択項目: 0件を保存しました。\r\n"
            "読み: 壊れていたので削除しました。次に読みで探すときに作り直します。";
      }
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].text, told);
      EXPECT_FALSE(std::filesystem::exists(file));
      EXPECT_EQ(store.UnreadableNotice(), "");
      const std::string log = LogText(paths.ErrorLog());
      EXPECT_EQ(log.rfind("ベリファイ 2024/05/06 09:07\r\n" + file.string() + ":\r\n", 0), 0u) << log;
      // The entries are all there, and the next search by reading takes every reading again.
      EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable"), 1000);
      EXPECT_EQ(EntriesWithoutReadings(store.M1db()).size(), 1000u);
      EXPECT_TRUE(store.CheckDataSet(paths.DataRoot(), "仕事"));
    }
  }
}

// Unlike readings, the links in IcalUidTable are not dropped when damaged: the file stays
// untouched until a repair, which saves the rows it can read. The entries remain usable meanwhile,
// so the notice for unreadable data stays empty.
TEST_F(ChecksTest, ADamagedCalendarTableIsToldOnceKeptAndRepairedWithTheOthersWhileTheEntriesStayInView) {
  int n = 0;
  for (const Damage& damage : kDamages) {
    for (const bool switching : {false, true}) {
      SCOPED_TRACE(std::string(damage.name) + (switching ? " switching" : " opening"));
      // A data set of its own each time: the user is told of each one once a run.
      const std::string name = "仕事" + std::to_string(++n);
      store.M1db().Disconnect();
      std::filesystem::remove_all(program / "dat");
      std::filesystem::remove(paths.ErrorLog());
      dialogs.shown.clear();
      MakeDataSet(name, 1000);
      // MakeDataSet uses the two basic tables, so the calendar table is created here.
      store.M1db().Execute(kCreateIcalUidTable);
      {
        Transaction transaction(store.M1db());
        // Each uid has at least 45 characters, so 1000 rows need more than ten pages and both the
        // cut and the third leaf page hit real rows.
        store.M1db().Execute(
            "INSERT INTO IcalUidTable (uid,recurrence,idNo) SELECT 'event-' || idNo || "
            "'-0123456789abcdef@calendar.example.com','',idNo FROM YoteiTable");
        transaction.Commit();
      }
      if (switching) MakeDataSet("私用");
      store.M1db().Disconnect();
      const auto file = DataFolder(name) / "IcalUidTable.dat";
      damage.apply(file, "IcalUidTable");
      const std::string damaged = ReadBytes(file);

      if (switching) {
        ASSERT_TRUE(store.CheckSwitchTarget(name));
        store.SwitchDataSet(name);
      } else {
        // What the start-up does with the store.
        store.OpenDataSetDatabase();
        store.CreateTablesIfMissing();
        store.MigrateDataSet();
        store.LoadChoiceLists();
      }
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].text,
                "データ " + name + " の IcalUidTable.dat が壊れていて読めません。" + kRepairWords);
      EXPECT_EQ(store.UnreadableNotice(), "");
      EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable"), 1000);
      EXPECT_TRUE(ReadBytes(file) == damaged);
      const std::string log = LogText(paths.ErrorLog());
      EXPECT_EQ(log.rfind("ベリファイ 2024/05/06 09:07\r\n" + file.string() + ":\r\n", 0), 0u) << log;
      // A backup's check passes and does not tell again.
      EXPECT_TRUE(store.CheckDataSet(paths.DataRoot(), name));
      EXPECT_EQ(dialogs.shown.size(), 1u);

      dialogs.shown.clear();
      store.RepairDataSet();
      ASSERT_EQ(dialogs.shown.size(), 1u);
      const std::string& said = dialogs.shown[0].text;
      const int saved = store.CountRows("SELECT * FROM IcalUidTable");
      EXPECT_EQ(said.rfind("データを修復しました。\r\n予定: 1000件を保存しました。\r\n選択項目: 0件を保存しました。\r\n"
                           "取り込んだ予定の対応: " +
                               std::to_string(saved) + "件を保存しました。",
                           0),
                0u)
          << said;
      // Each kind of damage costs some rows, and that loss is why the report also points to
      // restoring a backup.
      EXPECT_LT(saved, 1000);
      EXPECT_NE(said.find("バックアップがあれば「復元」で戻すこともできます。"), std::string::npos) << said;
      dialogs.shown.clear();
      EXPECT_EQ(store.M1db().CheckTable(kIcalUidTable), "");
      EXPECT_TRUE(store.CheckDataSet(paths.DataRoot(), name));
    }
  }
}

// Damage confined to an index does not stop the tables from being read. The check therefore
// passes, but it logs the problem and offers maintenance once.
TEST_F(ChecksTest, AnIndexThatListsProblemsWhileTheTablesReadPassesIsLoggedAndOffersMaintenanceOnce) {
  MakeDataSet("仕事", 2000);
  store.M1db().Disconnect();
  const auto file = DataFolder("仕事") / "YoteiTable.dat";
  {
    // The cells at the end of the index's root page no longer lead anywhere.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // In dbstat the path '/' marks the root page of a b-tree. Page n ends at n * 4096, so for page
    // 3 the zeros would cover bytes 12138 to 12287. SQLite fills cells from the end of a page, and
    // 2000 entries are too many for one page, so the cells hit here point to child pages.
    f.seekp(static_cast<std::streamoff>(PageOf(file, "name='YoteiTimeline' AND path='/'", 0)) * 4096 - 150);
    const std::string zeros(150, '\0');
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }

  EXPECT_TRUE(store.CheckDataSet(paths.DataRoot(), "仕事"));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text.rfind("データ 仕事 の YoteiTable.dat に壊れている所が見つかりました。\r\n", 0), 0u)
      << dialogs.shown[0].text;
  EXPECT_NE(dialogs.shown[0].text.find("「メンテナンス」"), std::string::npos);
  const std::string log = LogText(paths.ErrorLog());
  EXPECT_EQ(log.rfind("ベリファイ 2024/05/06 09:07\r\n" + file.string() + ":\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("YoteiTimeline"), std::string::npos) << log;

  // Switching to it passes; the user is not told a second time.
  EXPECT_TRUE(store.CheckSwitchTarget("仕事"));
  EXPECT_EQ(dialogs.shown.size(), 1u);

  store.SetCurrentDataName("仕事");
  store.RepairDataSet();
  // The earlier box was not cleared, so the report is the last one. The rows themselves were
  // readable, so the full 2000 are saved, and the rebuilt index passes Verify.
  EXPECT_EQ(dialogs.shown.back().text,
            "データを修復しました。\r\n予定: 2000件を保存しました。\r\n選択項目: 0件を保存しました。");
  EXPECT_NO_THROW(store.M1db().Verify("YoteiTable"));
}

TEST_F(ChecksTest, AnEngineErrorIsLoggedOnceWhetherOrNotItPassesTheStatementHelpers) {
  MakeDataSet("仕事", 1);
  // Makes SQLite refuse writes on this connection, a reliable way to get an engine error without
  // damaging anything.
  store.M1db().Execute("PRAGMA query_only = 1");
  std::string shown;
  try {
    store.M1db().Execute("INSERT INTO YoteiTable (koumoku1) VALUES ('x')");
    FAIL() << "the write went through";
  } catch (const TesmaError& e) {
    // The exception's text is kept because the log entry and the later box must both repeat it
    // word for word.
    shown = e.what();
  }
  EXPECT_EQ(LogText(paths.ErrorLog()), "エラー 2024/05/06 09:07\r\n" + shown + "\r\n");
  EXPECT_NE(shown.find("データ 仕事: 読み取り専用のため書き込めません"), std::string::npos) << shown;

  // Through the helper the user sees the box, and the log holds the error once more, not twice.
  EXPECT_FALSE(store.ExecuteStatement("INSERT INTO YoteiTable (koumoku1) VALUES ('y')"));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "データ 仕事 がエラーです。\r\n" + shown);
  EXPECT_EQ(LogText(paths.ErrorLog()),
            "エラー 2024/05/06 09:07\r\n" + shown + "\r\n\r\n\r\nエラー 2024/05/06 09:07\r\n" + shown + "\r\n");
}

class DataSetTest : public test::StoreTest {
 protected:
  void SetUp() override {
    // The default definitions that new data sets copy. The field after 件名 is empty here, and
    // DisplayNameOf gives 件名; where a test fills it, as with 鍵の件名, that text is given instead.
    WriteTextLines(paths.File("kihon.dat"), {"[定義]", "1=koumoku1,件名,,1,1,1,1,1", "[定義終わり]"});
  }
};

TEST(DataSetNames, APlainFolderNameIsAcceptedAndAnythingElseRefused) {
  // Inner spaces, inner dots, half-width kana and circled digits are all allowed.
  for (const char* good : {"仕事", "家族 2024", "a.b", "ｶﾅ", "①番"}) EXPECT_EQ(DataSetNameProblem(good), "") << good;
  for (const char* bad : {"", "../x", "a/b", "a\\b", ".", "..", ".隠し", "a:b", "a*b", "a?b", "a\"b", "a<b", "a|b",
                          "a,b", "末尾 ", "末尾.", "😀", "tab\tx", "予定〜"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(DataSetNameProblem(bad), "");
  }
  // 86 letters and 71 kana are just 157 characters, but in UTF-8 they take 86 + 71 * 3 = 299
  // bytes, more than the 255 that common Linux file systems allow for one name.
  EXPECT_EQ(DataSetNameProblem(std::string(86, 'a') +
                               "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろ"
                               "わをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ"),
            "データ名が長すぎます");
}

TEST_F(DataSetTest, ANameThatIsNoPlainFolderNameIsRefusedBeforeAnythingIsMade) {
  // The folder has to exist, because is_empty throws on a missing path.
  std::filesystem::create_directories(paths.DataRoot());
  // No answer is queued, so asking the user before refusing the name would fail the test.
  // Unrefused, this name would land beside the data root, at the path checked below.
  EXPECT_EQ(store.CreateDataSet("../x", false), NewDataSetResult::InvalidName);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find("/"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_FALSE(std::filesystem::exists(program / "x"));
  EXPECT_TRUE(std::filesystem::is_empty(paths.DataRoot()));

  EXPECT_EQ(store.CreateDataSet("", false), NewDataSetResult::EmptyName);
  EXPECT_EQ(dialogs.shown.back().text, "データ名を入力してください");
  EXPECT_TRUE(store.CurrentDataName().empty());
}

TEST_F(DataSetTest, ADataSetAppearsOnlyWhenCompleteAndACreationCutShortLeavesNothingInTheWay) {
  // What a creation killed half way leaves: the hidden folder with one table.
  const std::filesystem::path leftover = paths.DataRoot() / ".新規作成中";
  std::filesystem::create_directories(leftover);
  WriteBytes(leftover / "YoteiTable.dat", "");
  // The half-made folder is hidden from the list, so the user never sees it as a data set.
  EXPECT_TRUE(store.DataSetList().empty());

  dialogs.answers = {true};
  ASSERT_EQ(store.CreateDataSet("仕事", false), NewDataSetResult::Created);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  // Whole at the moment its name appears, before anything else is written.
  EXPECT_TRUE(store.M1db().TableExists("YoteiTable"));
  EXPECT_TRUE(store.M1db().TableExists("SelectTable"));
  EXPECT_EQ(ReadSetting(DataFolder("仕事") / "Ver.ini", ver::kYearStartMonth), "1");
  EXPECT_NO_THROW(store.M1db().Verify("YoteiTable"));
  EXPECT_EQ(store.DataSetList(), std::vector<std::string>{"仕事"});
}

TEST_F(DataSetTest, CreatingAsksFirstThenMakesTheFolderWithTheDefaultDefinitions) {
  dialogs.answers = {false};
  EXPECT_EQ(store.CreateDataSet("仕事", false), NewDataSetResult::Declined);
  EXPECT_EQ(dialogs.shown.back().text, "新規にデータを作成しますか");
  EXPECT_FALSE(std::filesystem::exists(DataFolder("仕事")));

  dialogs.answers = {true};
  EXPECT_EQ(store.CreateDataSet("仕事", false), NewDataSetResult::Created);
  // The folder of the data sets, made by the first creation, is the user's alone.
  EXPECT_EQ(std::filesystem::status(paths.DataRoot()).permissions(), std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadBytes(DataFolder("仕事") / "kihon.dat"), ReadBytes(paths.File("kihon.dat")));
  EXPECT_EQ(store.CurrentDataName(), "仕事");
  EXPECT_EQ(store.M1db().Folder(), DataFolder("仕事"));

  // The queue of answers is empty by now, so an existing name must be refused without a question.
  EXPECT_EQ(store.CreateDataSet("仕事", false), NewDataSetResult::Exists);
  EXPECT_EQ(dialogs.shown.back().text, "同じデータ名がありますので変更してください");

  // Creation already made the data set current in the store; after this call its name is also in
  // Haset.ini and its definitions are loaded.
  store.SettleNewDataSet();
  EXPECT_TRUE(std::filesystem::exists(DataFolder("仕事") / "YoteiTable.dat"));
  EXPECT_TRUE(std::filesystem::exists(DataFolder("仕事") / "SelectTable.dat"));
  EXPECT_EQ(ReadSetting(DataFolder("仕事") / "Ver.ini", ver::kYearStartMonth), "1");
  EXPECT_EQ(ReadSetting(paths.HasetIni(), haset::kCurrentDataName), "仕事");
  EXPECT_EQ(store.DisplayNameOf("koumoku1"), "件名");
  EXPECT_FALSE(store.StartupPasswordSet());
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable WHERE DelChk=True"), 0);
  EXPECT_EQ(store.DataSetList(), std::vector<std::string>{"仕事"});
  EXPECT_EQ(store.DataFolderToOpen(), paths.DataRoot());
}

TEST_F(DataSetTest, CarryingOverCopiesTheCurrentDataSetsOwnDefinitionsElseTheDefault) {
  // One yes for each of the three creations.
  dialogs.answers = {true, true, true};
  ASSERT_EQ(store.CreateDataSet("元", false), NewDataSetResult::Created);
  std::filesystem::remove(DataFolder("元") / "kihon.dat");
  ASSERT_EQ(store.CreateDataSet("写し1", true), NewDataSetResult::Created);  // current is 元: no own copy
  EXPECT_EQ(ReadBytes(DataFolder("写し1") / "kihon.dat"), ReadBytes(paths.File("kihon.dat")));

  // The definitions must differ from the default, or the comparison below would pass even if the
  // default had been copied.
  WriteTextLines(DataFolder("写し1") / "kihon.dat", {"[定義]", "1=koumoku1,件名,用件,1,1,1,1,1", "[定義終わり]"});
  ASSERT_EQ(store.CreateDataSet("写し2", true), NewDataSetResult::Created);  // current is 写し1
  EXPECT_EQ(ReadBytes(DataFolder("写し2") / "kihon.dat"), ReadBytes(DataFolder("写し1") / "kihon.dat"));
  EXPECT_EQ(store.DataSetList().size(), 3u);
}

TEST_F(DataSetTest, SwitchingChecksTheTargetAndPointsBackWhenItFailsOrTheUserGivesUp) {
  UseDataSet("現在");
  UseDataSet("壊れ");
  store.M1db().Execute("INSERT INTO YoteiTable (timeline) VALUES (1)");
  UseDataSet("鍵付き");
  store.StorePassword("open");
  // The target gets its own start month and display name, so the checks after the switch can tell
  // its settings from those of a data set left at the defaults.
  WriteSetting(DataFolder("鍵付き") / "Ver.ini", ver::kYearStartMonth, "4");
  WriteTextLines(DataFolder("鍵付き") / "kihon.dat", {"[定義]", "1=koumoku1,件名,鍵の件名,1,1,1,1,1", "[定義終わり]"});
  store.SetCurrentDataName("現在");
  store.OpenDataSetDatabase();
  // Loads the password state of 現在, which has none; CancelSwitch must bring this state back.
  store.LoadStartupPassword("現在");
  store.M1db().Disconnect();
  // 100 bytes is just the SQLite file header, so not even the first page is complete.
  std::filesystem::resize_file(DataFolder("壊れ") / "YoteiTable.dat", 100);

  EXPECT_FALSE(store.CheckSwitchTarget("壊れ"));
  EXPECT_EQ(dialogs.shown.back().text, "このデータは破損していますので変更ができません。");
  EXPECT_EQ(store.M1db().Folder(), DataFolder("現在"));
  EXPECT_NE(LogText(paths.ErrorLog()).find("ベリファイ"), std::string::npos);

  // A passed check does not switch yet. The target's password is loaded next, and giving up at
  // that point must restore the name, the folder and the password state.
  ASSERT_TRUE(store.CheckSwitchTarget("鍵付き"));
  ASSERT_TRUE(store.LoadStartupPassword("鍵付き"));
  store.CancelSwitch();
  EXPECT_EQ(store.CurrentDataName(), "現在");
  EXPECT_EQ(store.M1db().Folder(), DataFolder("現在"));
  EXPECT_FALSE(store.StartupPasswordSet());

  ASSERT_TRUE(store.CheckSwitchTarget("鍵付き"));
  ASSERT_TRUE(store.LoadStartupPassword("鍵付き"));
  ASSERT_TRUE(store.PasswordMatches("open"));
  // The switch follows the check and the password, and it returns the settings read for the new
  // data set.
  DataSetSettings settings = store.SwitchDataSet("鍵付き");
  EXPECT_EQ(store.CurrentDataName(), "鍵付き");
  EXPECT_EQ(store.M1db().Folder(), DataFolder("鍵付き"));
  EXPECT_EQ(ReadSetting(paths.HasetIni(), haset::kCurrentDataName), "鍵付き");
  EXPECT_EQ(ReadSetting(DataFolder("鍵付き") / "Ver.ini", ver::kVersion), "1062");
  EXPECT_EQ(store.DisplayNameOf("koumoku1"), "鍵の件名");
  EXPECT_EQ(settings.yearStartMonth, 4);
  EXPECT_EQ(settings.sortKeys, "timeline,time1");
  EXPECT_TRUE(store.StartupPasswordSet());
}

TEST_F(DataSetTest, ASwitchThatFailsLeavesTheCurrentDataSetAsItWas) {
  UseDataSet("仕事");
  WriteSetting(paths.HasetIni(), haset::kCurrentDataName, "仕事");
  // A folder made outside the program, whose name Shift-JIS cannot hold in Haset.ini.
  const std::string unsaid = "家計\xF0\x9F\x99\x82";
  std::filesystem::create_directories(DataFolder(unsaid));
  EXPECT_THROW(store.SwitchDataSet(unsaid), TesmaError);
  EXPECT_EQ(store.CurrentDataName(), "仕事");
  EXPECT_EQ(store.M1db().Folder(), DataFolder("仕事"));
  EXPECT_EQ(ReadSetting(paths.HasetIni(), haset::kCurrentDataName), "仕事");
  // The open connection must still lead to 仕事. Disconnecting and counting again shows that the row
  // reached that data set's file.
  store.M1db().Execute("INSERT INTO YoteiTable (timeline) VALUES (20261219)");
  store.M1db().Disconnect();
  store.SetCurrentDataName("仕事");
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable"), 1);
}

}  // namespace
}  // namespace tesma
