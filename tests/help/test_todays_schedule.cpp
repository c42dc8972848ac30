/*
 * Checks the text that lists one day's entries across the data sets, the temporary file that
 * carries it to a window, and the rule for when it is due. The tests write through the store's
 * current connection, so the latest MakeDataSet decides where AddEntry and AddChoice put their
 * rows. FirstMsgDataOut gathers the text with a found flag and any errors. RunTodaysSchedule
 * reports the errors, and when something was found keeps the file in place for just as long as the
 * window callback runs.
 */
#include <gtest/gtest.h>

#include "../store/store_fixture.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "help/todays_schedule.h"

namespace tesma {
namespace {

// A date as the number yyyymmdd, the form timeline holds. It lies mid-month, so adding or
// subtracting 1 gives a real neighbouring day.
constexpr std::int32_t kToday = 20241219;

class TodaysScheduleTest : public test::StoreTest {
 protected:
  // In these eight-item lines the last item selects: 内容 and 分類1 end in 0 and stay out of the list.
  // メモ ends in 1 and is still not listed.
  void SetUp() override {
    // The default definitions beside the program: date, times, 件名 and 場所 are listed.
    WriteTextLines(
        paths.File(kDefinitionFileName),
        {"[定義]", "1=idno,番号,,0,0,0,0,0", "2=timeline,日付,,1,0,1,1,1", "3=time1,開始時刻,,1,0,1,1,1",
         "4=time2,終了時刻,,1,0,1,1,1", "5=koumoku1,件名,,1,1,1,1,1", "6=koumoku2,場所,,1,1,1,1,1",
         "7=koumoku3,内容,,1,1,1,1,0", "8=select1,分類1,,1,0,1,1,0", "9=memo,メモ,,0,1,1,1,1", "[定義終わり]"});
  }
  // Makes a data set with its tables and leaves m1db on it.
  void MakeDataSet(const std::string& name) {
    std::filesystem::create_directories(DataFolder(name));
    UseDataSet(name);
  }
  // columns must start with a comma and name as many columns as more has values, in the same
  // order. Three values with ",time1,time2,koumoku2" give VALUES (?,?,0,?,?,?), the fixed 0 being
  // DelChk.
  void AddEntry(std::int32_t day, const std::string& subject, Params more = {}, const std::string& columns = "") {
    Params params = {Value(std::int64_t{day}), Value(subject)};
    params.insert(params.end(), more.begin(), more.end());
    std::string sql = "INSERT INTO YoteiTable (timeline,koumoku1,DelChk" + columns + ") VALUES (?,?,0";
    for (std::size_t i = 0; i < more.size(); ++i) sql += ",?";
    store.M1db().Execute(sql + ")", params);
  }
  // list goes to selectSyu and id to id, so the bound values stand in the opposite order to the
  // arguments.
  void AddChoice(int list, int id, const std::string& text) {
    store.M1db().Execute("INSERT INTO SelectTable (id,selectSyu,SortNo,SelectStr,key,HyojiChk) VALUES (?,?,0,?,'',1)",
                         {Value(id), Value(list), Value(text)});
  }
};

TEST_F(TodaysScheduleTest, OnlyTheDataSetWithEntriesTodayIsListed) {
  MakeDataSet("会社");
  AddEntry(kToday - 1, "昨日の会議");
  // Written directly because AddEntry fixes DelChk at 0. The row is dated today, so only its
  // DelChk of 1 keeps it, and with it the heading of 会社, out of the text.
  store.M1db().Execute("INSERT INTO YoteiTable (timeline,koumoku1,DelChk) VALUES (?,'ゴミ箱の予定',1)",
                       {Value(std::int64_t{kToday})});
  MakeDataSet("自宅");
  AddEntry(kToday, "歯医者", {Value(930), Value(1000), Value("駅前")}, ",time1,time2,koumoku2");
  // Without times or a place the labels are still printed, with nothing after the colon.
  AddEntry(kToday, "買い物", {Value("")}, ",koumoku2");

  TodaysSchedule s = FirstMsgDataOut(store, kToday);
  EXPECT_TRUE(s.found);
  EXPECT_TRUE(s.errors.empty());
  EXPECT_EQ(s.text,
            "本日 2024年12月19日の予定\r\n\r\n"
            "データ自宅の予定\r\n"
            "予定1\r\n日付 : 2024年12月19日\r\n開始時刻 : 9時30分\r\n終了時刻 : 10時 0分\r\n件名 : 歯医者\r\n"
            "場所 : 駅前\r\n"
            "\r\n予定2\r\n日付 : 2024年12月19日\r\n開始時刻 : \r\n終了時刻 : \r\n件名 : 買い物\r\n場所 : \r\n");
}

TEST_F(TodaysScheduleTest, NothingTodayInAnyDataSetFindsNothing) {
  MakeDataSet("会社");
  AddEntry(kToday + 1, "明日");
  TodaysSchedule s = FirstMsgDataOut(store, kToday);
  // The text holds the date heading even when nothing is found, so found is what tells the two
  // cases apart, not an empty text.
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.text, "本日 2024年12月19日の予定\r\n\r\n");
}

TEST_F(TodaysScheduleTest, FieldsFollowTheDataSetsOwnDefinitions) {
  MakeDataSet("趣味");
  // The ninth item selects; the memo is never listed. A list is in id order, and the stored value is a
  // position in it: 2 is 赤 (id 7), where reading it as an id would find nothing.
  WriteTextLines(
      DataFolder("趣味") / kDefinitionFileName,
      {"[定義]", "1=idno,番号,通し番号,0,0,0,0,0,1", "2=select1,分類1,,0,0,0,0,1,1", "3=select2,分類2,色,0,0,0,0,0,1",
       "4=select3,分類3,,0,0,0,0,0,1", "5=url,URL,,0,0,0,0,1,1", "6=koumoku1,件名,,0,0,0,0,1,0",
       "7=memo,メモ,,0,0,0,0,1,1", "8=extra,余分,,0,0,0,0,0,1", "[定義終わり]"});
  // Added in reverse on purpose: by insertion order position 2 would be 青, by id order it is 赤.
  AddChoice(2, 7, "赤");
  AddChoice(2, 3, "青");
  // select1 holds 0, which reads 登録なし; select3 holds 9, beyond its empty list, and reads as blank.
  // The third item of a definition, where given, replaces the name: 色 for 分類2.
  AddEntry(kToday, "x", {Value(0), Value(2), Value(9), Value("https://example.jp/")}, ",select1,select2,select3,URL");

  TodaysSchedule s = FirstMsgDataOut(store, kToday);
  EXPECT_EQ(s.text,
            "本日 2024年12月19日の予定\r\n\r\n"
            "データ趣味の予定\r\n"
            "予定1\r\n通し番号 : 1\r\n分類1 : 登録なし\r\n色 : 赤\r\n分類3 : \r\nURL : https://example.jp/\r\n"
            "余分 : \r\n");
}

TEST_F(TodaysScheduleTest, ADataSetWhoseDefinitionsSelectNoFieldListsBareEntries) {
  MakeDataSet("空");
  WriteTextLines(DataFolder("空") / kDefinitionFileName, {"[定義]", "1=koumoku1,件名,,1,1,1,1,0", "[定義終わり]"});
  AddEntry(kToday, "a");
  AddEntry(kToday, "b");
  EXPECT_EQ(FirstMsgDataOut(store, kToday).text,
            "本日 2024年12月19日の予定\r\n\r\nデータ空の予定\r\n予定1\r\n\r\n予定2\r\n");
}

TEST_F(TodaysScheduleTest, TheCurrentDataSetKeepsItsConnectionAndChoiceLists) {
  MakeDataSet("他");
  AddChoice(1, 1, "他の分類");
  AddEntry(kToday, "他の予定");
  // Made last, so this is the current data set. Both sets have a choice at list 1, id 1 with
  // different texts, so lists left over from visiting 他 would show up below.
  MakeDataSet("現在");
  AddChoice(1, 1, "現在の分類");
  store.LoadChoiceLists();

  ASSERT_TRUE(FirstMsgDataOut(store, kToday).found);
  EXPECT_EQ(store.ChoiceText(1, 1), "現在の分類");
  EXPECT_EQ(store.M1db().Folder(), DataFolder("現在"));
  EXPECT_EQ(store.CurrentDataName(), "現在");
}

TEST_F(TodaysScheduleTest, AnUnreadableDataSetIsReportedAndTheOthersStillCount) {
  std::filesystem::create_directories(DataFolder("壊れ"));  // a folder without tables
  MakeDataSet("正常");
  AddEntry(kToday, "予定あり");

  std::vector<std::string> seen;
  RunTodaysSchedule(store, dialogs, kToday, [&](const std::filesystem::path& file) {
    // The file is there, in Shift-JIS with CR LF, only while the window shows it.
    std::string bytes = test::ReadBytes(file);
    // Decoding doubles as the encoding check, since bytes that are not Shift-JIS would throw.
    seen.push_back(Cp932Decode(bytes));
  });
  ASSERT_EQ(dialogs.shown.size(), 1u);
  // rfind from position 0 returns 0 only when the message starts with this text.
  EXPECT_EQ(dialogs.shown[0].text.rfind("データ 壊れ がエラーです。\r\n", 0), 0u) << dialogs.shown[0].text;
  EXPECT_TRUE(std::filesystem::exists(paths.ErrorLog()));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("データ正常の予定\r\n予定1\r\n"), std::string::npos) << seen[0];
  EXPECT_FALSE(std::filesystem::exists(paths.TempFolder() / kTodaysScheduleFile));
}

