// The CSV window driven by keys, and the main window's item that opens it.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "../main/main_form_fixture.h"
#include "common/sjis.h"
#include "transfer/csv_inport_form.h"

namespace tesma {
namespace {

// The records are a header line and two entries. The second entry ends in a comma, so its third
// column is empty.
class CsvInportFormTest : public MainFormTest {
 protected:
  // The order matters: the name says which data set is opened, and the definitions are read from
  // the open database. The fixed today keeps dates taken from the session independent of the day
  // the test runs.
  void UseDataSet(const std::string& name) {
    MakeDataSet(name);
    store_.SetCurrentDataName(name);
    store_.OpenDataSetDatabase();
    store_.LoadDefinitions();
    app_.session.today = 20050319;
  }
  int Entries() { return store_.M1db().Select("SELECT idNo FROM YoteiTable").RowCount(); }
  std::vector<CsvRecord> Records() { return ParseCsv("日付,件名,場所\r\n2005/3/1,会議,本社\r\n2005/3/2,通院,\r\n"); }
};

TEST_F(CsvInportFormTest, SpaceGivesEachColumnAFieldNoOtherColumnHolds) {
  UseDataSet("仕事");
  TCsvInportF window(app_, Records());
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(SaysLast("CSVファイル 1行目の　選択 項目名なし"));
  // A row stands for a CSV column, not for a line of the file; the sample happens to have three of
  // both.
  EXPECT_EQ(window.Grid1()->model()->rowCount(), 3);

  QTest::keyClick(window.ComboBox1(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window.Grid1());
  EXPECT_TRUE(SaysLast("取り込み元 日付 読み込み先 取り込みなし"));
  QTest::keyClick(window.Grid1(), Qt::Key_Right);
  EXPECT_TRUE(SaysLast("読み込み先 取り込みなし"));
  // The fields in definition order without the number and the memo: 日付 first.
  QTest::keyClick(window.Grid1(), Qt::Key_Space);
  EXPECT_TRUE(SaysLast("日付"));
  QTest::keyClick(window.Grid1(), Qt::Key_Down);
  EXPECT_TRUE(SaysLast("読み込み先 取り込みなし"));
  QTest::keyClick(window.Grid1(), Qt::Key_Space);
  EXPECT_TRUE(SaysLast("開始時刻")) << "日付 is held by the first row";
  // Two more presses pass one field between 開始時刻 and 件名, so the third press on this row reaches
  // 件名.
  QTest::keyClick(window.Grid1(), Qt::Key_Space);
  QTest::keyClick(window.Grid1(), Qt::Key_Space);
  EXPECT_TRUE(SaysLast("件名"));
  // Mapping() has one field name for each CSV column in file order, and an empty string where
  // nothing is imported. The grid shows the caption instead.
  EXPECT_EQ(window.Mapping(), (std::vector<std::string>{"timeline", "koumoku1", ""}));
  EXPECT_EQ(window.Grid1()->model()->index(1, 1).data().toString().toStdString(), "件名");
}

TEST_F(CsvInportFormTest, F5ImportsIntoTheCurrentDataSetWithTheHeaderLineLeftOut) {
  UseDataSet("仕事");
  TCsvInportF window(app_, Records());
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  // Index 1 takes the first line as item names, so the three records give two entries.
  window.ComboBox1()->setCurrentIndex(1);
  QTest::keyClick(window.ComboBox1(), Qt::Key_Tab);
  QTest::keyClick(window.Grid1(), Qt::Key_Right);
  QTest::keyClick(window.Grid1(), Qt::Key_Space);  // 日付
  QTest::keyClick(window.Grid1(), Qt::Key_Down);
  for (int i = 0; i < 3; ++i) QTest::keyClick(window.Grid1(), Qt::Key_Space);  // 件名

  // The answer is queued before the key, because the question comes up while the key is handled. A
  // no must leave both the window and the table as they were.
  dialogs_.ExpectYesNo(false, "取り込みを実行しますか");
  QTest::keyClick(window.Grid1(), Qt::Key_F5);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(Entries(), 0);

  dialogs_.ExpectYesNo(true, "取り込みを実行しますか");
  dialogs_.ExpectMessage("取り込みが完了しました\nテスマを終了します");
  QTest::keyClick(window.Grid1(), Qt::Key_F5);
  EXPECT_FALSE(window.isVisible());
  // The window itself only closes; the return text is what tells its caller that the import was
  // done.
  EXPECT_EQ(app_.ReturnText(), TCsvInportF::kImported);
  Rows rows = store_.M1db().Select("SELECT timeline,koumoku1 FROM YoteiTable ORDER BY idNo");
  ASSERT_EQ(rows.RowCount(), 2);
  EXPECT_EQ(rows.Field("timeline"), Value(20050301));
  EXPECT_EQ(rows.Field("koumoku1"), Value("会議"));
}

TEST_F(CsvInportFormTest, NothingMappedIsSaidAndTheWindowStays) {
  UseDataSet("仕事");
  TCsvInportF window(app_, Records());
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  // No yes/no answer is queued: with an empty mapping this message comes in place of the question.
  dialogs_.ExpectMessage("取り込み選択が１件もありません");
  window.Button1()->click();
  EXPECT_TRUE(window.isVisible());
}

TEST_F(CsvInportFormTest, TheMainWindowsItemImportsAFileAndEndsTheProgram) {
  MakeDataSet("仕事");
  const std::filesystem::path file = program_ / "予定.csv";
  // The file has no header line and the combo box keeps its first choice, so its single line
  // becomes an entry.
  test::WriteBytes(file, Cp932Encode("2005/3/1,会議\r\n"));
  TForm1& form = Start();
  ASSERT_TRUE(form.Action("CsvInport1")->isEnabled());

  dialogs_.ExpectFile((program_ / "ない.csv").string());
  dialogs_.ExpectMessage("取り込みするファイルがありません");
  Menu("CsvInport1");
  EXPECT_TRUE(form.isVisible());

  dialogs_.ExpectFile(file.string());
  dialogs_.ExpectYesNo(true, file.string() + "を取り込みしますか");
  // The keys are queued first, since the menu item opens the window modally and control comes back
  // only after it has closed.
  modals_.Push([&](QWidget& w) {
    auto* window = dynamic_cast<TCsvInportF*>(&w);
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window->ComboBox1(), Qt::Key_Tab);
    // Going down first leaves the date column unmapped. With 日付 still free, 件名 takes four presses
    // here, not three.
    QTest::keyClick(window->Grid1(), Qt::Key_Down);
    QTest::keyClick(window->Grid1(), Qt::Key_Right);
    for (int i = 0; i < 4; ++i) QTest::keyClick(window->Grid1(), Qt::Key_Space);  // 件名
    QTest::keyClick(window->Grid1(), Qt::Key_F5);
  });
  dialogs_.ExpectYesNo(true, "取り込みを実行しますか");
  dialogs_.ExpectMessage("取り込みが完了しました\nテスマを終了します");
  Menu("CsvInport1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
  // A connection of its own reads the data folder, so the check sees what reached the files and
  // not the state of the program's connection.
  Connection db("check", program_ / "check.db");
  db.PointAt(paths_.DataFolder("仕事"));
  Rows rows = db.Select("SELECT timeline,koumoku1 FROM YoteiTable");
  ASSERT_EQ(rows.RowCount(), 1);
  EXPECT_EQ(rows.Field("koumoku1"), Value("会議"));
  EXPECT_EQ(rows.Field("timeline"), Value(20050319)) << "the first column was not mapped: today";
}

}  // namespace
}  // namespace tesma
