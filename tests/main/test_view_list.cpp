// The shown period's rows read a block at a time: the same rows in the same order as the whole query
// gives, marks over rows never read, and what happens when the store cannot give a row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tesma_error.h"
#include "main/view_list.h"
#include "store/data_module.h"
#include "store/engine.h"
#include "test_support.h"

namespace tesma {
namespace {

constexpr ViewRange kMarch{20050301, 20050331};

class ViewListTest : public ::testing::Test {
 protected:
  ViewListTest() {
    std::filesystem::create_directories(program_.Path() / "dat");
    db_.PointAt(program_.Path() / "dat");
    db_.Execute(kCreateYoteiTable);
    for (const char* index : {kCreateTimelineIndex, kCreateTrashIndex, kCreateMarkedIndex}) db_.Execute(index);
    // 1200 rows, so that a period spans more blocks than are held: few distinct values, so that every
    // order has ties; trash flags NULL, 0 and 1; a few days outside March.
    db_.Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
        "INSERT INTO YoteiTable (timeline, time1, time2, koumoku1, koumoku2, Memo, DelChk) "
        "SELECT 20050227 + (i * 37) % 9 + CASE WHEN 20050227 + (i * 37) % 9 > 20050228 THEN 72 ELSE 0 END,"
        " CASE WHEN i % 5 = 0 THEN NULL ELSE (i * 13) % 4 * 100 END, (i * 7) % 3 * 100,"
        " CASE i % 3 WHEN 0 THEN 'あ' WHEN 1 THEN 'ｱ' ELSE 'A' END, '場所' || (i % 2), 'メモ' || i,"
        " CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN 1 ELSE 0 END FROM n");
    list_.SetCells([this](const ItiranType& e) {
      ++cellsMade_;
      return std::vector<std::string>{e.koumoku[0] + "|" + e.time1};
    });
  }

  // The rows as one query over the whole period reads them.
  std::vector<ItiranType> Whole(const std::string& sortKeys) {
    return EntriesOf(
        db_.Select("SELECT * FROM YoteiTable WHERE timeline > ? AND timeline < ? AND IFNULL(DelChk, 0) = 0 ORDER BY " +
                       OrderByOf(sortKeys),
                   {Value(kMarch.first - 1), Value(kMarch.last + 1)}));
  }

