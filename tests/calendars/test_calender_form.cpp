// The zodiac calendar window driven by keys over a small Calender.txt: what it chooses at opening,
// what each key says, the copy, and a missing file.

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

#include "app_window_test.h"
#include "calendars/calender_form.h"
#include "common/geometry.h"
#include "common/text_file.h"
#include "speech/menu_bar.h"

namespace tesma {
namespace {

// Gives the tests an almanac written under the fixture's own paths and a way to run the window
// while a script presses keys. WriteAlmanac has to come before Open, because the window has
// already chosen its year and month when the script starts.
class CalenderFormTest : public test::AppWindowTest {
 protected:
  // Two years; today (6 May 2024) has no block, so the first year is chosen. May 2004 has 31 days,
  // June two, and 2005 has nothing after its year line.
  void WriteAlmanac() {
    // The day in April must stay out of the May table, which is expected to have 31 rows and not
    // 32.
    std::vector<std::string> lines = {"[2004]", "干支=甲申", "0430=,大安,3,12,壬子,"};
    for (int d = 1; d <= 31; ++d) {
      std::string dd = (d < 10 ? "0" : "") + std::to_string(d);
      // The old-calendar day counts with d, so a reading shows which row it came from; 八十八夜 on the
      // 2nd marks one row further.
      lines.push_back("05" + dd + "=" + (d == 2 ? "八十八夜" : "") + ",先勝,3," + std::to_string(d) + ",甲子,天赦日");
    }
    lines.insert(lines.end(), {"0601=,赤口,4,14,乙丑,", "0602=入梅,先勝,4,15,丙寅,", "[2005]", "干支=乙酉"});
    WriteTextLines(paths_.ShippedFile(kAlmanacFile), lines);
  }
  // Each script here presses Escape as its last step, and a new one should end the same way.
  void Open(const std::function<void(TCalenderF&)>& script) {
    TCalenderF window(app_, nullptr);
    RunModal<TCalenderF>(window, script);
  }
};

TEST_F(CalenderFormTest, OpensOnTheFirstYearWithoutABlockForTodayAndReadsEveryControl) {
  WriteAlmanac();
  Open([&](TCalenderF& w) {
    EXPECT_TRUE(SaysLast("カレンダー 年の　選択 2004年"));
    EXPECT_EQ(w.YearList()->count(), 2);
    EXPECT_EQ(w.YearText()->text().toStdString(), "甲申");
    // Rows of the month list count from 0, so row 4 is May, the month of the fixture's today.
    EXPECT_EQ(w.MonthList()->currentRow(), 4);
    EXPECT_EQ(w.Grid()->model()->rowCount(), 31);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(SaysLast("えと 甲申"));
    Key(Qt::Key_Tab);
    EXPECT_TRUE(SaysLast("月の　選択 5月"));
    Key(Qt::Key_Tab);
    EXPECT_TRUE(SaysLast("5月の こよみ"));
    // The steps share one window and each starts from the cell the step before it left, so their
    // order matters. Up and Down read the row from the current column onwards: after two steps
    // right, Down to the 3rd starts at 雑節. Left and Right read one cell. A key that cannot move
    // says the edge first and then reads the place where it stayed, as Down does on the last row,
    // where only the last column is left to read.
    struct Step {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      const char* said;
    } steps[] = {
        {Qt::Key_Up, Qt::NoModifier, "ｳｴﾊｼ  1日 土曜 雑節  六曜 先勝 旧暦 3月1日 えと 甲子 せんじつ 天赦日"},
        {Qt::Key_Down, Qt::NoModifier, " 2日 日曜 雑節 八十八夜 六曜 先勝 旧暦 3月2日 えと 甲子 せんじつ 天赦日"},
        {Qt::Key_Right, Qt::NoModifier, "日曜"},
        {Qt::Key_Right, Qt::NoModifier, "雑節 八十八夜"},
        {Qt::Key_Down, Qt::NoModifier, " 雑節  六曜 先勝 旧暦 3月3日 えと 甲子 せんじつ 天赦日"},
        {Qt::Key_End, Qt::NoModifier, "ﾐｷﾞﾊｼ 選日 天赦日"},
        {Qt::Key_Left, Qt::NoModifier, "えと 甲子"},
        {Qt::Key_Home, Qt::NoModifier, "ﾋﾀﾞﾘﾊｼ 日 3"},
        {Qt::Key_Left, Qt::NoModifier, "ﾋﾀﾞﾘﾊｼ 3日"},
        {Qt::Key_Home, Qt::ShiftModifier, "ﾋﾀﾞﾘﾊｼ 3日"},
        {Qt::Key_End, Qt::ControlModifier, "ﾐｷﾞﾊｼ 選日 天赦日"},
        {Qt::Key_Down, Qt::NoModifier, "ｼﾀﾊｼ  せんじつ 天赦日"},
        {Qt::Key_Home, Qt::ControlModifier, "ﾋﾀﾞﾘﾊｼ 1"},
    };
    for (const auto& s : steps) {
      SCOPED_TRACE(s.said);
      Key(s.key, s.modifiers);
      EXPECT_TRUE(SaysLast(s.said));
    }
    EXPECT_EQ(w.Grid()->currentIndex().row(), 0);
    EXPECT_EQ(w.Grid()->currentIndex().column(), 0);
    Key(Qt::Key_Escape);
  });
}

TEST_F(CalenderFormTest, AMonthOf31DaysCopiesAs32LinesAndOtherChoicesRefill) {
  WriteAlmanac();
  Open([&](TCalenderF& w) {
    // The copy is started through its menu action, and the clipboard is read after the spoken
    // message.
    w.Menus().Action("N1")->trigger();
    EXPECT_TRUE(SaysLast("カレンダーコピー"));
    QString copied = QGuiApplication::clipboard()->text();
    // The header and 31 days. The text has no line end after the last row, or the split would give
    // 33 parts.
    EXPECT_EQ(copied.split(QStringLiteral("\r\n")).size(), 32);
    EXPECT_TRUE(copied.startsWith(QStringLiteral("日 曜 雑節 六曜 旧暦 干支 選日\r\n1 土  先勝 3月1日 甲子 天赦日")));

    w.MonthList()->setCurrentRow(5);
    EXPECT_EQ(w.Grid()->model()->rowCount(), 2);
    // A year whose block holds no day: the header and one empty row.
    w.YearList()->setCurrentIndex(1);
    EXPECT_EQ(w.YearText()->text().toStdString(), "乙酉");
    ASSERT_EQ(w.Grid()->model()->rowCount(), 1);
    EXPECT_EQ(w.Rows()[0], CalendarRow{});
    Key(Qt::Key_Escape);
  });
}

TEST_F(CalenderFormTest, F1OpensTheHelpAndTheRowIsReadAgain) {
  WriteAlmanac();
  int helps = 0;
  // Counts the calls in place of showing a help window.
  app_.openHelp = [&](QWidget*) { ++helps; };
  Open([&](TCalenderF& w) {
    w.Grid()->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    Said();
    Key(Qt::Key_F1);
    EXPECT_EQ(helps, 1);
    // The current cell is in the second column after Key_Right, yet the row is read again from its
    // first column, unlike the reading after Up or Down.
    EXPECT_TRUE(SaysLast(" 2日 日曜 雑節 八十八夜 六曜 先勝 旧暦 3月2日 えと 甲子 せんじつ 天赦日"));
    Key(Qt::Key_Escape);
  });
}

TEST_F(CalenderFormTest, ColumnWidthsAreKeptUnderEtoCalender) {
  WriteAlmanac();
  app_.shared.display.zoomLevel = 2;
  // Must equal the zoom level set in the shared display settings: widths are saved and looked up
  // with a zoom value, and the window has to find the ones stored here.
  const int zoom = 2;
  constexpr char kKeys[] = "hi,you,zatu,roku,kyu,eto,sen";
  // The first save only makes the file, as the stored files have it.
  SaveColumnWidths(paths_.GridSizeDat(), "EtoCalender", kKeys, "1,1,1,1,1,1,1", zoom);
  SaveColumnWidths(paths_.GridSizeDat(), "EtoCalender", kKeys, "41,42,43,44,45,46,47", zoom);
  Open([&](TCalenderF& w) {
    QHeaderView* header = w.Grid()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 41);
    EXPECT_EQ(header->sectionSize(6), 47);
    header->resizeSection(2, 90);
    // resizeSection changes the header without a mouse event, so the release that ends a real drag
    // is sent by hand before the stored widths are checked. Only the third value changes, from 43
    // to 90.
    QTest::mouseRelease(header->viewport(), Qt::LeftButton);
    EXPECT_EQ(ColumnWidths(paths_.GridSizeDat(), "EtoCalender", kKeys, zoom), "41,42,90,44,45,46,47");
    Key(Qt::Key_Escape);
  });
}

TEST_F(CalenderFormTest, WithoutCalenderTxtTheBoxIsShownAndTheWindowStaysEmpty) {
  // Registered before Open, because the box comes up while the window is opened and run.
  dialogs_.ExpectMessage("Calender.txtファイルがありません");
  Open([&](TCalenderF& w) {
    EXPECT_EQ(w.YearList()->count(), 0);
    EXPECT_EQ(w.Grid()->model()->rowCount(), 0);
    EXPECT_TRUE(w.YearText()->text().isEmpty());
    w.Grid()->setFocus();
    // Down on a table without rows has no cell to move to or read, and must pass without an error.
    Key(Qt::Key_Down);
    Key(Qt::Key_Escape);
  });
  ASSERT_EQ(dialogs_.ShownPrompts().size(), 1u);
  EXPECT_EQ(dialogs_.ShownPrompts()[0].title, "確認");
}

}  // namespace
}  // namespace tesma
