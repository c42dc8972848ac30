// Today's schedule window at start-up: the gathered text shown and read at once, the temporary file
// only while the window is open, and no window when no data set has entries today.

#include <QPlainTextEdit>

#include "../entry/app_window_test.h"
#include "common/text.h"
#include "common/text_file.h"
#include "help/first_view_form.h"
#include "help/todays_schedule.h"

namespace tesma {
namespace {

class FirstViewFormTest : public test::AppWindowTest {
 protected:
  void MakeDataSet(const std::string& name, bool withEntry) {
    std::filesystem::create_directories(paths.DataFolder(name));
    store.SetCurrentDataName(name);
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
    if (withEntry) {
      store.M1db().Execute("INSERT INTO YoteiTable (timeline,time1,koumoku1,DelChk) VALUES (?,930,'歯医者',0)",
                           {Value(app.session.today)});
    }
    store.M1db().Disconnect();
  }
};

TEST_F(FirstViewFormTest, TheScheduleIsShownAndReadAtOnce) {
  WriteTextLines(paths.ShippedFile(kDefinitionFileName),
                 {"[定義]", "1=time1,開始時刻,,1,0,1,1,1", "2=koumoku1,件名,,1,1,1,1,1", "[定義終わり]"});
  MakeDataSet("会社", false);
  MakeDataSet("自宅", true);
  const std::filesystem::path file = paths.TempFolder() / kTodaysScheduleFile;
  const std::string expected =
      "本日 2024年 5月 6日の予定\n\nデータ自宅の予定\n予定1\n開始時刻 : 9時30分\n件名 : 歯医者\n";
  modals.Push([&](QWidget& window) {
    Settle();
    auto* view = dynamic_cast<TFirstViewF*>(&window);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(view->Memo()->toPlainText().toStdString(), expected);
    Lines said = Primary();
    ASSERT_FALSE(said.empty());
    // The recording writes line breaks as "\n".
    EXPECT_EQ(said.back(), ReplaceAll(expected, "\n", "\\n"));
    EXPECT_FALSE(app.session.mainKeysActive);
    Key(Qt::Key_Escape);
  });
  app.session.mainKeysActive = true;
  ShowTodaysSchedule(app, nullptr);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(app.session.mainKeysActive);
}

TEST_F(FirstViewFormTest, NoWindowWithoutEntriesToday) {
  MakeDataSet("会社", false);
  ShowTodaysSchedule(app, nullptr);
  EXPECT_EQ(modals.Pending(), 0u);
}

}  // namespace
}  // namespace tesma
