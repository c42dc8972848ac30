// Marking, copying, cutting, pasting and deleting entries in the main window, by the user's keys.

#include <sqlite3.h>

#include <QClipboard>

#include "alarms/alarm_list.h"
#include "common/text.h"
#include "main_form_fixture.h"

namespace tesma {
namespace {

// Drives the main form by keys and checks the outcome in up to three places: the form's own view,
// the spoken lines and YoteiTable. Entries, settings and session alarms are laid down before
// Start(), which returns the running form. Answers to dialogs and modal windows are queued before
// the key that raises them, because that key call does not return until they are closed. Marks
// belong to the view on screen, while copied entries wait in session.copyBuffer and so survive a
// move to another day.
class MainSelectionTest : public MainFormTest {
 protected:
  // The rows of YoteiTable as (idNo, timeline, time1, koumoku1, Memo, select1, DelChk) texts.
  std::vector<std::string> Stored(const std::string& where = "1=1") {
    // The condition is pasted into the SQL as it stands, so callers pass literal SQL; the default
    // 1=1 keeps the WHERE clause valid when every row is wanted. Ordering by idNo lets tests
    // compare whole lists.
    tesma::Rows rows =
        store_.M1db().Select("SELECT idNo, timeline, time1, koumoku1, Memo, select1, DelChk FROM YoteiTable WHERE " +
                             where + " ORDER BY idNo");
    std::vector<std::string> out;
    for (int r = 0; r < rows.RowCount(); ++r) {
      std::string line;
      // A NULL column prints as NULL and an empty text as nothing, so "2|20050319|1000|二||0|1"
      // shows an empty memo, not a missing one.
      for (int c = 0; c < rows.ColumnCount(); ++c) line += (c ? "|" : "") + VariantText(rows.At(r, c), "NULL");
      out.push_back(line);
    }
    return out;
  }
  bool Enabled(const std::string& name) { return form_->Action(name)->isEnabled(); }
};

TEST_F(MainSelectionTest, SpaceTogglesTheMarkAndKeepsTheAlarmMark) {
  MakeDataSet("仕事", {{20050319, 900, "一"}, {20050319, 1000, "二"}, {20050319, 1100, "三"}});
  // The alarm has the date and time of the third entry, so row 3 alone is expected to carry the A.
  app_.session.alarmList.push_back({20050319, 1100, 0, true, "chime.wav", 3, "仕事", false});
  TForm1& form = Start();
  EXPECT_EQ(form.NumberCellText(3), "3A");
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Space);
  // The mark goes between the number and the alarm letter: 3A becomes 3CA, and unmarking must give
  // 3A back.
  EXPECT_EQ(form.NumberCellText(3), "3CA");
  EXPECT_TRUE(SaysLast("ﾁｪｯｸ"));
  EXPECT_TRUE(Enabled("searthen2"));
  // At the left edge the cursor stays on row 3 and its number cell is read out, so the next Space
  // unmarks the same row.
  Key(Qt::Key_Left);
  EXPECT_TRUE(SaysLast("ﾋﾀﾞﾘﾊｼ 3CA"));
  Key(Qt::Key_Space);
  EXPECT_EQ(form.NumberCellText(3), "3A");
  EXPECT_TRUE(SaysLast("ﾁｪｯｸ ﾅｼ"));
  EXPECT_FALSE(Enabled("searthen2"));
}

TEST_F(MainSelectionTest, SpaceOnAnEmptyPeriodDoesNothing) {
  MakeDataSet("仕事");
  TForm1& form = Start();
  // Drops what start-up said, so that the empty list expected below covers the Space key alone.
  speech_.recorder->Clear();
  Key(Qt::Key_Space);
  EXPECT_TRUE(SaysPrimary({}));
  EXPECT_EQ(form.MarkedCount(), 0);
  EXPECT_FALSE(Enabled("searthen5"));
}

TEST_F(MainSelectionTest, MarksDoNotOutliveARefreshButTheCopyDoes) {
  MakeDataSet("仕事", {{20050319, 900, "一"}, {20050319, 1000, "二"}});
  TForm1& form = Start();
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(SaysLast("すべて選択"));
  EXPECT_EQ(form.MarkedCount(), 2);
  EXPECT_FALSE(Enabled("searthen5"));
  EXPECT_TRUE(Enabled("searthen6"));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(SaysLast("2件のコピー"));
  // Moves on to 20 March, which rebuilds the view and loses the marks. The paste item, searthen3,
  // stays enabled because it depends on the copy, not on the marks.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(form.MarkedCount(), 0);
  for (const char* name : {"searthen1", "searthen2", "searthen4"}) EXPECT_FALSE(Enabled(name)) << name;
  EXPECT_TRUE(Enabled("searthen3"));
}

TEST_F(MainSelectionTest, BesideAScreenReaderTheMarkAndTheCopyAreStillSaid) {
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  app_.shared.screenReaderAlongside = true;
  Start();
  Key(Qt::Key_Space);
  EXPECT_TRUE(SaysLast("ﾁｪｯｸ"));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(SaysLast("1件のコピー"));
}

TEST_F(MainSelectionTest, TwoCopiedEntriesPastedTwiceMakeFourNewOnes) {
  MakeDataSet("仕事", {{20050319, 930, "会議", false, "議題\r\n二行目", 2}, {20050319, 1300, "昼", false, "", 1}});
  TForm1& form = Start();
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  // A paste in the day view lands on the day shown, so leaving 19 March keeps the new rows apart
  // from their sources.
  Key(Qt::Key_PageDown);
  dialogs_.ExpectYesNo(true, "2件のデータを貼り付けますか");
  dialogs_.ExpectYesNo(true, "2件のデータを貼り付けますか");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(SaysLastStarting("2件の　貼り付け "));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form.ViewCount(), 4);
  // Pasting inserts new rows and leaves the copy in place: sources 1 and 2 give 3 and 4, then 5
  // and 6. The date becomes that of the day shown, while time, subject, memo and select1 are
  // carried over.
  EXPECT_EQ(Stored("timeline = 20050320"),
            (std::vector<std::string>{"3|20050320|930|会議|議題\r\n二行目|2|0", "4|20050320|1300|昼||1|0",
                                      "5|20050320|930|会議|議題\r\n二行目|2|0", "6|20050320|1300|昼||1|0"}));
  // The sources stay where they were.
  EXPECT_EQ(Stored("timeline = 20050319").size(), 2u);
}