TEST_F(TodaysScheduleTest, NoWindowWhenNothingIsFoundAndTheFileGoesEvenWhenTheWindowFails) {
  MakeDataSet("会社");
  int shown = 0;
  RunTodaysSchedule(store, dialogs, kToday, [&](const std::filesystem::path&) { ++shown; });
  EXPECT_EQ(shown, 0);

  AddEntry(kToday, "会議");
  // The window's exception must reach the caller, and the file must be gone all the same.
  EXPECT_THROW(RunTodaysSchedule(store, dialogs, kToday,
                                 [&](const std::filesystem::path&) { throw TesmaError("ウィンドウが開けません"); }),
               TesmaError);
  EXPECT_FALSE(std::filesystem::exists(paths.TempFolder() / kTodaysScheduleFile));
}

// A stored date that is empty or unreadable counts as not shown yet. A later one, 20241220 against
// 20241219, is not due, so the rule is not a plain test for a different day.
TEST(TodaysScheduleDueTest, OnceADayWhileTheOptionIsOn) {
  struct Case {
    bool on;
    const char* stored;
    bool due;
  } cases[] = {
      {true, "", true},       {true, "20241218", true}, {true, "20241219", false},  {true, "20241220", false},
      {true, "壊れた", true}, {false, "", false},       {false, "20241218", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TodaysScheduleDue(c.on, c.stored, kToday), c.due) << c.on << c.stored;
}

}  // namespace
}  // namespace tesma
