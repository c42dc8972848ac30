/*
 * Checks two uses of SelectTable through the store: rows with selectSyu 1 to 3 become the choice
 * lists, and the row with selectSyu 0 and id 0 holds the start-up password. A test first picks a
 * data set, then writes rows by SQL or through the store, and loads before it asks for texts or
 * matches. The lists and the password are answered from what was last loaded, so a change made by
 * SQL needs another load to show. Password tests also read the row and the table file back to see
 * what a match or a set has written.
 */
#include <gtest/gtest.h>

#include "common/text_file.h"
#include "store_fixture.h"

namespace tesma {
namespace {

using test::ReadBytes;

std::vector<std::string> Texts(const std::vector<SelectType>& list) {
  std::vector<std::string> texts;
  for (const auto& item : list) texts.push_back(item.text);
  return texts;
}

class ChoiceListTest : public test::StoreTest {};

TEST_F(ChoiceListTest, AnEmptySelectTableGivesThreeListsOfThePlaceholderOnly) {
  UseDataSet("仕事");
  store.LoadChoiceLists();
  for (int n = 1; n <= 3; ++n) {
    // The size is asserted rather than expected because the lines below index element 0, which
    // must exist.
    ASSERT_EQ(store.Choices().List(n).size(), 1u);
    EXPECT_EQ(store.Choices().List(n)[0].text, "登録なし");
    EXPECT_EQ(store.Choices().List(n)[0].id, 0);
    EXPECT_TRUE(store.Choices().List(n)[0].shown);
  }
  // A list number outside 1 to 3 gives an empty list, without even the placeholder.
  EXPECT_TRUE(store.Choices().List(4).empty());
}

TEST_F(ChoiceListTest, ItemsKeepTheirIdOrderWhateverTheirSortNumber) {
  UseDataSet("仕事");
  // In list 1 the ids arrive as 2, 1, 3 with SortNo 1, 2, 0, so neither insertion order nor SortNo
  // gives the expected 1, 2, 3. The rows of selectSyu 4 and 0 must stay out of the three lists.
  store.M1db().Execute(
      "INSERT INTO SelectTable (id,selectSyu,SortNo,SelectStr,key,HyojiChk) VALUES "
      "(2,1,1,'私用','B',1),(1,1,2,'仕事','A',0),(3,1,0,NULL,NULL,NULL),(1,2,1,'重要',NULL,1),"
      "(1,4,1,'四番目',NULL,1),(0,0,0,'合言葉',NULL,NULL)");
  store.LoadChoiceLists();
  EXPECT_EQ(Texts(store.Choices().List(1)), (std::vector<std::string>{"登録なし", "仕事", "私用", ""}));
  EXPECT_EQ(Texts(store.Choices().List(2)), (std::vector<std::string>{"登録なし", "重要"}));
  EXPECT_EQ(Texts(store.Choices().List(3)), (std::vector<std::string>{"登録なし"}));
  // Index 1 is the item with id 1 because the placeholder takes index 0. The reference is used up
  // before the reload further down rebuilds the lists.
  const SelectType& work = store.Choices().List(1)[1];
  EXPECT_EQ(work.key, "A");
  EXPECT_FALSE(work.shown);
  EXPECT_EQ(work.listNumber, 1);
  // A NULL key or text in the table is read as an empty string, and the item still takes its place
  // in the list.
  EXPECT_EQ(store.Choices().List(1)[3].key, "");

  EXPECT_EQ(store.ChoiceText(1, 2), "私用");
  EXPECT_EQ(store.ChoiceText(2, 0), "登録なし");
  // An id with no item gives an empty text. List 4 gives one too, although the table does hold a
  // row with selectSyu 4 and id 1.
  EXPECT_EQ(store.ChoiceText(2, 7), "");
  EXPECT_EQ(store.ChoiceText(4, 1), "");

  // Loading again starts afresh.
  store.M1db().Execute("DELETE FROM SelectTable WHERE selectSyu=1");
  store.LoadChoiceLists();
  EXPECT_EQ(store.Choices().List(1).size(), 1u);
}

TEST_F(ChoiceListTest, ChoiceListTitlesAreTheDisplayNamesOfTheSelectFields) {
  // The third item of a row is the user's own name and wins when filled: 場面 over 分類1. Row 2 leaves
  // it empty and falls back to 分類2, and select3 has no row, so its title is empty.
  WriteTextLines(paths.File("kihon.dat"),
                 {"[定義]", "1=select1,分類1,場面,1,0,1,1,0", "2=select2,分類2,,1,0,1,1,0", "[定義終わり]"});
  UseDataSet("仕事");
  ASSERT_TRUE(store.LoadDefinitions());
  EXPECT_EQ(store.ChoiceListTitle(1), "場面");
  EXPECT_EQ(store.ChoiceListTitle(2), "分類2");
  EXPECT_EQ(store.ChoiceListTitle(3), "");
}

class PasswordTest : public test::StoreTest {
 protected:
  // Selecting by the key pair instead of taking the first row lets the row counts below reveal a
  // second password row.
  Rows PasswordRows() { return store.M1db().Select("SELECT * FROM SelectTable WHERE selectSyu=0 AND id=0"); }
};

TEST_F(PasswordTest, ASetPasswordMatchesWithBlanksTrimmedAndNotWithAnotherCaseOrWidth) {
  UseDataSet("仕事");
  EXPECT_FALSE(store.LoadStartupPassword("仕事"));
  // Two spaces lead and an ideographic space, U+3000, trails. Blanks are trimmed here and again
  // from the typed text, so the tab and spaces below match as well.
  store.StorePassword("  Secret1\u3000");
  EXPECT_TRUE(store.StartupPasswordSet());

  EXPECT_TRUE(store.LoadStartupPassword("仕事"));
  EXPECT_TRUE(store.PasswordMatches("Secret1"));
  EXPECT_TRUE(store.PasswordMatches("\tSecret1  "));
  EXPECT_FALSE(store.PasswordMatches("secret1"));
  EXPECT_FALSE(store.PasswordMatches("Ｓｅｃｒｅｔ１"));
  EXPECT_FALSE(store.PasswordMatches(""));

  Rows rows = PasswordRows();
  ASSERT_EQ(rows.RowCount(), 1);
  // SelectStr holds just the marker, and the digest sits in a column of its own.
  EXPECT_EQ(rows.Field("SelectStr"), Value(kPasswordMarker));
  std::string digest = std::get<std::string>(rows.Field(kPasswordDigestColumn).v);
  // With a start position of 0, rfind can match at the very beginning and nowhere else, which
  // makes this a prefix test.
  EXPECT_EQ(digest.rfind("$argon2id$", 0), 0u) << digest;
  EXPECT_EQ(rows.Field("SortNo"), Value(0));
  store.M1db().Disconnect();
  // The password itself is nowhere in the file.
  EXPECT_EQ(ReadBytes(DataFolder("仕事") / "SelectTable.dat").find("Secret1"), std::string::npos);
}

TEST_F(PasswordTest, ChangingReplacesTheOneRowAndRemovingLeavesARowWithoutAPassword) {
  UseDataSet("仕事");
  store.StorePassword("first");
  store.StorePassword("second");
  EXPECT_EQ(PasswordRows().RowCount(), 1);
  // Loading again makes the two matches below run against what the table holds.
  store.LoadStartupPassword("仕事");
  EXPECT_FALSE(store.PasswordMatches("first"));
  EXPECT_TRUE(store.PasswordMatches("second"));

  // Storing an empty password keeps the row but empties its text and sets the digest to NULL. With
  // no password set, even the empty string does not match.
  store.StorePassword("");
  Rows rows = PasswordRows();
  ASSERT_EQ(rows.RowCount(), 1);
  EXPECT_EQ(rows.Field("SelectStr"), Value(""));
  EXPECT_TRUE(rows.Field(kPasswordDigestColumn).IsNull());
  EXPECT_FALSE(store.LoadStartupPassword("仕事"));
  EXPECT_FALSE(store.PasswordMatches(""));
}

TEST_F(PasswordTest, APlainRowOfAnEarlierReleaseOpensAndIsReplacedByTheDigestAtTheNextSet) {
  UseDataSet("旧");
  // The stored text ends in a blank and the typed one below starts with one, so both sides have to
  // be trimmed for a match.
  store.M1db().Execute("INSERT INTO SelectTable (id,selectSyu,SortNo,SelectStr) VALUES (0,0,0,?)", {"Ｐass "});
  EXPECT_TRUE(store.LoadStartupPassword("旧"));
  EXPECT_TRUE(store.PasswordMatches(" Ｐass"));
  EXPECT_FALSE(store.PasswordMatches("Pass"));   // width counts
  EXPECT_FALSE(store.PasswordMatches("ｐass"));  // case counts

  store.StorePassword("Ｐass");
  Rows rows = PasswordRows();
  ASSERT_EQ(rows.RowCount(), 1);
  EXPECT_EQ(rows.Field("SelectStr"), Value(kPasswordMarker));
  store.LoadStartupPassword("旧");
  EXPECT_TRUE(store.PasswordMatches("Ｐass"));
}

TEST_F(PasswordTest, APlainRowIsReplacedByTheDigestWhenItFirstMatchesAndLeavesTheFile) {
  UseDataSet("旧");
  store.M1db().Execute("INSERT INTO SelectTable (id,selectSyu,SortNo,SelectStr) VALUES (0,0,0,?)", {"OldPass7"});
  ASSERT_TRUE(store.LoadStartupPassword("旧"));
  EXPECT_FALSE(store.PasswordMatches("OldPass8"));  // a wrong password changes nothing
  EXPECT_EQ(PasswordRows().Field("SelectStr"), Value("OldPass7"));

  // The first match rewrites the plain row in place: the count stays at 1 and the text becomes the
  // marker.
  EXPECT_TRUE(store.PasswordMatches("OldPass7"));
  Rows rows = PasswordRows();
  ASSERT_EQ(rows.RowCount(), 1);
  EXPECT_EQ(rows.Field("SelectStr"), Value(kPasswordMarker));
  // The connection is closed before the table file is read as bytes, so the search sees the file
  // as it was left on disk.
  store.M1db().Disconnect();
  EXPECT_EQ(ReadBytes(DataFolder("旧") / "SelectTable.dat").find("OldPass7"), std::string::npos);

  // This reload proves that the digest written during the match accepts the same password and
  // still refuses another.
  ASSERT_TRUE(store.LoadStartupPassword("旧"));
  EXPECT_TRUE(store.PasswordMatches("OldPass7"));
  EXPECT_FALSE(store.PasswordMatches("OldPass8"));
}

TEST_F(PasswordTest, AnEmptyPasswordRowMeansNoPasswordAndLoadingPointsTheConnectionThere) {
  UseDataSet("仕事");
  store.StorePassword("pw");
  UseDataSet("家");
  store.M1db().Execute("INSERT INTO SelectTable (id,selectSyu,SortNo,SelectStr) VALUES (0,0,0,'')");
  EXPECT_FALSE(store.LoadStartupPassword("家"));
  // The current data set is 家 at this point. Loading by name moves the connection to the folder of
  // 仕事, which the next line checks.
  EXPECT_TRUE(store.LoadStartupPassword("仕事"));
  EXPECT_EQ(store.M1db().Folder(), DataFolder("仕事"));
  store.ForgetStartupPassword();
  EXPECT_FALSE(store.StartupPasswordSet());
}

}  // namespace
}  // namespace tesma