  test::TempFolder program_;
  Connection db_{"m1db", program_.Path() / "m1db.db"};
  ViewList list_;
  int cellsMade_ = 0;
};

TEST_F(ViewListTest, RowsComeInTheOrderOfTheWholeQuery) {
  for (const char* keys : {"timeline,time1", "koumoku1,time1", "koumoku2 desc,timeline", "time2,koumoku1 desc"}) {
    SCOPED_TRACE(keys);
    const std::vector<ItiranType> whole = Whole(keys);
    ASSERT_GT(whole.size(), 8u * ViewList::kBlockRows);
    list_.Load(db_, kMarch, keys);
    ASSERT_EQ(list_.Count(), static_cast<int>(whole.size()));
    // Forwards past the blocks held, then back to the start, so that blocks are dropped and read again.
    std::vector<int> order;
    for (int i = 0; i < list_.Count(); ++i) order.push_back(i);
    for (int i = 0; i < ViewList::kBlockRows + 6; ++i) order.push_back(i);
    for (int i : order) {
      const auto& want = whole[static_cast<std::size_t>(i)];
      ASSERT_EQ(list_.IdAt(i), want.idNo) << i;
      const ViewList::Row& row = list_.At(i);
      ASSERT_EQ(row.entry.idNo, want.idNo) << i;
      ASSERT_EQ(row.entry.Memo, want.Memo) << i;
      ASSERT_EQ(row.entry.time1, want.time1) << i;
      ASSERT_EQ(row.cells, std::vector<std::string>{want.koumoku[0] + "|" + want.time1}) << i;
    }
  }
}

TEST_F(ViewListTest, CellTextsAreMadeOncePerReadBlock) {
  list_.Load(db_, kMarch, "timeline,time1");
  for (int pass = 0; pass < 3; ++pass) {
    for (int i = 0; i < 2 * ViewList::kBlockRows; ++i) list_.At(i);
  }
  EXPECT_EQ(cellsMade_, 2 * ViewList::kBlockRows);
  list_.Forget();
  list_.At(5);
  EXPECT_EQ(cellsMade_, 3 * ViewList::kBlockRows);
}

TEST_F(ViewListTest, MarksCoverRowsThatWereNeverRead) {
  list_.Load(db_, kMarch, "koumoku1,time1");
  const std::vector<ItiranType> whole = Whole("koumoku1,time1");
  const int last = list_.Count() - 1;
  // Either side of a block's end, and the last row.
  const int end = ViewList::kBlockRows;
  for (int i : {0, end - 1, end, last}) list_.SetMarked(i, true);
  list_.SetMarked(end, true);
  EXPECT_EQ(list_.MarkedCount(), 4);
  EXPECT_EQ(list_.MarkedIds(), (std::vector<std::int32_t>{whole[0].idNo, whole[end - 1].idNo, whole[end].idNo,
                                                          whole[static_cast<std::size_t>(last)].idNo}));
  const std::vector<ItiranType> marked = list_.MarkedEntries();
  ASSERT_EQ(marked.size(), 4u);
  EXPECT_EQ(marked[3].Memo, whole[static_cast<std::size_t>(last)].Memo);
  EXPECT_TRUE(marked[3].marked);
  list_.SetMarked(end - 1, false);
  EXPECT_EQ(list_.MarkedCount(), 3);
  list_.MarkAll(true);
  EXPECT_EQ(list_.MarkedCount(), list_.Count());
  EXPECT_EQ(list_.MarkedEntries().size(), whole.size());
  // A new load starts without marks.
  list_.Load(db_, kMarch, "koumoku1,time1");
  EXPECT_EQ(list_.MarkedCount(), 0);
  EXPECT_TRUE(list_.MarkedIds().empty());
}

TEST_F(ViewListTest, AnEntryGoneSinceTheLoadKeepsItsPlaceAndCannotBeCopied) {
  list_.Load(db_, kMarch, "timeline,time1");
  const std::int32_t gone = list_.IdAt(70);
  db_.Execute("DELETE FROM YoteiTable WHERE idNo=?", {Value(gone)});
  const ViewList::Row& row = list_.At(70);
  EXPECT_EQ(row.entry.idNo, gone);
  EXPECT_EQ(row.entry.Memo, "");
  EXPECT_FALSE(list_.At(71).entry.Memo.empty());
  list_.SetMarked(71, true);
  EXPECT_EQ(list_.MarkedEntries().size(), 1u);
  list_.SetMarked(70, true);
  EXPECT_THROW(list_.MarkedEntries(), TesmaError);
}

TEST_F(ViewListTest, AStoreThatFailsIsReportedOncePerLoadAndAskedAgain) {
  std::vector<std::string> reports;
  list_.SetFailureReport([&](const std::string& text) { reports.push_back(text); });
  list_.Load(db_, kMarch, "timeline,time1");
  const std::int32_t first = list_.IdAt(0);
  // The folder without the table: every read fails.
  test::TempFolder empty;
  db_.PointAt(empty.Path());
  EXPECT_EQ(list_.At(0).entry.idNo, first);
  EXPECT_TRUE(list_.At(0).cells.empty());
  EXPECT_EQ(list_.At(200).entry.idNo, list_.IdAt(200));
  EXPECT_EQ(reports.size(), 1u);
  list_.SetMarked(0, true);
  EXPECT_THROW(list_.MarkedEntries(), TesmaError);
}

TEST_F(ViewListTest, AFailedLoadKeepsTheListAsItWas) {
  list_.Load(db_, kMarch, "timeline,time1");
  const int count = list_.Count();
  list_.SetMarked(3, true);
  EXPECT_THROW(list_.Load(db_, kMarch, "nosuchfield"), TesmaError);
  test::TempFolder empty;
  db_.PointAt(empty.Path());
  EXPECT_THROW(list_.Load(db_, kMarch, "timeline,time1"), TesmaError);
  EXPECT_EQ(list_.Count(), count);
  EXPECT_TRUE(list_.Marked(3));
  db_.PointAt(program_.Path() / "dat");
  EXPECT_EQ(list_.At(3).entry.idNo, list_.IdAt(3));
  EXPECT_FALSE(list_.At(3).entry.Memo.empty());
}

}  // namespace
}  // namespace tesma
