// Today's schedule window at start-up: the gathered text shown and read at once, the temporary file
// only while the window is open, and no window when no data set has entries today.

#include <QPlainTextEdit>

#include "app_window_test.h"
#include "common/text.h"
#include "common/text_file.h"
#include "help/first_view_form.h"
#include "help/todays_schedule.h"

namespace tesma {
namespace {

class FirstViewFormTest : public test::AppWindowTest {};

TEST_F(FirstViewFormTest, TheScheduleIsShownAndReadAtOnce) {
  WriteTextLines(paths_.ShippedFile(kDefinitionFileName),
                 {"[定義]", "1=time1,開始時刻,,1,0,1,1,1", "2=koumoku1,件名,,1,1,1,1,1", "[定義終わり]"});
  MakeDataSet("会社");
  MakeDataSet("自宅", {{20240506, 930, "歯医者"}});
  const std::filesystem::path file = paths_.TempFolder() / kTodaysScheduleFile;
  const std::string expected =
      "本日 2024年 5月 6日の予定\n\nデータ自宅の予定\n予定1\n開始時刻 : 9時30分\n件名 : 歯医者\n";
  modals_.Push([&](QWidget& window) {
    auto* view = dynamic_cast<TFirstViewF*>(&window);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(view->Memo()->toPlainText().toStdString(), expected);
    // The recording writes line breaks as "\n".
    EXPECT_TRUE(SaysLast(ReplaceAll(expected, "\n", "\\n")));
    EXPECT_FALSE(app_.session.mainKeysActive);
    Key(Qt::Key_Escape);
  });
  app_.session.mainKeysActive = true;
  ShowTodaysSchedule(app_, nullptr);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(app_.session.mainKeysActive);
}

TEST_F(FirstViewFormTest, NoWindowWithoutEntriesToday) {
  MakeDataSet("会社");
  ShowTodaysSchedule(app_, nullptr);
  EXPECT_EQ(modals_.Pending(), 0u);
}

}  // namespace
}  // namespace tesma