TEST_F(MainSelectionTest, PastingInTheWeekViewAsksForTheDayAndCancellingKeepsEveryKey) {
  Setting(haset::kViewKind, "2");
  MakeDataSet("仕事", {{20050319, 930, "会議"}});
  TForm1& form = Start();
  Key(Qt::Key_Space);
  Key(Qt::Key_C, Qt::ControlModifier);
  int listed = 0;
  // Runs inside the Ctrl+V call below. The row count is carried out through listed and checked
  // afterwards, so a window that never opened, or had no list, leaves 0 and fails the test.
  modals_.Push([&](QWidget& window) {
    EXPECT_EQ(app_.OpenMode(), "データコピー");
    auto* list = window.findChild<QAbstractItemView*>();
    if (list) listed = list->model()->rowCount();
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(listed, 7);
  EXPECT_EQ(Stored().size(), 1u);
  EXPECT_TRUE(app_.session.mainKeysActive);
  Key(Qt::Key_PageDown);
  // 19 March 2005 is a Saturday, the last day of its week, so one page on is Sunday 20 to Saturday
  // 26 March. The move also shows that the keys work again after the cancelled window.
  EXPECT_EQ(form.Range(), (ViewRange{20050320, 20050326}));

  // Choosing the third day of the week pastes there.
  modals_.Push([&](QWidget& window) {
    auto* list = window.findChild<QAbstractItemView*>();
    ASSERT_NE(list, nullptr);
    // The list begins at 20 March, so two steps down reach 22 March, the date the confirmation
    // must name.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
  });
  dialogs_.ExpectYesNo(true, "1件のデータを2005年 3月22日に貼り付けますか");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Stored("timeline = 20050322").size(), 1u);
}

TEST_F(MainSelectionTest, DeletingAnEntryWithAnAlarmTakesTheAlarmAwayAndFillsTheTrash) {
  MakeDataSet("仕事", {{20050319, 900, "一"}, {20050319, 1000, "二"}});
  // The second alarm line belongs to another day and must survive, which shows that only the
  // deleted entry's alarm is taken out of the file.
  WriteTextLines(paths_.DataFolder("仕事") / kAlarmFile,
                 {"20050319,1000,0,chime.wav,2,1,0,仕事", "20050320,800,0,chime.wav,1,1,0,仕事"});
  app_.session.alarmList.push_back({20050319, 1000, 0, true, "chime.wav", 2, "仕事", false});
  TForm1& form = Start();
  Key(Qt::Key_Down);
  Key(Qt::Key_Space);
  dialogs_.ExpectYesNo(true, "選択された 1件のデータを 削除しますか\n※削除されたデータは　ゴミ箱に入ります");
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(dialogs_.ShownPrompts().back().title, "削除確認");
  EXPECT_EQ(form.ViewCount(), 1);
  // Deleting sets DelChk and keeps the row with its idNo; that is how the entry gets into the
  // trash.
  EXPECT_EQ(Stored("DelChk = 1"), (std::vector<std::string>{"2|20050319|1000|二||0|1"}));
  EXPECT_EQ(ReadTextLines(paths_.DataFolder("仕事") / kAlarmFile),
            (std::vector<std::string>{"20050320,800,0,chime.wav,1,1,0,仕事"}));
  // The alarm in memory keeps its place in the list and is only switched off, unlike its line in
  // the file.
  EXPECT_FALSE(app_.session.alarmList[0].active);
  EXPECT_TRUE(SaysLastStarting("1件の　削除 "));
}

// A refusal the engine raises part way through a multi-row write, as a full disk or a lock would.
void RefuseInTableFile(const std::filesystem::path& tableFile, const std::string& trigger) {
  // Opened without the create flag, so a wrong path fails here instead of making an empty
  // database. Triggers are stored in the file itself and therefore also fire for the program's own
  // connection.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(tableFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close_v2(db);
}

TEST_F(MainSelectionTest, AFailureInTheMiddleOfDeleteCutOrPasteStoresNothingAndSaysSoOnce) {
  MakeDataSet("仕事", {{20050319, 900, "一"}, {20050319, 1000, "二"}, {20050319, 1100, "三"}});
  // The first trigger refuses the update of entry 2, the middle of three. The second counts rows
  // before an insert: with three stored, the first pasted row passes and the next sees four and is
  // refused. ABORT undoes only the failing statement, so rows written by earlier statements must
  // be rolled back for the table to equal its earlier state.
  RefuseInTableFile(paths_.DataFolder("仕事") / "YoteiTable.dat",
                    "CREATE TRIGGER refuse BEFORE UPDATE ON YoteiTable WHEN old.idNo=2 BEGIN "
                    "SELECT RAISE(ABORT, 'disk I/O error'); END;"
                    "CREATE TRIGGER refuse2 BEFORE INSERT ON YoteiTable WHEN (SELECT count(*) FROM YoteiTable) >= 4 "
                    "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
  TForm1& form = Start();
  const std::vector<std::string> before = Stored();
  Key(Qt::Key_A, Qt::ControlModifier);

  // One yes and one message are queued; Remaining() at 0 below proves that the failure was
  // reported.
  dialogs_.ExpectYesNo(true).ExpectMessage();
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(form.ViewCount(), 3);
  EXPECT_EQ(dialogs_.Remaining(), 0u);
  EXPECT_FALSE(SaysLastStarting("3件の　削除"));

  Key(Qt::Key_A, Qt::ControlModifier);
  dialogs_.ExpectYesNo(true).ExpectMessage();
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Stored(), before);
  // Had the failed cut filled the buffer, a later paste would duplicate entries that never left
  // the table.
  EXPECT_TRUE(app_.session.copyBuffer.empty());
  EXPECT_FALSE(SaysLast("3件の データを切り取りました"));

  // Copying writes nothing to the table, so the triggers do not stop it and the paste has two or
  // more rows to fail on.
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  dialogs_.ExpectYesNo(true).ExpectMessage();
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Stored(), before);
  EXPECT_FALSE(SaysLastStarting("3件の　貼り付け"));
}

