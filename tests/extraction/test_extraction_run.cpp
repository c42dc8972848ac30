// The extraction run over a real data set: which entries get the mark, and that a fault anywhere
// leaves the marks of the last run as they were; what the result list reads and writes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../store/store_fixture.h"
#include "extraction/extraction_list.h"
#include "extraction/extraction_run.h"
#include "kill_during.h"

namespace tesma {
namespace {

using Outcome = ExtractionResult::Outcome;
using Ids = std::set<std::int64_t>;

// Runs searches against a real data set and checks the marks that they leave in TyusyutuChk. A
// test fills in EntryData by chained setters, Add stores it and returns its idNo, Run carries out
// the search, and Marked reads the marks back from the database for comparison with the expected
// ids. The later tests cover failed and killed runs, the SQL made from the conditions, and the
// list functions that read, trash and format marked entries. The fixture's store is shared by its
// helpers, so marks stay from one run to the next within a test.
struct EntryData {
  std::int32_t timeline = 20080401;
  Value time1;
  std::string koumoku1, koumoku2;
  std::int32_t select1 = 0;
  bool trashed = false;

  EntryData& Date(std::int32_t date) { return timeline = date, *this; }
  EntryData& Time(int time) { return time1 = time, *this; }
  EntryData& Items(std::string first, std::string second = "") {
    koumoku1 = std::move(first);
    koumoku2 = std::move(second);
    return *this;
  }
  EntryData& Choice(std::int32_t id) { return select1 = id, *this; }
  EntryData& Trashed() { return trashed = true, *this; }
};

class ExtractionRunTest : public test::StoreTest {
 protected:
  // The ids 3 and 7 differ from the list positions 1 and 2, so code that confuses position with id
  // fails. The lists are loaded after the insert so that store.Choices() holds these two rows.
  void SetUp() override {
    UseDataSet("仕事");
    // Choice list 1 with ids that are not their positions: "登録なし", then 会議 (3) and 私用 (7).
    store.M1db().Execute(
        "INSERT INTO SelectTable (id,selectSyu,SortNo,SelectStr,key,HyojiChk) VALUES "
        "(3,1,1,'会議','K',1),(7,1,2,'私用','S',1)");
    store.LoadChoiceLists();
  }

  // Every entry starts unmarked. The returned idNo is what the tests compare with Marked.
  std::int64_t Add(const EntryData& e) {
    store.M1db().Execute(
        "INSERT INTO YoteiTable (timeline,time1,koumoku1,koumoku2,select1,DelChk,TyusyutuChk) "
        "VALUES (?,?,?,?,?,?,0)",
        {e.timeline, e.time1, e.koumoku1, e.koumoku2, e.select1, e.trashed ? 1 : 0});
    return store.M1db().LastInsertId();
  }

  // Reads the database rather than the result's count, so a test can check both independently. As
  // a set, the ids compare without regard to row order.
  Ids Marked() {
    Ids ids;
    Rows rows = store.M1db().Select("SELECT idNo FROM YoteiTable WHERE TyusyutuChk=1");
    for (int r = 0; r < rows.RowCount(); ++r) ids.insert(std::get<std::int64_t>(rows.At(r, 0).v));
    return ids;
  }

  // Clears every mark first, so that afterwards exactly the given ids are marked; an empty set
  // only clears.
  void Mark(const Ids& ids) {
    store.M1db().Execute("UPDATE YoteiTable SET TyusyutuChk=0");
    for (std::int64_t id : ids) store.M1db().Execute("UPDATE YoteiTable SET TyusyutuChk=1 WHERE idNo=?", {id});
  }

