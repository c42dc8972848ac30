// The iCalendar export in the export window and the iCalendar window, driven by keys, with the main
// window's items that open them.

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <cstdlib>

#include "../main/main_form_fixture.h"
#include "common/text.h"
#include "speech/menu_bar.h"
#include "transfer/ical.h"
#include "transfer/ical_inport_form.h"
#include "transfer/text_out_set_form.h"

namespace tesma {
namespace {

// The windows are built directly on the store in two of the tests and opened through the main
// window's menu in the third.
class IcalFormsTest : public MainFormTest {
 protected:
  // The zone is fixed so that times don't depend on the machine running the test. tzset() makes
  // the C library read the changed TZ.
  void SetUp() override {
    MainFormTest::SetUp();
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
  }
  std::filesystem::path Docs() { return program_ / "docs"; }
  // Opens the data set through the store, without the main window, for tests that build a window
  // themselves. Entry 1 is 会議 on 19 March, entry 2 is 通院 on 18 March with the memo 保険証.
  void UseDataSet() {
    MakeDataSet("仕事", {{20050319, 930, "会議"}, {20050318, 0, "通院", false, "保険証"}});
    store_.SetCurrentDataName("仕事");
    store_.OpenDataSetDatabase();
    store_.LoadDefinitions();
    store_.LoadChoiceLists();
    // The two fields get different texts so that the exported LOCATION shows which one was read:
    // 三階 comes from koumoku4, 本社 from koumoku2.
    store_.M1db().Execute("UPDATE YoteiTable SET koumoku2='本社', koumoku4='三階' WHERE idNo=1");
    Setting(haset::kExportFolder, Docs().string());
    // The export names its file after this date, so a fixed day gives the fixed name 20050319.ics.
    app_.session.today = 20050319;
  }
  // iCalendar breaks a long line with CRLF and a space. Joining the pieces again keeps a search
  // from failing just because a fold falls inside the text.
  std::string Unfolded(const std::filesystem::path& file) { return ReplaceAll(test::ReadBytes(file), "\r\n ", ""); }
};

TEST_F(IcalFormsTest, TheExportWindowTakesEachTextOfTheEventFromTheFieldTheUserChose) {
  UseDataSet();
  TTextOutSetF window(app_, TTextOutSetF::kIcalTag, {1, 2}, false);
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(window.windowTitle().toStdString(), "iCalendar書き出し");
  EXPECT_FALSE(window.ComboBox1()->isEnabled());
  ASSERT_EQ(window.Grid1()->model()->rowCount(), 3);
  // This is the cell that one Down and two Rights reach from the top left, and the choice the
  // first Space starts from.
  EXPECT_EQ(window.Grid1()->model()->index(1, 2).data().toString().toStdString(), "場所");
  // LOCATION: 場所, then the next text fields in definition order.
  QTest::keyClick(window.Grid1(), Qt::Key_Down);
  QTest::keyClick(window.Grid1(), Qt::Key_Right);
  QTest::keyClick(window.Grid1(), Qt::Key_Right);
  QTest::keyClick(window.Grid1(), Qt::Key_Space);
  EXPECT_TRUE(SaysLast("設定名 内容"));
  QTest::keyClick(window.Grid1(), Qt::Key_Space);
  EXPECT_TRUE(SaysLast("設定名 項目4"));
  // DESCRIPTION: none, so the memo alone.
  QTest::keyClick(window.Grid1(), Qt::Key_Down);
  // Down keeps the column, so Space now steps through the choices of the DESCRIPTION row. The
  // count of eight depends on which choices the definitions offer and has to change with them.
  for (int i = 0; i < 8; ++i) QTest::keyClick(window.Grid1(), Qt::Key_Space);
  EXPECT_TRUE(SaysLast("設定名 出力しない"));
  window.Button1()->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(app_.ReturnText(), TTextOutSetF::kSaved);
  // The folder carries the first and last date of the exported entries and a number, the file
  // carries today's date.
  const std::string text = Unfolded(Docs() / "TESMA2TEXT" / "ICAL" / "20050318～20050319_001" / "20050319.ics");
  // The CRLF at both ends makes the search match whole lines, so a LOCATION with further text
  // after 三階 would fail.
  EXPECT_NE(text.find("\r\nSUMMARY:会議\r\nLOCATION:三階\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nDESCRIPTION:保険証\r\n"), std::string::npos) << text;
}

TEST_F(IcalFormsTest, TheMainWindowsItemsExportTheMarkedEntriesAndImportAFile) {
  MakeDataSet("仕事", {{20050319, 930, "会議"}});
  Setting(haset::kExportFolder, Docs().string());
  TForm1& form = Start();
  ASSERT_TRUE(form.Action("IcalInport1")->isEnabled());
  Key(Qt::Key_Space);
  // The handler is queued before Menu(), which comes back only after the modal window has closed.
  // A failed ASSERT inside it leaves the lambda, not the test.
  modals_.Push([&](QWidget& w) {
    auto* window = dynamic_cast<TTextOutSetF*>(&w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "iCalendar書き出し");
    window->Button1()->click();
  });
  Menu("TextOut3");
  // With a single entry the folder name has one date instead of a range. Today isn't fixed in this
  // test, so the file name is built from the session.
  EXPECT_TRUE(std::filesystem::exists(Docs() / "TESMA2TEXT" / "ICAL" / "20050319_001" /
                                      (std::to_string(app_.session.today) + ".ics")));

  // A path that doesn't exist ends in a message before any import window opens, and the main
  // window stays.
  dialogs_.ExpectFile((program_ / "ない.ics").string());
  dialogs_.ExpectMessage("取り込みするファイルがありません");
  Menu("IcalInport1");
  EXPECT_TRUE(form.isVisible());

  const std::string file = test::Fixture("mail_calendar.ics").string();
  dialogs_.ExpectFile(file);
  modals_.Push([&](QWidget& w) {
    auto* window = dynamic_cast<TIcalInportF*>(&w);
    ASSERT_NE(window, nullptr);
    WaitForAnnouncement();
    EXPECT_EQ(window->Edit1()->text().toStdString(), "2004年 1月 1日");
    window->Edit1()->clear();
    // The date is typed as plain digits, and Return has to turn it into the spoken and displayed
    // form.
    QTest::keyClicks(window->Edit1(), QStringLiteral("20250105"));
    QTest::keyClick(window->Edit1(), Qt::Key_Return);
    EXPECT_TRUE(SaysLast("2025年 1月 5日"));
    EXPECT_EQ(window->Edit1()->text().toStdString(), "2025年 1月 5日");
    QTest::keyClick(window->Edit1(), Qt::Key_Tab);
    window->Edit2()->clear();
    QTest::keyClicks(window->Edit2(), QStringLiteral("2025/1/31"));
    // F5 is pressed while the end date is still as typed, without Return or Tab, so the import has
    // to read 2025/1/31 from the field itself.
    QTest::keyClick(window->Edit2(), Qt::Key_F5);
  });
  dialogs_.ExpectYesNo(true, "5件の予定を取り込みますか");
  dialogs_.ExpectMessage("取り込みが完了しました (追加 5件、更新 0件)\nテスマを終了します");
  Menu("IcalInport1");
  // A finished import ends the program. The wait gives the event loop time to close the main
  // window.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
  // A connection of its own reads what is in the data folder, independent of the store the program
  // used.
  Connection db("check", program_ / "check.db");
  db.PointAt(paths_.DataFolder("仕事"));
  // The query begins on 1 January although the period begins on the 5th, so an event wrongly taken
  // from before the period would show up as an extra first row.
  Rows rows =
      db.Select("SELECT timeline,time1,koumoku1 FROM YoteiTable WHERE timeline>=20250101 ORDER BY timeline,time1");
  ASSERT_EQ(rows.RowCount(), 5);
  EXPECT_EQ(rows.Field("koumoku1"), Value("定例会議")) << "the holiday of 1 January lies before the period";
  EXPECT_EQ(rows.Field("time1"), Value(1000));
}

TEST_F(IcalFormsTest, APeriodThatIsNoPeriodIsRefusedAndTheWindowStays) {
  UseDataSet();
  TIcalInportF window(app_, test::Fixture("mail_calendar.ics"));
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(SaysLast("iCalendarファイル 取り込む期間の開始日の　文字入力2004年 1月 1日"));
  // Read as month and day this is 30 February, which no year has.
  window.Edit1()->setText(QStringLiteral("0230"));
  dialogs_.ExpectMessage("日付入力エラー");
  QTest::keyClick(window.Edit1(), Qt::Key_Return);
  // Both dates are valid by themselves, but the start lies after the end, so the fault is found
  // only when the period is checked as a whole.
  window.Edit1()->setText(QStringLiteral("20250201"));
  window.Edit2()->setText(QStringLiteral("20250101"));
  dialogs_.ExpectMessage("取り込む期間の日付が正しくありません");
  window.Button1()->click();
  // A correct period without events is refused too, before any question is asked.
  window.Edit1()->setText(QStringLiteral("20250401"));
  window.Edit2()->setText(QStringLiteral("20250430"));
  dialogs_.ExpectMessage("この期間に取り込む予定がありません");
  window.Button1()->click();
  EXPECT_TRUE(window.isVisible());
  // The two rows are those UseDataSet made, so none of the three attempts wrote anything.
  EXPECT_EQ(store_.M1db().Select("SELECT idNo FROM YoteiTable").RowCount(), 2);
}

}  // namespace
}  // namespace tesma