TEST_F(MainSelectionTest, CutAnsweredNoChangesNothing) {
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  TForm1& form = Start();
  Key(Qt::Key_Space);
  dialogs_.ExpectYesNo(false, "選択された 1件のデータを 切り取りますか");
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(dialogs_.ShownPrompts().back().title, "切り取り確認");
  EXPECT_TRUE(app_.session.copyBuffer.empty());
  EXPECT_EQ(Stored("DelChk = 1").size(), 0u);
  EXPECT_EQ(form.ViewCount(), 1);

  // No second Space is needed: answering no left the mark on, so the same question about one entry
  // comes again.
  dialogs_.ExpectYesNo(true, "選択された 1件のデータを 切り取りますか");
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(SaysLast("1件の データを切り取りました"));
  EXPECT_EQ(app_.session.copyBuffer.size(), 1u);
  EXPECT_EQ(Stored("DelChk = 1").size(), 1u);
  EXPECT_TRUE(Enabled("searthen3"));
}

TEST_F(MainSelectionTest, TheCurrentCellIsCopiedOrOpened) {
  MakeDataSet("仕事", {{20050319, 900, "https://example.jp/"}});
  TForm1& form = Start();
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  // Guards the three steps right: if the column layout changes, the test stops here instead of
  // comparing the wrong cell.
  ASSERT_EQ(form.HeaderText(form.CurrentColumn()), "件名");
  Menu("searthen7");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "https://example.jp/");
  EXPECT_TRUE(SaysLast("セルコピー"));
}

