// The condition rows built from the definitions and choosing by access key.

#include <gtest/gtest.h>

#include "extraction/condition_rows.h"
#include "store/definitions.h"

namespace tesma {
namespace {

// Checks two pure functions behind the search form with in-memory data and no store. The first
// test parses definition lines, turns them into condition rows and compares the rows by position,
// so it also fixes their order. The second steps through a choice list by access key, starting
// from a given position.
TEST(ConditionRows, OneRowPerDefinitionFlaggedForExtractionWithItsKindAndWidth) {
  DefinitionTable definitions;
  for (const char* line : {"1=idno,番号,,0,0,0,1,0", "2=timeline,日付,,1,0,1,1,0", "3=time1,開始,,1,0,1,1,0",
                           "5=koumoku1,件名,予定,1,1,1,1,0", "6=koumoku2,場所,,1,1,1,0,0", "9=select1,分類1,,1,0,1,1,0",
                           "12=memo,メモ,,0,1,1,1,0", "13=keyid,キー,,0,0,0,1,0"})
    definitions.push_back(DefinitionOf(line));
  // The fourth of the five trailing numbers decides whether a row is made: koumoku1 has 1,1,1,1,0
  // and gets one, koumoku2 has 1,1,1,0,0 and gets none.
  const std::vector<ConditionRowSpec> rows = ConditionRowsOf(definitions, 3);
  ASSERT_EQ(rows.size(), 7u);  // 場所 is not flagged
  struct Expected {
    const char* field;
    const char* caption;
    ConditionKind kind;
    int width;
  };
  // koumoku1 carries 件名 and 予定, and the second text wins as caption; where it is empty, the first
  // is used.
  const Expected expected[] = {
      {"idno", "番号", ConditionKind::Number, 53},      {"timeline", "日付", ConditionKind::Date, 200},
      {"time1", "開始", ConditionKind::Time, 120},      {"koumoku1", "予定", ConditionKind::Text, 64},
      {"select1", "分類1", ConditionKind::Choice, 220}, {"memo", "メモ", ConditionKind::Text, 64},
      {"keyid", "キー", ConditionKind::None, 64},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].fieldName, expected[i].field);
    EXPECT_EQ(rows[i].caption, expected[i].caption);
    EXPECT_EQ(rows[i].kind, expected[i].kind) << expected[i].field;
    EXPECT_EQ(rows[i].width, expected[i].width) << expected[i].field;
  }
  EXPECT_TRUE(rows[3].imeOn);
  EXPECT_FALSE(rows[1].imeOn);
  EXPECT_EQ(ConditionWidthOf("timeline", 8), 697);
  EXPECT_EQ(ConditionWidthOf("koumoku3", 8), 700);
  EXPECT_EQ(ConditionWidthOf("time2", 1), 64);
  EXPECT_EQ(MethodListWidth(7), 450);
}

TEST(ConditionRows, AccessKeysSearchTheWholeListAfterTheChoiceAndWrap) {
  std::vector<SelectType> list(5);
  list[0] = {0, 1, "登録なし", "", true};
  list[1] = {3, 1, "会議", "K", true};
  list[2] = {5, 1, "私用", "S", true};
  list[3] = {6, 1, "休暇", "K", false};  // not offered elsewhere, found here all the same
  list[4] = {9, 1, "通院", "1", true};
  struct Case {
    int position;
    const char* key;
    int found;
  };
  // The search begins behind the position: from 1, K gives 3, and from 3 it wraps to 1. The
  // current entry is tried last, so S from 2 gives 2 again.
  const Case cases[] = {
      {0, "K", 1}, {1, "K", 3}, {3, "K", 1},  {2, "S", 2}, {4, "K", 1},
      {0, "1", 4}, {4, "1", 4}, {2, "X", -1}, {0, "", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChoicePositionByKey(list, c.position, c.key), c.found) << c.position << " " << c.key;
}

}  // namespace
}  // namespace tesma
