/*
 * Checks how an ItiranType entry is written to a row of YoteiTable and read back, including NULLs,
 * negative choice numbers and ids without a row. Post writes through the store's cursor, held open
 * by a ScopedTable for that one call, and All reads the rows back with a SELECT on the same store.
 * Stored looks at the raw column where the entry itself can't show a difference, such as a NULL
 * and an empty text.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/text.h"
#include "store/entry_record.h"
#include "store_fixture.h"

namespace tesma {
namespace {

class EntryRecordTest : public test::StoreTest {
 protected:
  void SetUp() override { UseDataSet("予定"); }

  std::vector<ItiranType> All() { return EntriesOf(store.M1db().Select("SELECT * FROM YoteiTable ORDER BY idNo")); }
  // One column of one row as stored, NULL as "NULL".
  std::string Stored(std::int32_t idNo, const std::string& column) {
    // A column name can't be bound as a parameter, so it is quoted into the SQL, while the id is
    // bound. A missing row gives "no row", which keeps it apart from a NULL column.
    Rows rows = store.M1db().Select("SELECT \"" + column + "\" FROM YoteiTable WHERE idNo=?", {Value(idNo)});
    return rows.Eof() ? "no row" : VariantText(rows.At(0, 0), "NULL");
  }
  void Post(const ItiranType& entry, MemoField memo = MemoField::Write) {
    ScopedTable table(store.Table(), kYoteiTable);
    PostEntry(*table, entry, memo);
  }
};

ItiranType Full() {
  ItiranType e;
  e.timeline = 20241231;
  e.time1 = "930";
  e.time2 = "1745";
  for (std::size_t n = 0; n < e.koumoku.size(); ++n) e.koumoku[n] = "項目" + std::to_string(n + 1);
  e.select = {2, 0, 5};
  e.URL = "https://example.jp/予定";
  e.Memo = "一行目\r\n二行目";
  return e;
}

TEST_F(EntryRecordTest, AnEntryWrittenAsANewRowReadsBackWhole) {
  Post(Full());
  std::vector<ItiranType> all = All();
  ASSERT_EQ(all.size(), 1u);
  ItiranType expected = Full();
  // The table gives the id, so the expected entry takes it over from the row that was read.
  expected.idNo = all[0].idNo;
  EXPECT_GT(expected.idNo, 0);
  EXPECT_EQ(all[0].idNo, expected.idNo);
  EXPECT_EQ(all[0].timeline, expected.timeline);
  EXPECT_EQ(all[0].time1, expected.time1);
  EXPECT_EQ(all[0].time2, expected.time2);
  EXPECT_EQ(all[0].koumoku, expected.koumoku);
  EXPECT_EQ(all[0].select, expected.select);
  EXPECT_EQ(all[0].URL, expected.URL);
  EXPECT_EQ(all[0].Memo, expected.Memo);
  EXPECT_EQ(Stored(expected.idNo, "time1"), "930");
  EXPECT_EQ(Stored(expected.idNo, "DelChk"), "0");
}

TEST_F(EntryRecordTest, TheRowOfTheIdIsRewrittenAndNoTimeOrChoiceNumberBelowZeroIsStored) {
  Post(Full());
  ItiranType e = All().at(0);
  // Set behind the entry's back so that the last check shows Post putting DelChk back to 0.
  store.M1db().Execute("UPDATE YoteiTable SET DelChk=1 WHERE idNo=?", {Value(e.idNo)});
  e.time1.clear();
  e.time2.clear();
  // The negative numbers are stored as 0 and the 3 stays, which gives {0, 3, 0}.
  e.select = {-1, 3, -7};
  e.koumoku[0] = "変えた件名";
  Post(e);
  std::vector<ItiranType> all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].koumoku[0], "変えた件名");
  EXPECT_EQ(all[0].select, (std::array<std::int32_t, 3>{0, 3, 0}));
  // A cleared time is NULL, not 0 (midnight).
  EXPECT_EQ(Stored(e.idNo, "time1"), "NULL");
  EXPECT_EQ(Stored(e.idNo, "time2"), "NULL");
  EXPECT_EQ(Stored(e.idNo, "DelChk"), "0");
}

TEST_F(EntryRecordTest, KeepingTheMemoLeavesTheStoredOneAndAnIdWithoutARowGivesANewRow) {
  Post(Full());
  ItiranType e = All().at(0);
  const std::int32_t first = e.idNo;
  e.Memo = "見えなかったメモ";
  Post(e, MemoField::Keep);
  EXPECT_EQ(Stored(first, "Memo"), "一行目\r\n二行目");

  // No row has this id. Post then appends one under an id from the table, and with Keep the new
  // row's memo stays NULL instead of taking the entry's text.
  e.idNo = first + 100;
  Post(e, MemoField::Keep);
  std::vector<ItiranType> all = All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].idNo, first);
  EXPECT_GT(all[1].idNo, first);
  EXPECT_NE(all[1].idNo, first + 100);
  EXPECT_EQ(Stored(all[1].idNo, "Memo"), "NULL");
}

TEST_F(EntryRecordTest, ReadingToleratesNullsNumbersInTextColumnsAndMissingColumns) {
  // A NULL time reads as "" but a stored 0 as "0", so midnight stays apart from no time. The
  // number 42 in a text column reads as "42".
  store.M1db().Execute(
      "INSERT INTO YoteiTable (timeline, time1, time2, koumoku1, koumoku2, select1, URL, Memo) "
      "VALUES (?, NULL, ?, ?, NULL, NULL, NULL, NULL)",
      {Value(20240101), Value(0), Value(42)});
  std::vector<ItiranType> full = All();
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].time1, "");
  EXPECT_EQ(full[0].time2, "0");
  EXPECT_EQ(full[0].koumoku[0], "42");
  EXPECT_EQ(full[0].koumoku[1], "");
  EXPECT_EQ(full[0].select[0], 0);
  EXPECT_EQ(full[0].URL, "");
  EXPECT_EQ(full[0].Memo, "");

  // Columns that the query leaves out read as 0 or empty text instead of throwing.
  std::vector<ItiranType> narrow = EntriesOf(store.M1db().Select("SELECT idNo, koumoku1 FROM YoteiTable"));
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_EQ(narrow[0].idNo, full[0].idNo);
  EXPECT_EQ(narrow[0].timeline, 0);
  EXPECT_EQ(narrow[0].koumoku[0], "42");
  EXPECT_EQ(narrow[0].Memo, "");
}

TEST_F(EntryRecordTest, AnErrorInsideAScopedTableLeavesTheCursorClosed) {
  TableCursor& cursor = store.Table();
  try {
    ScopedTable table(cursor, kYoteiTable);
    // The appended row is not posted yet when the exception comes. ScopedTable has to close the
    // cursor on the way out, since the store hands out this same cursor by reference.
    table->Append();
    table->SetField("koumoku1", Value("書きかけ"));
    throw std::runtime_error("途中で失敗");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(cursor.IsOpen());
}

}  // namespace
}  // namespace tesma
