// The main window's items of the calendar and the help, registered by their windows' own files, and F1
// through the context's hook.

#include "../main/main_form_fixture.h"
#include "calendars/calender_form.h"
#include "help/help_form.h"

namespace tesma {
namespace {

class MainWindowItemsTest : public MainFormTest {
 protected:
  void SetUp() override {
    MakeDataSet("仕事");
    WriteTextLines(HelpFile(paths_), {"表紙", "■基本", "基本の説明", "◆起動", "起動の説明"});
    WriteTextLines(paths_.ShippedFile("Calender.txt"), {"[2005]", "干支=乙酉", "0319=,大安,2,10,壬寅,"});
    app_.openHelp = [this](QWidget* window) { OpenHelpViewer(app_, window); };
  }
  // Expects a window of type W to open, and closes it with Escape.
  template <class W>
  void ExpectWindow() {
    modals_.Push([](QWidget& window) {
      EXPECT_NE(dynamic_cast<W*>(&window), nullptr) << window.windowTitle().toStdString();
      QTest::keyClick(&window, Qt::Key_Escape);
    });
  }
};

TEST_F(MainWindowItemsTest, TheItemsOpenTheirWindowsAndTheMainWindowReadsOn) {
  TForm1& form = Start();
  for (const char* name : {"calender1", "info3", "info4"}) EXPECT_TRUE(form.Action(name)->isEnabled()) << name;
  const Lines opening = PrimaryOf(Said());
  ASSERT_FALSE(opening.empty());
  const std::string title = opening.back();

  ExpectWindow<TCalenderF>();
  Menu("calender1");
  EXPECT_TRUE(SaysLast(title));

  ExpectWindow<THelpF>();
  Menu("info4");
  EXPECT_TRUE(SaysLast(title));

  Menu("info3");
  ASSERT_EQ(shell_.opened.size(), 1u);
  EXPECT_EQ(shell_.opened[0], HelpFile(paths_).string());

  // F1 in the main window and in a window it opened.
  ExpectWindow<THelpF>();
  Key(Qt::Key_F1);
  modals_.Push([](QWidget& calendar) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QTest::keyClick(&calendar, Qt::Key_Escape);
  });
  ExpectWindow<THelpF>();
  Menu("calender1");
  EXPECT_EQ(modals_.Pending(), 0u);
}

}  // namespace
}  // namespace tesma