  // The fixed year 2008 completes dates typed without a year, which keeps the results independent
  // of the day the tests run.
  ExtractionResult Run(std::vector<ConditionRow> rows, ExtractionMethod method = ExtractionMethod::AllMatch) {
    return ExtractionRun(std::move(rows), method, 2008).Run(store);
  }
};

TEST_F(ExtractionRunTest, WithoutConditionsAllMatchMarksEveryLiveEntryAndAnyMatchNone) {
  const auto a = Add(EntryData().Items("予定"));
  const auto b = Add(EntryData().Date(20100101));
  const auto trashed = Add(EntryData().Trashed());
  // The trashed entry must lose this mark although no run may select it: clearing covers all
  // entries, not just the live ones.
  Mark({trashed});  // a mark left from an earlier run

  // Rows that the user left empty count as no condition.
  const std::vector<ConditionRow> empty = {
      {"idno", "", ""}, {"timeline", "", ""}, {"koumoku1", "", ""}, {"select1", "", "", 0}};
  ExtractionResult all = Run(empty, ExtractionMethod::AllMatch);
  EXPECT_EQ(all.outcome, Outcome::Marked);
  EXPECT_EQ(all.markedCount, 2);
  EXPECT_EQ(Marked(), (Ids{a, b}));

  // The marks on a and b from the run above must go too, so a run without matches still writes.
  ExtractionResult any = Run(empty, ExtractionMethod::AnyMatch);
  EXPECT_EQ(any.outcome, Outcome::Marked);
  EXPECT_EQ(any.markedCount, 0);
  EXPECT_EQ(Marked(), Ids{});
}

TEST_F(ExtractionRunTest, DateAndTimeRangesIncludeTheDaysAndMinutesTyped) {
  const auto march31 = Add(EntryData().Date(20080331));
  const auto january = Add(EntryData().Date(20070115));
  Add(EntryData().Date(20080401));
  // With the first edit empty the range has no lower end, so the entry from January 2007 counts as
  // well as that of 31 March.
  EXPECT_EQ(Run({{"timeline", "", "2008/3/31"}}).markedCount, 2);
  EXPECT_EQ(Marked(), (Ids{march31, january}));
  // Typed as four digits the date is one of this year (2008).
  Run({{"timeline", "0331", "0331"}});
  EXPECT_EQ(Marked(), Ids{march31});

  // The entries below lie in 2009, outside the dates used above, and are told apart by time alone.
  Mark({});
  const auto nine = Add(EntryData().Date(20090101).Time(900));
  const auto noon = Add(EntryData().Date(20090101).Time(1200));
  const auto half = Add(EntryData().Date(20090101).Time(1030));
  Add(EntryData().Date(20090101).Time(859));
  const auto late = Add(EntryData().Date(20090101).Time(1201));
  Add(EntryData().Date(20090101));  // no start time: never matches a time condition
  // Both ends belong to the range: 900 and 1200 match, while 859 and 1201 fall just outside.
  Run({{"time1", "900", "1200"}});
  EXPECT_EQ(Marked(), (Ids{nine, noon, half}));
  Run({{"time1", "1200", ""}});
  EXPECT_EQ(Marked(), (Ids{noon, late}));
}

TEST_F(ExtractionRunTest, AnyMatchListsTheEntriesOfEitherAChoiceOrAText) {
  const auto meeting = Add(EntryData().Items("打ち合わせ").Choice(3));
  const auto school = Add(EntryData().Items("ガッコウ説明会").Choice(0));
  const auto both = Add(EntryData().Items("学校").Choice(3));
  const auto shopping = Add(EntryData().Items("買い物").Choice(7));
  Add(EntryData().Items("がっこう").Choice(3).Trashed());
  // Position 1 is the list's second item (会議, id 3).
  const std::vector<ConditionRow> rows = {{"select1", "", "", 1}, {"koumoku1", "がっこう|学校", ""}};
  ExtractionResult any = Run(rows, ExtractionMethod::AnyMatch);
  EXPECT_EQ(any.markedCount, 3);
  EXPECT_EQ(Marked(), (Ids{meeting, school, both}));

  Run(rows, ExtractionMethod::AllMatch);
  EXPECT_EQ(Marked(), Ids{both});

  const auto privately = Add(EntryData().Items("病院").Choice(7));
  // Position 2 stands for id 7. Comparing the position itself with select1 would find no entry
  // here.
  Run({{"select1", "", "", 2}});
  EXPECT_EQ(Marked(), (Ids{privately, shopping}));
}

TEST_F(ExtractionRunTest, TextConditionsCompareFuzzilyAndEveryOneMustHoldForAllMatch) {
  const auto school = Add(EntryData().Items("ガッコウ", "ａｂｃホール"));
  const auto gas = Add(EntryData().Items("ｶﾞｯｺｳ", "ABC"));
  const auto voiced = Add(EntryData().Items("か゛っこう", "abc"));
  Add(EntryData().Items("がっこう"));                             // the second field empty: fails
  const auto cuckoo = Add(EntryData().Items("かっこう", "abc"));  // か is not が
  Add(EntryData().Items("がっこう", "abc").Trashed());
  // Each live entry that fails does so on one condition only, so dropping either condition would
  // change the result. ａｂｃホール also shows that the pattern may match a part of the field.
  ExtractionResult result = Run({{"koumoku1", "がっこう", ""}, {"koumoku2", "ABC", ""}});
  EXPECT_EQ(result.markedCount, 3);
  EXPECT_EQ(Marked(), (Ids{school, gas, voiced}));

  // An empty field matches nothing, not even a pattern that matches the empty text.
  Run({{"koumoku2", "x*", ""}}, ExtractionMethod::AnyMatch);
  EXPECT_EQ(Marked(), (Ids{school, gas, voiced, cuckoo}));
}

TEST_F(ExtractionRunTest, AnUnusableConditionIsReportedBeforeAnythingIsWritten) {
  const auto a = Add(EntryData().Items("会議"));
  Add(EntryData().Items("会議"));
  Add(EntryData().Trashed());
  // Just one of the two 会議 entries is marked, a state that neither clearing nor a search for 会議
  // would produce, so any write shows up.
  const Ids before{a};
  struct Case {
    std::vector<ConditionRow> rows;
    int row;
    bool secondEdit;
    std::string message;
  };
  // The row number counts empty rows too: in the first case idno is row 0 and the faulty koumoku1
  // is row 1. In the third case both rows are faulty and the first one is reported. secondEdit
  // says which of the row's two edits is at fault, as with 1260, whose minutes go past 59.
  const Case cases[] = {
      {{{"idno", "", ""}, {"koumoku1", "会議(", ""}}, 1, false, "missing ): 会議("},
      {{{"koumoku1", "会議", ""}, {"koumoku2", "[abc", ""}}, 1, false, "missing ]: [abc"},
      {{{"timeline", "2008/2/30", ""}, {"koumoku1", "(", ""}}, 0, false, kBadDateMessage},
      {{{"timeline", "", "あした"}}, 0, true, kBadDateMessage},
      {{{"time1", "2400", ""}}, 0, false, kBadTimeMessage},
      {{{"time2", "900", "1260"}}, 0, true, kBadTimeMessage},
  };
  for (const Case& c : cases) {
    Mark(before);
    ExtractionResult result = Run(c.rows, ExtractionMethod::AnyMatch);
    EXPECT_EQ(result.outcome, Outcome::InputError) << c.message;
    EXPECT_EQ(result.row, c.row) << c.message;
    EXPECT_EQ(result.secondEdit, c.secondEdit) << c.message;
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(Marked(), before) << c.message;
  }
  // Input errors travel in the result alone; unlike a database fault, they open no dialog.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ExtractionRunTest, AnEngineFaultInTheTextPassRollsBackTheWholeRun) {
  const auto a = Add(EntryData().Items("会議"));
  const auto b = Add(EntryData().Items("予定"));
  const auto refused = Add(EntryData().Items("会議"));
  Mark({b});
  // A trigger in the table's file refuses the text pass's mark on one entry, after the run has
  // cleared and set marks by SQL.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((DataFolder("仕事") / "YoteiTable.dat").c_str(), &db), SQLITE_OK);
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the marks
    // set earlier in the run disappear only if the run itself rolls back.
    const std::string trigger =
        "CREATE TRIGGER refuse BEFORE UPDATE OF TyusyutuChk ON YoteiTable WHEN NEW.idNo=" + std::to_string(refused) +
        " AND NEW.TyusyutuChk=1 BEGIN SELECT RAISE(ABORT,'拒否'); END";
    ASSERT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Drops the open connection, so that the run works on one opened after the trigger was created.
  store.M1db().Disconnect();
  // The idno condition marks a by SQL, then the text pass reaches the refused entry. If the marks
  // were not rolled back, a would be marked and b would not.
  ExtractionResult result =
      Run({{"idno", std::to_string(a), ""}, {"koumoku1", "会議", ""}}, ExtractionMethod::AnyMatch);
  EXPECT_EQ(result.outcome, Outcome::DatabaseError);
  EXPECT_EQ(Marked(), Ids{b});
  ASSERT_EQ(dialogs.shown.size(), 1u);
  // Finding the text at offset 0 means that the message starts with it. The rest has to include
  // the trigger's own text, so the engine's reason reaches the user.
  EXPECT_EQ(dialogs.shown[0].text.rfind("データ 仕事 がエラーです。\r\n", 0), 0u) << dialogs.shown[0].text;
  EXPECT_NE(dialogs.shown[0].text.find("拒否"), std::string::npos);
}

// kill -9 at any moment of a run leaves a whole file with the marks of before or those of the run.
TEST_F(ExtractionRunTest, AKilledRunLeavesTheFileWholeWithTheMarksOfBeforeOrAfter) {
  {
    // One transaction around all the inserts spares a commit for each of the 20000 rows.
    Transaction transaction(store.M1db());
    for (int i = 0; i < 20000; ++i)
      store.M1db().Execute("INSERT INTO YoteiTable (timeline,koumoku1,DelChk) VALUES (?,?,0)",
                           {20080401 + i % 28, i % 3 == 0 ? "定例会議" : "予定"});
    transaction.Commit();
  }
  const std::vector<ConditionRow> rows = {{"koumoku1", "かいぎ|会議", ""}};
  // Gives one digit per entry in idNo order, so that comparing two strings compares the whole
  // table. IFNULL is needed because the inserts above leave TyusyutuChk unset.
  auto marks = [&] {
    std::string m;
    Rows result = store.M1db().Select("SELECT IFNULL(TyusyutuChk,0) FROM YoteiTable ORDER BY idNo");
    for (int r = 0; r < result.RowCount(); ++r) m += std::get<std::int64_t>(result.At(r, 0).v) ? '1' : '0';
    return m;
  };
  // Marking every second entry gives a pattern far from the run's every third, so a half-written
  // table equals neither string.
  store.M1db().Execute("UPDATE YoteiTable SET TyusyutuChk=idNo%2");
  const std::string before = marks();
  // i % 3 == 0 holds for 0, 3, up to 19998, which makes 6667 entries.
  ASSERT_EQ(Run(rows, ExtractionMethod::AnyMatch).markedCount, 6667);
  const std::string after = marks();

  const std::filesystem::path journal = DataFolder("仕事") / "YoteiTable.dat-journal";
  int interrupted = 0;
  // The delays spread the kills over the run, since how long it takes depends on the machine.
  for (int delayMs : {0, 5, 10, 20, 40, 80, 160}) {
    store.M1db().Execute("UPDATE YoteiTable SET TyusyutuChk=idNo%2");
    // The marks are reset before each round, and this store lets go of the file before the other
    // program opens it.
    store.M1db().Disconnect();
    test::KillDuring(
        [&](const std::function<void()>& ready) {
          // A program of its own: a fresh store on the same folder.
          Paths childPaths(program.Path());
          test::RecordingDialogs childDialogs;
          DataModule childStore(childPaths, childDialogs, clock, PasswordCost::Minimum());
          childStore.SetCurrentDataName("仕事");
          childStore.OpenDataSetDatabase();
          childStore.LoadChoiceLists();
          ExtractionRun run(rows, ExtractionMethod::AnyMatch, 2008);
          // Signalled only once the store is open and the run is built, so that the delay falls
          // into the run and not into the preparation.
          ready();
          run.Run(childStore);
        },
        delayMs);
    // A journal with content left behind means that the kill hit an unfinished transaction. This
    // has to be looked at before the store touches the file again, because SQLite then rolls the
    // journal back and removes it.
    if (std::filesystem::exists(journal) && std::filesystem::file_size(journal) > 0) ++interrupted;

    store.M1db().Verify("YoteiTable");
    const std::string now = marks();
    EXPECT_TRUE(now == before || now == after) << "killed after " << delayMs << " ms: marks of neither";
  }
  // Some kill must have come in the middle of a write for the test to mean anything.
  EXPECT_GT(interrupted, 0);
}

TEST_F(ExtractionRunTest, EveryValueOfTheConditionsIsABoundParameter) {
  ExtractionRun run({{"idno", "42", ""},
                     {"timeline", "2008/3/1", "20080331"},
                     {"time1", "", "1200"},
                     {"koumoku1", "会議", ""},
                     {"select1", "", "", 2}},
                    ExtractionMethod::AnyMatch, 2008);
  SqlCondition sql = run.Sql(store.Choices());
  // The koumoku1 condition is absent, since text is compared in the separate text pass. The
  // two-sided date range is bracketed to stay one condition among the ORs.
  EXPECT_EQ(sql.where, "\"idNo\"=? OR (\"timeline\">? AND \"timeline\"<?) OR \"time1\"<? OR \"select1\"=?");
  // Inclusive ends become strict comparisons with the neighbouring number: 2008/3/1 gives >
  // 20080300, 20080331 gives < 20080332 and 1200 gives < 1201. These need not be real dates, as
  // the columns are compared as integers. The last value is the id 7 at position 2.
  EXPECT_EQ(sql.values, (std::vector<std::int64_t>{42, 20080300, 20080332, 1201, 7}));
}

TEST_F(ExtractionRunTest, TheListReadsTheMarkedEntriesByDateAndKeepsTheDatesOfTrashedOnes) {
  const auto late = Add(EntryData().Date(20080402).Time(1300).Items("会議 午後"));
  const auto early = Add(EntryData().Date(20080402).Time(900).Items("会議 朝"));
  const auto first = Add(EntryData().Date(20080315).Items("会議"));
  const auto alone = Add(EntryData().Date(20080501).Items("会議"));
  Add(EntryData().Date(20080316).Items("予定"));
  ASSERT_EQ(Run({{"koumoku1", "会議", ""}}).markedCount, 4);

  auto ids = [](const Rows& rows) {
    std::vector<std::int64_t> v;
    for (int r = 0; r < rows.RowCount(); ++r)
      v.push_back(std::get<std::int64_t>(rows.At(r, rows.ColumnIndex("idNo")).v));
    return v;
  };
  Connection& db = store.M1db();
  // Two marked entries share 20080402, which is listed once; 20080316 is missing because its entry
  // did not match.
  EXPECT_EQ(ExtractedDates(db), (std::vector<std::int32_t>{20080315, 20080402, 20080501}));
  // Without a date all marked entries come, by date and then by time: early was added after late
  // but precedes it.
  EXPECT_EQ(ids(ExtractedRows(db, std::nullopt)), (std::vector<std::int64_t>{first, early, late, alone}));
  EXPECT_EQ(ids(ExtractedRows(db, 20080402)), (std::vector<std::int64_t>{early, late}));

  EXPECT_EQ(MoveToTrash(db, {alone, first}), 2);
  EXPECT_EQ(ids(ExtractedRows(db, std::nullopt)), (std::vector<std::int64_t>{early, late}));
  EXPECT_EQ(ids(ExtractedRows(db, 20080501)), std::vector<std::int64_t>{});
  // The dates of alone and first stay although their entries are gone from the rows, so a date in
  // this list can have no rows.
  EXPECT_EQ(ExtractedDates(db).size(), 3u);
  EXPECT_EQ(db.Select("SELECT idNo FROM YoteiTable WHERE DelChk=1").RowCount(), 2);
}

TEST_F(ExtractionRunTest, ListCellsShowAndReadTheStoredValues) {
  DefinitionTable definitions;
  for (const char* line :
       {"1=idno,番号,,0,0,0,1,0", "2=timeline,日付,,1,0,1,1,0", "3=time1,開始,,1,0,1,1,0", "5=koumoku2,場所,,1,1,1,1,0",
        "9=select1,分類1,,1,0,1,1,0", "12=memo,メモ,,0,1,1,1,0", "13=koumoku3,内容,,1,1,1,0,0"})
    definitions.push_back(DefinitionOf(line));
  const std::vector<ListColumn> columns = ExtractionColumnsOf(definitions);
  // The number column comes first without a definition of its own. koumoku3 is missing because its
  // fourth number is 0; memo has 1 there and still gets no column.
  EXPECT_EQ(ColumnKeysOf(columns), "no,idno,timeline,time1,koumoku2,select1");
  EXPECT_EQ(columns[0].header, "No");
  EXPECT_EQ(columns[4].header, "場所");

  ItiranType entry;
  entry.idNo = 42;
  entry.timeline = 20080401;
  entry.time1 = "930";
  // The arrays count from 0 and the field names from 1: koumoku[1] is shown as koumoku2 and
  // select[0] as select1.
  entry.koumoku[1] = "本社";
  entry.select[0] = 7;
  const std::pair<const char*, const char*> cells[] = {
      {"idno", "42"},       {"timeline", "2008/4/1(火)"}, {"time1", "930"},       {"time2", ""},
      {"koumoku2", "本社"}, {"select1", "私用"},          {"select2", "登録なし"}};
  for (const auto& [field, text] : cells) EXPECT_EQ(ListCellText(field, entry, store.Choices()), text) << field;
  // The reading is made from the field and its cell text: the date loses its weekday and has month
  // and day padded to two places, 930 is split into hours and minutes, and other text follows the
  // caption unchanged.
  EXPECT_EQ(ListCellReading("日付", "timeline", "2008/4/1(火)", entry), "日付 2008年 4月 1日");
  EXPECT_EQ(ListCellReading("開始", "time1", "930", entry), "開始 9時30分");
  EXPECT_EQ(ListCellReading("場所", "koumoku2", "本社", entry), "場所 本社");
}

TEST(ExtractionCaption, NamesTheShownDateOrTheFirstAndLastWithTheCount) {
  const std::vector<std::int32_t> dates = {20080401, 20080402, 20081130};
  // The flag asks for all dates, which gives first and last; without it the index picks one date,
  // so 1 gives 2 April. A single date is never written as a range, even with the flag set.
  EXPECT_EQ(ExtractionCaption(dates, true, 0, 5), "抽出結果 2008年 4月 1日 火曜 ～ 2008年11月30日日曜 5件");
  EXPECT_EQ(ExtractionCaption(dates, false, 1, 2), "抽出結果 2008年 4月 2日水曜 2件");
  EXPECT_EQ(ExtractionCaption({20080402}, true, 0, 1), "抽出結果 2008年 4月 2日水曜 1件");
  EXPECT_EQ(ExtractionDatePart(dates, false, 2), "抽出結果 2008年11月30日日曜");
  // With no dates at all the index 0 must not be used to read the list.
  EXPECT_EQ(ExtractionCaption({}, true, 0, 0), "抽出結果  0件");
}

}  // namespace
}  // namespace tesma