TEST_F(MainSelectionTest, AMemoEditedInTheUsersEditorIsStoredAndShown) {
  MakeDataSet("仕事", {{20050319, 900, "一", false, "元のメモ"}});
  // The user's editor: appends a line to the file it is given and saves.
  const auto editor = program_ / "edit.sh";
  // The loop leaves the last argument in last, which is taken to be the memo's file, and one CRLF
  // line is appended to it.
  test::WriteBytes(editor, "#!/bin/sh\nfor f; do last=\"$f\"; done\nprintf 'added\\r\\n' >> \"$last\"\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  shell_.runForReal = true;
  TForm1& form = Start();
  app_.session.activeEditor = {1, "テスト", "edit.sh", program_.Path().string(), ","};
  Menu("EditOpen1");
  // The script writes only its own line, so the line break after 元のメモ comes from the program
  // handing the memo over.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"1|20050319|900|一|元のメモ\r\nadded\r\n|0|0"}));
  EXPECT_EQ(form.MemoPane()->toPlainText().toStdString(), "元のメモ\nadded\n");
  // Viewing hands the memo over and takes nothing back.
  Key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Stored().size(), 1u);
  // A second added line here would mean that the viewed file had been read back.
  EXPECT_EQ(form.ViewEntries()[0].Memo, "元のメモ\r\nadded\r\n");
}

TEST_F(MainSelectionTest, TheMemoPaneKeysDoTheEntryOperationsWithTheirOwnWords) {
  MakeDataSet("仕事", {{20050319, 900, "一", false, "メモ一"}, {20050319, 1000, "二"}});
  TForm1& form = Start();
  // A plain text box would paste this on Ctrl+V; the last check makes sure it never reached the
  // memo pane.
  QGuiApplication::clipboard()->setText(QStringLiteral("外の文字"));
  // Focus is set again before each key, since the operation before it may have moved it.
  const auto memoKey = [&](Qt::Key key) {
    form.MemoPane()->setFocus();
    QTest::keyClick(form.MemoPane(), key, Qt::ControlModifier);
  };
  memoKey(Qt::Key_A);
  EXPECT_TRUE(SaysLast("すべて選択"));
  EXPECT_EQ(form.MarkedCount(), 2);
  memoKey(Qt::Key_C);
  EXPECT_TRUE(SaysLast("2件のコピー"));
  dialogs_.ExpectYesNo(true, "2件のデータを貼り付けますか");
  memoKey(Qt::Key_V);
  EXPECT_TRUE(SaysLastStarting("2件の　貼り付け "));
  EXPECT_EQ(form.ViewCount(), 4);
  memoKey(Qt::Key_A);
  dialogs_.ExpectYesNo(true, "選択された 4件のデータを 切り取りますか");
  memoKey(Qt::Key_X);
  EXPECT_TRUE(SaysLast("4件の データを切り取りました"));
  EXPECT_EQ(Stored("DelChk = 1").size(), 4u);
  EXPECT_FALSE(form.MemoPane()->toPlainText().contains(QStringLiteral("外の文字")));
}

