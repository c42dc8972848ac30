// Today's schedule at start-up: once a day while the option is on, whatever the stored date holds.

#include "../main/main_form_fixture.h"

namespace tesma {
namespace {

class FirstStartTest : public MainFormTest {
 protected:
  // Starts the main window with the schedule hook counting its calls; returns the count.
  int StartCounting() {
    int calls = 0;
    MainWindowHooks hooks;
    hooks.showTodaysSchedule = [&] { ++calls; };
    form_ = std::make_unique<TForm1>(app_, hooks);
    form_->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->Ready(); }, 5000));
    form_.reset();
    return calls;
  }
};

TEST_F(FirstStartTest, OnceADayWhileTheOptionIsOn) {
  MakeDataSet("テスト");
  Setting(haset::kCurrentDataName, "テスト");
  Setting(haset::kFirstStartMessage, "する");
  struct Case {
    const char* stored;
    int calls;
  } cases[] = {{"", 1}, {"20050318", 1}, {"20050319", 0}, {"日付でない", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Setting(haset::kFirstStartDate, c.stored);
    EXPECT_EQ(StartCounting(), c.calls);
    EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kFirstStartDate), c.calls ? "20050319" : c.stored);
    // The second start of the day shows nothing.
    EXPECT_EQ(StartCounting(), 0);
  }
  Setting(haset::kFirstStartMessage, "しない");
  Setting(haset::kFirstStartDate, "20050318");
  EXPECT_EQ(StartCounting(), 0);
}

}  // namespace
}  // namespace tesma
