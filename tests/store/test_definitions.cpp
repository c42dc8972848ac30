/*
 * Follows the definition file kihon.dat from its short old form to the table the program works
 * with. UpgradeDefinitionFile takes a folder and rewrites a short file there, LoadDefinitionFile
 * reads one file, and LoadDefinitions chooses between the data set's copy and the program's
 * default. DefinitionOf turns one line into a TeigiType, and the table keeps these in file order,
 * so row 12 is at index 11. The last test puts the shipped file through the same steps.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/sjis.h"
#include "common/text.h"
#include "common/text_file.h"
#include "store/data_module.h"
#include "store/definitions.h"
#include "test_support.h"

namespace tesma {
namespace {

using test::ReadBytes;
using test::TempFolder;

// Builds a short file of rowsBeforeMemo + 3 lines: start line, rows, memo and end line. The
// argument may be at most 11, the number of rows in the array, and the memo takes the number after
// the last row.
std::vector<std::string> OldFile(int rowsBeforeMemo) {
  static const char* const rows[] = {
      "idno,番号,,0,0,0,0,0",         "timeline,日付,,1,0,1,1,0", "time1,開始,,1,0,1,1,0",    "time2,終了,,1,0,1,1,0",
      "koumoku1,件名,予定,1,1,1,1,1", "koumoku2,場所,,1,1,1,1,0", "koumoku3,内容,,1,1,1,1,0", "url,URL,,0,0,1,1,0",
      "select1,分類1,,1,0,1,1,0",     "select2,分類2,,0,0,1,1,0", "select3,分類3,,0,0,1,1,0"};
  std::vector<std::string> lines = {"[定義]"};
  for (int i = 0; i < rowsBeforeMemo; ++i) lines.push_back(std::to_string(i + 1) + "=" + rows[i]);
  lines.push_back(std::to_string(rowsBeforeMemo + 1) + "=memo,メモ,,0,1,1,1,0");
  lines.push_back("[定義終わり]");
  return lines;
}

TEST(DefinitionUpgrade, AFourteenLineFileBecomesTwentyOneLinesAndASecondRunChangesNothing) {
  TempFolder folder;
  WriteTextLines(folder / "kihon.dat", OldFile(11));
  ASSERT_EQ(ReadTextLines(folder / "kihon.dat").size(), 14u);
  EXPECT_TRUE(UpgradeDefinitionFile(folder.Path()));
  std::vector<std::string> expected = OldFile(11);
  // The two removals take off the end line and the memo, since the new rows belong between row 11
  // and the memo.
  expected.pop_back();
  expected.pop_back();
  for (int n = 4; n <= 10; ++n)
    expected.push_back(std::to_string(n + 8) + "=koumoku" + std::to_string(n) + ",項目" + std::to_string(n) +
                       ",,0,1,0,1,0,0");
  expected.push_back("19=memo,メモ,,0,1,1,1,0");
  expected.push_back("[定義終わり]");
  EXPECT_EQ(ReadTextLines(folder / "kihon.dat"), expected);
  EXPECT_EQ(expected.size(), 21u);
  std::string bytes = ReadBytes(folder / "kihon.dat");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  // The file now has 21 lines and is no longer short. The false result says that nothing was
  // written, and the bytes confirm it.
  EXPECT_FALSE(UpgradeDefinitionFile(folder.Path()));
  EXPECT_EQ(ReadBytes(folder / "kihon.dat"), bytes);

  DefinitionTable table;
  ASSERT_TRUE(LoadDefinitionFile(folder / "kihon.dat", table));
  ASSERT_EQ(table.size(), 19u);
  EXPECT_EQ(table[11].fieldName, "koumoku4");
  // The added rows end in 0,1,0,1,0,0: not shown, IME on, no input, extraction on, no alarm and
  // not listed in alarms.
  EXPECT_FALSE(table[11].shown);
  EXPECT_TRUE(table[11].imeOn);
  EXPECT_TRUE(table[11].extraction);
  EXPECT_FALSE(table[11].listedInAlarms);
  EXPECT_EQ(table[18].fieldName, "memo");
}

TEST(DefinitionUpgrade, AFileOfFifteenLinesOrMoreIsNeverTouchedAndLinesAfterTheEndAreDropped) {
  TempFolder folder;
  std::vector<std::string> fifteen = OldFile(11);
  // The extra line brings the count to 15, the smallest that is left alone. Lines behind the end
  // line count too.
  fifteen.push_back("; 追記");
  WriteTextLines(folder / "kihon.dat", fifteen);
  std::string before = ReadBytes(folder / "kihon.dat");
  EXPECT_FALSE(UpgradeDefinitionFile(folder.Path()));
  EXPECT_EQ(ReadBytes(folder / "kihon.dat"), before);

  // Ten rows make 13 lines and the extra one 14, so this file is still upgraded. The result has 20
  // lines: the 13 plus seven new rows, without the extra line.
  std::vector<std::string> shortOne = OldFile(10);  // memo is row 11
  shortOne.push_back("; 追記");
  WriteTextLines(folder / "kihon.dat", shortOne);
  EXPECT_TRUE(UpgradeDefinitionFile(folder.Path()));
  auto lines = ReadTextLines(folder / "kihon.dat");
  ASSERT_EQ(lines.size(), 20u);
  // New rows are numbered from the memo's old number, here 11, and not from a fixed 12. Index and
  // row number agree because the start line is at index 0.
  EXPECT_EQ(lines[11], "11=koumoku4,項目4,,0,1,0,1,0,0");
  EXPECT_EQ(lines[18], "18=memo,メモ,,0,1,1,1,0");
  EXPECT_EQ(lines.back(), "[定義終わり]");

  // A folder without a definition file is no error; the upgrade reports that it did nothing.
  EXPECT_FALSE(UpgradeDefinitionFile(folder / "missing"));
}

TEST(Definitions, TheDataSetCopyWinsOverTheDefaultAndNoFileOrNoStartLineGivesFalse) {
  TempFolder program;
  auto dataFolder = program / "dat" / "仕事";
  std::filesystem::create_directories(dataFolder);
  DefinitionTable table;
  // The leftover row shows that a failed load empties the table and does not keep the rows of an
  // earlier one.
  table.push_back({});
  EXPECT_FALSE(LoadDefinitions(dataFolder, program.Path(), table));
  EXPECT_TRUE(table.empty());

  WriteTextLines(program / "kihon.dat", {"[定義]", "1=koumoku1,件名,,1,1,1,1,0", "[定義終わり]"});
  ASSERT_TRUE(LoadDefinitions(dataFolder, program.Path(), table));
  EXPECT_EQ(DisplayNameOf(table, "koumoku1"), "件名");

  // Lines before the start line and after the end line are not read, so koumoku2 is missing and
  // two rows remain. The result 用件 also shows that the data set's copy was used, since the default
  // says 件名.
  WriteTextLines(dataFolder / "kihon.dat",
                 {"; 前置き", "[定義]", "1=koumoku1,件名,用件,1,1,1,1,0", "2=select1,分類1,,1,0,1,1,0", "[定義終わり]",
                  "3=koumoku2,無視,,1,1,1,1,0"});
  ASSERT_TRUE(LoadDefinitions(dataFolder, program.Path(), table));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(DisplayNameOf(table, "koumoku1"), "用件");
  EXPECT_EQ(DisplayNameOf(table, "select1"), "分類1");
  EXPECT_EQ(DisplayNameOf(table, "select2"), "");
  EXPECT_EQ(DisplayNameOf(table, "Koumoku1"), "");  // the field name matches exactly

  // Without a start line the copy is refused as a whole. The valid default in the program folder
  // is not used in its place, so the call returns false.
  WriteTextLines(dataFolder / "kihon.dat", {"1=koumoku1,件名,,1,1,1,1,0"});
  EXPECT_FALSE(LoadDefinitions(dataFolder, program.Path(), table));
  EXPECT_TRUE(table.empty());

  // Without an end line every line to the end is a row; an empty file after the start line is found.
  WriteTextLines(dataFolder / "kihon.dat", {"[定義]"});
  // The table is empty here as well, so a caller has to go by the return value to tell a file
  // without rows from a failed load.
  EXPECT_TRUE(LoadDefinitions(dataFolder, program.Path(), table));
  EXPECT_TRUE(table.empty());
}

struct RowCase {
  const char* line;
  const char* field;
  const char* display;
  bool shown, ime, input, extraction, alarm, listedInAlarms;
};

TEST(Definitions, ItemsAreReadByPositionAndAnythingButOneIsOff) {
  // Items four to eight are the flags in the order of the struct, and anything but 1, such as
  // "yes" or 2, is off, as are items missing from a short row. The ninth decides listedInAlarms
  // when present; otherwise the eighth serves for both. So 0,1 at the end gives no alarm but a
  // listing, and 1,0 the reverse.
  const RowCase cases[] = {
      {"5=koumoku1,件名,予定,1,1,1,1,1", "koumoku1", "予定", true, true, true, true, true, true},
      {"5=koumoku1,件名,,1,0,1,0,0", "koumoku1", "件名", true, false, true, false, false, false},
      {"7=koumoku3,内容,,1,1", "koumoku3", "内容", true, true, false, false, false, false},  // short row
      {"12=koumoku4,項目4,,0,1,0,1,0,0", "koumoku4", "項目4", false, true, false, true, false, false},
      {"3=time1,開始,,1,0,1,1,0,1", "time1", "開始", true, false, true, true, false, true},  // ninth item rules
      {"3=time1,開始,,1,0,1,1,1,0", "time1", "開始", true, false, true, true, true, false},
      {"url,URL,,yes,2,1,1,1", "url", "URL", false, false, true, true, true, true},  // no "=": the whole line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TeigiType d = DefinitionOf(c.line);
    EXPECT_EQ(d.fieldName, c.field);
    EXPECT_EQ(d.displayName, c.display);
    EXPECT_EQ(d.shown, c.shown);
    EXPECT_EQ(d.imeOn, c.ime);
    EXPECT_EQ(d.input, c.input);
    EXPECT_EQ(d.extraction, c.extraction);
    EXPECT_EQ(d.alarm, c.alarm);
    EXPECT_EQ(d.listedInAlarms, c.listedInAlarms);
  }
}

TEST(ShippedDefinitions, OneRowPerColumnInCp932WithTheMemoLast) {
  std::string utf8 = ReadBytes(test::Resource("kihon.dat"));
  EXPECT_EQ(utf8.find('\r'), std::string::npos);  // kept with LF in the repository
  // The text has to be encodable in CP932, because the program reads its definitions in that
  // encoding. The test therefore writes a converted copy before loading.
  ASSERT_NO_THROW(Cp932Encode(utf8));
  TempFolder program;
  WriteTextLines(program / "kihon.dat", SplitLines(utf8));
  DefinitionTable table;
  ASSERT_TRUE(LoadDefinitionFile(program / "kihon.dat", table));
  EXPECT_FALSE(UpgradeDefinitionFile(program.Path()));  // already long

  std::vector<std::string> fields;
  for (const auto& d : table) fields.push_back(d.fieldName);
  EXPECT_EQ(fields, (std::vector<std::string>{"idno", "timeline", "time1", "time2", "koumoku1", "koumoku2", "koumoku3",
                                              "koumoku4", "koumoku5", "koumoku6", "koumoku7", "koumoku8", "koumoku9",
                                              "koumoku10", "url", "select1", "select2", "select3", "memo"}));
  std::set<std::string> names;
  for (const auto& d : table) {
    EXPECT_FALSE(d.builtInName.empty()) << d.fieldName;
    // With no user name set, the display names checked further down come from the built-in ones.
    EXPECT_TRUE(d.userName.empty()) << d.fieldName;
    // The set drops duplicates, so a repeated name would leave it smaller than the table.
    names.insert(d.builtInName);
  }
  // Eight items per row, as the definition editor writes them, numbered from 1.
  auto lines = ReadTextLines(program / "kihon.dat");
  ASSERT_EQ(lines.size(), table.size() + 2);
  // The loop leaves out the start and end lines. Since the start line is at index 0, line i must
  // carry the number i.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, lines[i].find('=')), std::to_string(i));
    EXPECT_EQ(FieldCount(lines[i].substr(lines[i].find('=') + 1)), 8) << lines[i];
  }
  EXPECT_EQ(names.size(), table.size());  // no two fields share a name
  EXPECT_EQ(DisplayNameOf(table, "select1"), "分類1");
  EXPECT_EQ(DisplayNameOf(table, "koumoku1"), "件名");
  EXPECT_TRUE(table.back().input);
  EXPECT_FALSE(table.back().shown);  // the memo has its own pane
  // Alarms and today's schedule show the date, times, title and place.
  std::vector<std::string> listed;
  // The shipped rows have eight items, so their alarm flag decides this one too. Changing that
  // flag in the resource changes the expected list.
  for (const auto& d : table)
    if (d.listedInAlarms) listed.push_back(d.fieldName);
  EXPECT_EQ(listed, (std::vector<std::string>{"timeline", "time1", "time2", "koumoku1", "koumoku2"}));
}

}  // namespace
}  // namespace tesma