// A year of 100,000 entries: marks, the copy and the delete reach the rows that were never on screen.
TEST_F(MainSelectionTest, MarkAllCopyAndDeleteReachEveryRowOfAYearOfAHundredThousand) {
  constexpr int kRows = 100000;
  Setting(haset::kViewKind, "4");
  MakeDataSet("仕事");
  OpenDataSet("仕事");
  // Since 7919 and 365 share no factor, the dates spread over the whole of 2005. For i = 1 the
  // offset is 7919 % 365 = 254 days, giving 20050912, and the time is 13 % 24 * 100 = 1300. Each
  // fourth row has a NULL time, so the order of entries without a time is covered too.
  store_.M1db().Execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
      "INSERT INTO YoteiTable (timeline, time1, koumoku1, Memo, DelChk) "
      "SELECT CAST(strftime('%Y%m%d', '2005-01-01', '+' || ((i * 7919) % 365) || ' days') AS INTEGER),"
      " CASE WHEN i % 4 = 0 THEN NULL ELSE (i * 13) % 24 * 100 END, '予定' || i, 'メモ' || i, 0 FROM n",
      {kRows});
  // The order the year is shown in, as the whole period's query gives it.
  const std::vector<ItiranType> year = EntriesOf(store_.M1db().Select(
      "SELECT * FROM YoteiTable WHERE timeline > 20041231 AND timeline < 20060101 AND IFNULL(DelChk, 0) = 0 "
      "ORDER BY " +
      OrderByOf("timeline,time1")));
  // Closes the data set opened by hand, after the expected order has been read, so that Start()
  // opens it afresh.
  store_.M1db().Disconnect();
  store_.SetCurrentDataName({});
  TForm1& form = Start();
  ASSERT_EQ(form.ViewCount(), kRows);

  // The last row, far past anything shown, is read for the memo pane when the cursor gets there.
  Key(Qt::Key_End, Qt::ControlModifier);
  // Rows count from 1 on the form, so the last row equals the number of entries.
  EXPECT_EQ(form.CurrentRow(), kRows);
  EXPECT_EQ(form.MemoPane()->toPlainText().toStdString(), year.back().Memo);
  EXPECT_EQ(form.EntryId(kRows), year.back().idNo);

  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(form.MarkedCount(), kRows);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(SaysLast("100000件のコピー"));
  const std::vector<ItiranType>& copied = app_.session.copyBuffer;
  // The sizes must agree before the loop indexes both lists. Inside it, ASSERT stops at the first
  // difference instead of reporting up to 100,000 of them.
  ASSERT_EQ(copied.size(), year.size());
  for (std::size_t i = 0; i < year.size(); ++i) {
    ASSERT_EQ(copied[i].idNo, year[i].idNo) << i;
    ASSERT_EQ(copied[i].timeline, year[i].timeline) << i;
    ASSERT_EQ(copied[i].time1, year[i].time1) << i;
    ASSERT_EQ(copied[i].koumoku[0], year[i].koumoku[0]) << i;
    ASSERT_EQ(copied[i].Memo, year[i].Memo) << i;
  }

  dialogs_.ExpectYesNo(true, "選択された 100000件のデータを 削除しますか\n※削除されたデータは　ゴミ箱に入ります");
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(SaysLastStarting("100000件の　削除 "));
  EXPECT_EQ(form.ViewCount(), 0);
  EXPECT_EQ(Stored("DelChk = 1").size(), static_cast<std::size_t>(kRows));
}

}  // namespace
}  // namespace tesma
