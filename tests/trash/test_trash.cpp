/*
 * Checks the trash functions on a data set of entries: listing and counting them, putting them
 * back and deleting them for good, then the text, columns and alignment of the trash grid. The
 * TrashTest cases insert rows with Add, run PutBack or DeleteForGood and compare the DelChk flags
 * of the whole table through State, so that a change to an entry nobody asked for shows up too.
 * The DustCells and DustColumns cases build their input by hand.
 */
#include <gtest/gtest.h>

#include "../store/store_fixture.h"
#include "common/tesma_error.h"
#include "store/engine.h"
#include "trash/trash.h"

namespace tesma {
namespace {

class TrashTest : public test::StoreTest {
 protected:
  void SetUp() override { UseDataSet("仕事"); }
  Connection& Db() { return store.M1db(); }

  // Leaves time2 and the select columns out of the INSERT, so a test can also see how unset fields
  // are read.
  std::int32_t Add(std::int32_t timeline, const std::string& title, bool trashed) {
    Db().Execute("INSERT INTO YoteiTable (timeline,time1,koumoku1,Memo,DelChk) VALUES (?,?,?,?,?)",
                 {timeline, 930, title, "メモ" + title, trashed ? 1 : 0});
    return static_cast<std::int32_t>(Db().LastInsertId());
  }
  // idNo -> DelChk, in id order.
  std::vector<std::pair<std::int64_t, std::int64_t>> State() {
    Rows rows = Db().Select("SELECT idNo,DelChk FROM YoteiTable ORDER BY idNo");
    std::vector<std::pair<std::int64_t, std::int64_t>> state;
    // std::get throws when a column does not hold an integer, so a NULL flag fails the test
    // instead of passing for 0.
    for (int r = 0; r < rows.RowCount(); ++r)
      state.emplace_back(std::get<std::int64_t>(rows.At(r, 0).v), std::get<std::int64_t>(rows.At(r, 1).v));
    return state;
  }
};

TEST_F(TrashTest, ListsOnlyTrashedEntriesWithTheirFields) {
  Add(20240501, "生きている", false);
  const auto a = Add(20240502, "捨てた一", true);
  const auto b = Add(20240503, "捨てた二", true);
  const auto trash = ReadTrash(Db());
  ASSERT_EQ(trash.size(), 2u);
  EXPECT_EQ(trash[0].idNo, a);
  EXPECT_EQ(trash[0].timeline, 20240502);
  // time1 was stored as the number 930 and comes back as text; time2 was never written and comes
  // back empty.
  EXPECT_EQ(trash[0].time1, "930");
  EXPECT_EQ(trash[0].time2, "");
  EXPECT_EQ(trash[0].koumoku[0], "捨てた一");
  EXPECT_EQ(trash[1].idNo, b);
  EXPECT_EQ(CountTrash(Db()), 2);
}

TEST_F(TrashTest, PutBackAndDeleteTouchOnlyTrashedEntriesWithTheGivenIds) {
  const auto live = Add(20240501, "生", false);
  const auto t1 = Add(20240502, "一", true), t2 = Add(20240503, "二", true), t3 = Add(20240504, "三", true);
  // A vanished id and a live entry's id change nothing.
  EXPECT_EQ(PutBack(Db(), {t1, 9999, live}), 1);
  EXPECT_EQ(State(), (decltype(State()){{live, 0}, {t1, 0}, {t2, 1}, {t3, 1}}));
  // Deleting for good never takes a live entry, even when its id is asked for.
  EXPECT_EQ(DeleteForGood(Db(), {t2, live, t1, 9999}), 1);
  // t1 counts as live here because the call above put it back, so t2 is the one row that goes.
  EXPECT_EQ(State(), (decltype(State()){{live, 0}, {t1, 0}, {t3, 1}}));
  EXPECT_EQ(DeleteForGood(Db(), {t3}), 1);
  EXPECT_EQ(CountTrash(Db()), 0);
  EXPECT_EQ(PutBack(Db(), {}), 0);
}

TEST_F(TrashTest, AFailureHalfWayChangesNoEntry) {
  const auto t1 = Add(20240502, "一", true), t2 = Add(20240503, "二", true), t3 = Add(20240504, "三", true);
  // ABORT undoes just the statement that fails, so the changes to t1 and t2 would stay unless the
  // whole transaction is rolled back. Comparing with this state proves the rollback.
  const auto before = State();
  // The third statement fails, after two have run.
  Db().Execute("CREATE TEMP TRIGGER refuse_put_back BEFORE UPDATE ON yoteitable_dat.YoteiTable WHEN OLD.idNo=" +
               std::to_string(t3) + " BEGIN SELECT RAISE(ABORT,'locked'); END");
  Db().Execute("CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON yoteitable_dat.YoteiTable WHEN OLD.idNo=" +
               std::to_string(t3) + " BEGIN SELECT RAISE(ABORT,'locked'); END");
  EXPECT_THROW(PutBack(Db(), {t1, t2, t3}), TesmaError);
  EXPECT_EQ(State(), before);
  EXPECT_THROW(DeleteForGood(Db(), {t1, t2, t3}), TesmaError);
  EXPECT_EQ(State(), before);
  // Both triggers are still in place but fire for t3 alone, so the last call, on t1, has to
  // succeed.
  EXPECT_FALSE(Db().InTransaction());
  // The connection goes on working after the rollback.
  EXPECT_EQ(PutBack(Db(), {t1}), 1);
}

TEST(DustCells, TextOfEachKindOfField) {
  ChoiceLists choices;
  {
    // The connection is declared after the folder and so closes before the folder goes. The
    // choices are used after both are gone, so they must not depend on the database.
    test::TempFolder folder;
    Connection db("m1db", folder / "main.db");
    db.PointAt(folder.Path());
    db.Execute(kCreateSelectTable);
    db.Execute("INSERT INTO SelectTable (id,selectSyu,SortNo,SelectStr,HyojiChk) VALUES (2,2,1,'通院',1)");
    choices.Load(db);
  }
  ItiranType e;
  e.idNo = 42;
  e.timeline = 20070401;
  e.time1 = "930";
  e.time2 = "0";
  e.koumoku = {"件名", "場所", "内容", "四"};
  e.URL = "https://example.jp/";
  // One choice id for each of three lists: 0 shows 登録なし, 2 finds 通院 in list 2, and 7 has no row in
  // list 3 and shows nothing.
  e.select = {0, 2, 7};
  e.Memo = "メモ";
  const struct {
    const char* field;
    std::string text;
  } cases[] = {
      {"idno", "42"},      {"IDNO", "42"},          {"timeline", "2007/4/1"}, {"time1", "930"},
      {"time2", ""},       {"koumoku1", "件名"},    {"koumoku3", "内容"},     {"url", "https://example.jp/"},
      {"select2", "通院"}, {"select1", "登録なし"}, {"select3", ""},          {"koumoku4", ""},
      {"memo", ""},        {"TyusyutuChk", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DustCellText(c.field, e, choices), c.text) << c.field;
  e.timeline = 2007041;  // not eight digits
  EXPECT_EQ(DustCellText("timeline", e, choices), "");
  e.time1 = "";
  EXPECT_EQ(DustCellText("time1", e, choices), "");
}

TEST(DustColumns, EveryDefinitionButTheMemoAndTheirAlignment) {
  DefinitionTable definitions;
  for (const char* field : {"idno", "timeline", "time1", "koumoku1", "select1", "memo"}) {
    TeigiType d;
    d.fieldName = field;
    definitions.push_back(d);
  }
  EXPECT_EQ(DustColumnKeys(definitions), "no,idno,timeline,time1,koumoku1,select1");
  // Six definitions less the memo leave five; the leading "no" of the keys is not a definition and
  // is not counted.
  EXPECT_EQ(DustColumns(definitions).size(), 5u);
  EXPECT_EQ(DustColumnKeys({}), "no");
  EXPECT_EQ(DustAlignmentOf("no"), DustAlignment::Right);
  EXPECT_EQ(DustAlignmentOf("idNo"), DustAlignment::Right);
  EXPECT_EQ(DustAlignmentOf("timeline"), DustAlignment::Center);
  EXPECT_EQ(DustAlignmentOf("time2"), DustAlignment::Center);
  EXPECT_EQ(DustAlignmentOf("koumoku1"), DustAlignment::Left);
  EXPECT_EQ(DustAlignmentOf("select1"), DustAlignment::Left);
}

}  // namespace
}  // namespace tesma
