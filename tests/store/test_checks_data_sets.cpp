#include <gtest/gtest.h>

#include <fstream>

#include "common/ini.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "store/error_log.h"
#include "store_fixture.h"

namespace tesma {
namespace {

using test::ReadBytes;
using test::WriteBytes;

std::string LogText(const std::filesystem::path& file) { return Cp932Decode(ReadBytes(file)); }

void OverwriteMiddle(const std::filesystem::path& file) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 2));
  std::string junk(1200, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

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
  AppendErrorLog(log, clock, "ベリファイ", "一行目\n二行目\n");
  EXPECT_EQ(LogText(log),
            "エラー 2005/03/09 08:05\r\nno such table: YoteiTable\r\n\r\n\r\n"
            "ベリファイ 2005/03/09 08:06\r\n一行目\r\n二行目\r\n");

  // Bytes that are no CP932 text, and a file without a final line break, are kept as they are.
  const std::string foreign = "\x85\x40 broken";
  WriteBytes(log, foreign);
  AppendErrorLog(log, clock, "エラー", "near \"😀\": syntax error");
  EXPECT_EQ(ReadBytes(log),
            foreign + "\r\n\r\n\r\n" + Cp932Encode("エラー 2005/03/09 08:06\r\nnear \"U+1F600\": syntax error\r\n"));
}

class ChecksTest : public test::StoreTest {
 protected:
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
  store.M1db().Disconnect();
  OverwriteMiddle(DataFolder("壊れ") / "YoteiTable.dat");
  EXPECT_FALSE(store.CheckDataSet(paths.DataRoot(), "壊れ"));
  std::string log = LogText(paths.ErrorLog());
  auto second = log.find("\r\n\r\n\r\nベリファイ 2024/05/06 09:07\r\nYoteiTable: ");
  EXPECT_NE(second, std::string::npos) << log;

  EXPECT_FALSE(store.CheckDataSet(paths.DataRoot(), "ない"));
}

TEST_F(ChecksTest, RepairOfAHealthyDataSetKeepsItsEntriesAndSaysSo) {
  MakeDataSet("仕事", 500);
  store.StorePassword("pw");
  store.M2db().PointAt(DataFolder("仕事"));
  ASSERT_EQ(store.M2db().Select("SELECT * FROM YoteiTable").RowCount(), 500);
  store.RepairDataSet();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "データを修復しました。");
  EXPECT_EQ(dialogs.shown[0].title, "確認");
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable WHERE DelChk=0"), 500);
  EXPECT_EQ(store.M2db().Select("SELECT * FROM YoteiTable").RowCount(), 500);
  EXPECT_TRUE(store.LoadStartupPassword("仕事"));
  EXPECT_TRUE(store.PasswordMatches("pw"));
  EXPECT_TRUE(store.CheckDataSet(paths.DataRoot(), "仕事"));
}

class DataSetTest : public test::StoreTest {
 protected:
  void SetUp() override {
    WriteTextLines(paths.File("kihon.dat"), {"[定義]", "1=koumoku1,件名,,1,1,1,1,1", "[定義終わり]"});
  }
};

TEST(DataSetNames, APlainFolderNameIsAcceptedAndAnythingElseRefused) {
  for (const char* good : {"仕事", "家族 2024", "a.b", "ｶﾅ", "①番"}) EXPECT_EQ(DataSetNameProblem(good), "") << good;
  for (const char* bad : {"", "../x", "a/b", "a\\b", ".", "..", ".隠し", "a:b", "a*b", "a?b", "a\"b", "a<b", "a|b",
                          "a,b", "末尾 ", "末尾.", "😀", "tab\tx", "予定〜"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(DataSetNameProblem(bad), "");
  }
  EXPECT_EQ(DataSetNameProblem(std::string(86, 'a') +
                               "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろ"
                               "わをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ"),
            "データ名が長すぎます");
}

TEST_F(DataSetTest, ANameThatIsNoPlainFolderNameIsRefusedBeforeAnythingIsMade) {
  std::filesystem::create_directories(paths.DataRoot());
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

  EXPECT_EQ(store.CreateDataSet("仕事", false), NewDataSetResult::Exists);
  EXPECT_EQ(dialogs.shown.back().text, "同じデータ名がありますので変更してください");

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
  dialogs.answers = {true, true, true};
  ASSERT_EQ(store.CreateDataSet("元", false), NewDataSetResult::Created);
  std::filesystem::remove(DataFolder("元") / "kihon.dat");
  ASSERT_EQ(store.CreateDataSet("写し1", true), NewDataSetResult::Created);  // current is 元: no own copy
  EXPECT_EQ(ReadBytes(DataFolder("写し1") / "kihon.dat"), ReadBytes(paths.File("kihon.dat")));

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
  WriteSetting(DataFolder("鍵付き") / "Ver.ini", ver::kYearStartMonth, "4");
  WriteTextLines(DataFolder("鍵付き") / "kihon.dat", {"[定義]", "1=koumoku1,件名,鍵の件名,1,1,1,1,1", "[定義終わり]"});
  store.SetCurrentDataName("現在");
  store.OpenDataSetDatabase();
  store.LoadStartupPassword("現在");
  store.M1db().Disconnect();
  std::filesystem::resize_file(DataFolder("壊れ") / "YoteiTable.dat", 100);

  EXPECT_FALSE(store.CheckSwitchTarget("壊れ"));
  EXPECT_EQ(dialogs.shown.back().text, "このデータは破損していますので変更ができません。");
  EXPECT_EQ(store.M1db().Folder(), DataFolder("現在"));
  EXPECT_NE(LogText(paths.ErrorLog()).find("ベリファイ"), std::string::npos);

  ASSERT_TRUE(store.CheckSwitchTarget("鍵付き"));
  ASSERT_TRUE(store.LoadStartupPassword("鍵付き"));
  store.CancelSwitch();
  EXPECT_EQ(store.CurrentDataName(), "現在");
  EXPECT_EQ(store.M1db().Folder(), DataFolder("現在"));
  EXPECT_FALSE(store.StartupPasswordSet());

  ASSERT_TRUE(store.CheckSwitchTarget("鍵付き"));
  ASSERT_TRUE(store.LoadStartupPassword("鍵付き"));
  ASSERT_TRUE(store.PasswordMatches("open"));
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
  store.M1db().Execute("INSERT INTO YoteiTable (timeline) VALUES (20261219)");
  store.M1db().Disconnect();
  store.SetCurrentDataName("仕事");
  EXPECT_EQ(store.CountRows("SELECT * FROM YoteiTable"), 1);
}

}  // namespace
}  // namespace tesma
