// The main window driven as a user drives it: real data set files in a temporary program folder, a
// fixed clock, recorded speech, scripted message boxes and scripted modal windows.

#include <QAccessible>
#include <QFocusEvent>
#include <QHeaderView>

#include "common/geometry.h"
#include "entry/main_input_form.h"
#include "main_form_fixture.h"
#include "speech/screen_reader.h"

namespace tesma {
namespace {

// The answers are queued before Start because the start-up sequence asks its questions while Start
// is still waiting for the window to be ready.
TEST_F(MainFormTest, FirstRunAsksForADataSetAndShowsToday) {
  dialogs_.ExpectYesNo(true, "データファイルがありませんので新規に作成しますか");
  dialogs_.ExpectYesNo(true, "新規にデータを作成しますか");
  AnswerPrompt("家計");
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  EXPECT_EQ(dialogs_.ShownPrompts()[0].title, "データ作成の確認");
  EXPECT_TRUE(std::filesystem::exists(paths_.DataFolder("家計") / "YoteiTable.dat"));
  EXPECT_EQ(ReadSetting(VerIniOf(paths_.DataFolder("家計")), ver::kVersion), "1062");
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), "家計");
  EXPECT_EQ(form.Range(), (ViewRange{20050319, 20050319}));
  EXPECT_EQ(form.windowTitle().toStdString(), "2005年 3月19日 土曜 0件    - [家計] テスマ2");
  EXPECT_TRUE(SaysLast("2005年 3月19日 土曜 0件   登録なし　"));
  // One data set leaves nothing to switch to, so the switching menu is off until a second one
  // exists.
  EXPECT_FALSE(form.Action("file7")->isEnabled());
}

TEST_F(MainFormTest, DecliningTheFirstDataSetEndsTheProgram) {
  dialogs_.ExpectYesNo(false, "データファイルがありませんので新規に作成しますか");
  TForm1& form = Start();
  EXPECT_FALSE(form.isVisible());
  // Declining must leave no trace on disk, not even the empty folder that would hold the data
  // sets.
  EXPECT_FALSE(std::filesystem::exists(paths_.DataRoot()));
}

TEST_F(MainFormTest, AMissingDefinitionFileIsHeardAndEndsTheProgram) {
  // The fixture's constructor has already put the definitions in place, so the file is taken away
  // here, before Start looks for it.
  std::filesystem::remove(paths_.File("kihon.dat"));
  dialogs_.ExpectMessage("定義ファイルがありません");
  TForm1& form = Start();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormTest, AHandEditedEditorListThatDoesNotReadIsShownAndStartUpGoesOn) {
  MakeDataSet("仕事");
  WriteSetting(paths_.File("EditerSet.ini"), "エディタ設定", "EditerNo", "abc");
  dialogs_.ExpectMessage();
  TForm1& form = Start();
  EXPECT_TRUE(form.Ready());
  // The message was expected without a text, so its wording is looked at only here, and only for
  // the bad value the user has to find in his file.
  EXPECT_NE(dialogs_.ShownPrompts().at(0).text.find("abc"), std::string::npos) << dialogs_.ShownPrompts().at(0).text;
}

TEST_F(MainFormTest, F1OpensHelpAndTheRowIsReadAgainAfterIt) {
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  int opened = 0;
  // Stands in for the help viewer and runs inside the F1 key press, so it sees the state while
  // help is open: the main window's keys are off, and they must be on again once it returns.
  app_.openHelp = [&](QWidget*) {
    ++opened;
    EXPECT_FALSE(app_.session.mainKeysActive);
  };
  Start();
  // Start has already read this same row aloud. Without the clearing, that older line could
  // satisfy the check after F1.
  speech_.recorder->Clear();
  Key(Qt::Key_F1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(SaysLast("2005年 3月19日 土曜 1件    1 開始時刻 9時 0分 件名 一 分類1 登録なし"));
  EXPECT_TRUE(app_.session.mainKeysActive);
}

TEST_F(MainFormTest, ADeletedDataSetGivesWayToTheFirstOneThere) {
  MakeDataSet("仕事", {{20050319, 930, "会議"}});
  // The stored name has no folder. Start-up must take a data set that exists and write its name
  // back, so the settings and the open data set agree again.
  Setting(haset::kCurrentDataName, "消えた");
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), "仕事");
  EXPECT_EQ(form.ViewCount(), 1);
}

TEST_F(MainFormTest, AStartupPasswordIsAskedAndEscapeEndsTheProgram) {
  MakeDataSet("仕事", {{20050319, 930, "会議"}}, "Secret");
  modals_.Push([&](QWidget& window) {
    EXPECT_EQ(app_.OpenMode(), "password");
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  TForm1& form = Start();
  EXPECT_FALSE(form.isVisible());
  // Nothing of the data set was shown or said.
  for (const auto& line : speech_.recorder->Lines()) EXPECT_EQ(line.find("会議"), std::string::npos) << line;
}

TEST_F(MainFormTest, TheRightPasswordOpensTheDataSet) {
  MakeDataSet("仕事", {{20050319, 930, "会議"}}, "Secret");
  // The typed password has a space on each side and must still open a data set made with
  // \"Secret\" alone.
  AnswerPrompt(" Secret ");
  TForm1& form = Start();
  EXPECT_TRUE(form.Ready());
  EXPECT_EQ(form.ViewCount(), 1);
}

TEST_F(MainFormTest, TheViewShowsItsPeriodWithoutDeletedEntries) {
  MakeDataSet(
      "仕事",
      {{20050319, 1330, "午後"}, {20050319, 930, "朝"}, {20050319, 1000, "消した", true}, {20050320, 900, "翌日"}});
  TForm1& form = Start();
  // Of the four entries the deleted one at 10:00 and the one of 20 March drop out. The two left
  // were put in with the later time first, so their order below comes from the sorting. The count
  // is asserted because both are indexed next.
  ASSERT_EQ(form.ViewCount(), 2);
  // Ordered by timeline, then time1.
  EXPECT_EQ(form.RawCellText(0, 1), "1");
  EXPECT_EQ(form.ViewEntries()[0].koumoku[0], "朝");
  EXPECT_EQ(form.ViewEntries()[1].koumoku[0], "午後");
  // The day view has no date column; the number column and the shown fields follow.
  EXPECT_EQ(form.ColumnKeys(), "no,time1,time2,koumoku1,koumoku2,koumoku3,select1");
  EXPECT_EQ(form.HeaderText(0), "No");
  EXPECT_EQ(form.HeaderText(1), "開始時刻");
  // Rows count from 1 here, so row 1 is the entry that ViewEntries holds at index 0; columns count
  // from 0, with the number column first.
  EXPECT_EQ(form.CellStr(1, 1), "開始時刻 9時30分");
  EXPECT_TRUE(SaysLast("2005年 3月19日 土曜 2件    1 開始時刻 9時30分 件名 朝 分類1 登録なし"));
}

TEST_F(MainFormTest, AScreenReaderHearsEachCellAsTheProgramReadsIt) {
  MakeDataSet("仕事", {{20050319, 930, "朝"}});
  TForm1& form = Start();
  auto* grid = form.findChild<QTableView*>();
  ASSERT_NE(grid, nullptr);
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
  ASSERT_TRUE(table && table->tableInterface());
  // Counts from 0 in the day view's column order no, time1, time2, koumoku1, koumoku2, koumoku3,
  // select1: 1 is the start time, 3 the subject and 6 the first selection.
  struct Case {
    int column;
    const char* shown;
    const char* name;
  };
  for (const Case& c :
       {Case{1, "930", "開始時刻 9時30分"}, Case{3, "朝", "件名 朝"}, Case{6, nullptr, "分類1 登録なし"}}) {
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, c.column);
    ASSERT_NE(cell, nullptr) << c.column;
    // A null text means that only the accessible name is checked. The model keeps the short form
    // on screen, such as 930, while the name carries the spoken form with its header, 開始時刻 9時30分.
    if (c.shown) {
      EXPECT_EQ(grid->model()->index(0, c.column).data().toString().toStdString(), c.shown);
    }
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), c.name);
  }
}

// One start of the program: the settings as the files store them, the day the clock shows, and the
// period and title that must come out. In viewKind 2 is the week, 3 the month and 4 the year; in
// weekStart 2 is Monday and 3 Tuesday.
struct ViewCase {
  const char* what;
  const char* viewKind;
  const char* weekStart;
  const char* yearStart;
  int year, month, day;
  ViewRange range;
  const char* title;
};

class MainFormViewTest : public MainFormTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(MainFormViewTest, TheFirstViewCoversThePeriodOfToday) {
  const ViewCase& c = GetParam();
  // Replaces the fixture's 19 March 2005. It must come before Start, since the first period is
  // worked out from the clock during start-up.
  clock_.Set(FromLocal(c.year, c.month, c.day, 9, 0));
  Setting(haset::kViewKind, c.viewKind);
  Setting(haset::kWeekStartDay, c.weekStart);
  // The third entry lies just past the period by plain arithmetic on the yyyymmdd number. 20050320
  // gives 20050321, but 20060331 gives 20060332, which is no calendar day; it only has to compare
  // greater than the last day.
  MakeDataSet("仕事", {{c.range.first, 900, "初日"}, {c.range.last, 900, "末日"}, {c.range.last + 1, 900, "外"}});
  // Ver.ini lies in the data set's own folder, so the data set has to be made first.
  WriteSetting(paths_.DataFolder("仕事") / "Ver.ini", ver::kYearStartMonth, c.yearStart);
  TForm1& form = Start();
  EXPECT_EQ(form.Range(), c.range);
  EXPECT_EQ(form.CaptionHyojiStr(), c.title);
  // The entries on the first and the last day are in; the day after is not.
  EXPECT_EQ(form.ViewCount(), 2);
}

// 20 March 2005 is a Sunday, so a week from Monday reaches back to the 14th. The week number fits
// (day - 1) / 7 + 1 on the first day shown: 14 gives 2 and 29 gives 5. The year case keeps the
// calendar year of the clock: on 10 February 2005 with base month 4 it starts on 1 April 2005, so
// today itself lies outside. The tests are named by index because GoogleTest allows no spaces in a
// name.
INSTANTIATE_TEST_SUITE_P(
    Periods, MainFormViewTest,
    ::testing::Values(
        ViewCase{"Monday start anchored on a Sunday",
                 "2",
                 "2",
                 "1",
                 2005,
                 3,
                 20,
                 {20050314, 20050320},
                 "2週目 2005年 3月14日 月曜 ～ 2005年 3月20日 日曜 2件 "},
        ViewCase{"a week that begins on the 29th is week 5",
                 "2",
                 "3",
                 "1",
                 2005,
                 3,
                 31,
                 {20050329, 20050404},
                 "5週目 2005年 3月29日 火曜 ～ 2005年 4月 4日 月曜 2件 "},
        ViewCase{"year base month 4 before April",
                 "4",
                 "1",
                 "4",
                 2005,
                 2,
                 10,
                 {20050401, 20060331},
                 "2005年 4月 1日 金曜 ～ 2006年 3月31日 金曜 2件 "},
        ViewCase{"February of a leap year", "3", "1", "1", 2008, 2, 10, {20080201, 20080229}, "2008年 2月度 2件 "}),
    [](const ::testing::TestParamInfo<ViewCase>& period) { return "Case" + std::to_string(period.index); });

TEST_F(MainFormTest, UpAndDownReadRowsAndTheEdgesSayWhereTheyAre) {
  MakeDataSet("仕事", {{20050319, 900, "一"}, {20050319, 1000, "二"}});
  Start();
  speech_.recorder->Clear();
  // The first row is current after Start, so Up cannot move. The row is read again with the edge
  // word in front, where a real step has only two spaces before the number.
  Key(Qt::Key_Up);
  EXPECT_TRUE(SaysLast("ｳｴﾊｼ   1 開始時刻 9時 0分 件名 一 分類1 登録なし"));
  Key(Qt::Key_Down);
  EXPECT_TRUE(SaysLast("  2 開始時刻 10時 0分 件名 二 分類1 登録なし"));
  Key(Qt::Key_Down);
  EXPECT_TRUE(SaysLast("ｼﾀﾊｼ   2 開始時刻 10時 0分 件名 二 分類1 登録なし"));
  EXPECT_EQ(form_->CurrentRow(), 2);
}

TEST_F(MainFormTest, HoldingDownSpeaksOnlyTheLastRowReached) {
  std::vector<EntryRow> rows;
  for (int i = 0; i < 8; ++i) rows.push_back({20050319, 900 + i, "行"});
  MakeDataSet("仕事", rows);
  Start();
  speech_.recorder->Clear();
  // The five presses go straight to the grid with no wait between them, so each row's speech is
  // overtaken by the next before it is said.
  for (int i = 0; i < 5; ++i) QTest::keyClick(form_->Grid(), Qt::Key_Down);
  std::vector<std::string> texts = PrimaryOf(Said());
  ASSERT_EQ(texts.size(), 1u);
  // Five steps down from row 1 end on row 6. Four characters are compared: two spaces, the number
  // and a space.
  EXPECT_EQ(texts[0].substr(0, 4), "  6 ");
}

TEST_F(MainFormTest, LeftAndRightReadOneCellWithTheEdgeWords) {
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  Start();
  Key(Qt::Key_Left);
  EXPECT_TRUE(SaysLast("ﾋﾀﾞﾘﾊｼ 1"));
  Key(Qt::Key_Right);
  EXPECT_TRUE(SaysLast("開始時刻 9時 0分"));
  // End lands on the last column and names the edge at once, although the cursor did move. The
  // Right after it cannot move and must read exactly the same.
  Key(Qt::Key_End);
  EXPECT_TRUE(SaysLast("ﾐｷﾞﾊｼ 分類1 登録なし"));
  Key(Qt::Key_Right);
  EXPECT_TRUE(SaysLast("ﾐｷﾞﾊｼ 分類1 登録なし"));
  Key(Qt::Key_Home);
  EXPECT_TRUE(SaysLast("ﾋﾀﾞﾘﾊｼ 1"));
}

TEST_F(MainFormTest, AnEmptyPeriodReadsNoEntriesAndDisablesWhatNeedsOne) {
  MakeDataSet("仕事");
  TForm1& form = Start();
  // The grid keeps one row to stand on even with no entries, so the arrow keys still have
  // something to read and Down meets the bottom edge at once.
  EXPECT_EQ(form.Grid()->model()->rowCount(), 1);
  EXPECT_TRUE(form.MemoPane()->toPlainText().isEmpty());
  Key(Qt::Key_Right);
  EXPECT_TRUE(SaysLast("登録なし　"));
  Key(Qt::Key_Down);
  EXPECT_TRUE(SaysLast("ｼﾀﾊｼ  登録なし　"));
}

// The memo pane shows the current row's memo in plain lines, and nothing on a row without one, also
// when text was typed into it before the step.
TEST_F(MainFormTest, TheMemoPaneFollowsTheCurrentRow) {
  MakeDataSet("仕事", {{20050319, 900, "一", false, "一行目\r\n二行目"},
                       {20050319, 1000, "二"},
                       {20050319, 1100, "三"},
                       {20050319, 1200, "四", false, "四のメモ"}});
  TForm1& form = Start();
  struct Step {
    int key;
    const char* typed;
    const char* shown;
  };
  // The first step presses no key and checks the row shown after Start. The hard step is from row
  // 2 to row 3: neither has a memo, so the new text equals the old one, yet the typed words must
  // go. Typing on row 4 and going up checks the same when a memo was there. The memo's CR LF comes
  // back from the pane as a plain line feed.
  const Step steps[] = {
      {0, "", "一行目\n二行目"},          {Qt::Key_Down, "", ""},       {Qt::Key_Down, "書きかけ", ""},
      {Qt::Key_Down, "", "四のメモ"},     {Qt::Key_Up, "書きかけ", ""}, {Qt::Key_Up, "", ""},
      {Qt::Key_Up, "", "一行目\n二行目"},
  };
  int row = 1;
  for (const Step& step : steps) {
    form.MemoPane()->insertPlainText(QString::fromUtf8(step.typed));
    if (step.key != 0) QTest::keyClick(form.Grid(), step.key);
    // Keeps the expected row beside the form's own, so a key that failed to move is reported as
    // such and not as a wrong memo.
    row += step.key == Qt::Key_Down ? 1 : step.key == Qt::Key_Up ? -1 : 0;
    ASSERT_EQ(form.CurrentRow(), row);
    EXPECT_EQ(form.MemoPane()->toPlainText().toStdString(), step.shown)
        << "row " << row << " after typing " << step.typed;
  }
}

TEST_F(MainFormTest, AnUnreadableEntryTableIsToldOnceAndNeverReadAsAnEmptyDataSet) {
  MakeDataSet("仕事", {{20050319, 930, "会議"}});
  const std::filesystem::path file = paths_.DataFolder("仕事") / "YoteiTable.dat";
  std::string junk(20000, '\0');
  unsigned x = 11;
  // A fixed start value gives the same bytes on every run, and unsigned overflow wraps by
  // definition. The top byte is used because the low bits of such a generator repeat after a short
  // cycle.
  for (char& c : junk) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  // Written over the sound table that MakeDataSet left, and before Start, so the program meets the
  // damage when it first opens the file.
  test::WriteBytes(file, junk);
  dialogs_.ExpectMessage(
      "データ 仕事 の YoteiTable.dat が壊れていて読めません。\r\n「環境設定」の「バックアップ・復元・データ整理」にある"
      "「メンテナンス」で読める行を残して作り直すか、「復元」でバックアップから戻してください。詳しくは errorLog.txt "
      "に記録しました。");
  TForm1& form = Start();
  ASSERT_TRUE(form.Ready());
  // The count is 0 as for an empty day, but the words after it must differ: a user who hears 登録なし
  // would believe that the entries are gone.
  EXPECT_TRUE(SaysLast("2005年 3月19日 土曜 0件   データが壊れていて読めません　"));
  Key(Qt::Key_Right);
  EXPECT_TRUE(SaysLast("データが壊れていて読めません　"));
  // Looks through everything said since start-up, not just the last line, so the wrong words may
  // not slip out in passing either.
  for (const auto& line : speech_.recorder->Lines()) EXPECT_EQ(line.find("登録なし"), std::string::npos) << line;

  // メンテナンス keeps the file aside and goes on with an empty table, which is then empty indeed.
  dialogs_.ExpectMessage(
      "データを修復しました。\r\n予定: "
      "0件を保存しました。読めない所があり、そこにあった行は保存できませんでした。元のファ"
      "イルは YoteiTable.dat.破損 として残してあります。\r\n選択項目: "
      "0件を保存しました。\r\nバックアップがあれば「復元」"
      "で戻すこともできます。");
  Menu("Menteg");
  EXPECT_TRUE(SaysLast("2005年 3月19日 土曜 0件   登録なし　"));
  // The file set aside must hold the damaged bytes unchanged. Comparing inside EXPECT_TRUE keeps a
  // failure from printing all 20000 of them.
  EXPECT_TRUE(test::ReadBytes(paths_.DataFolder("仕事") / "YoteiTable.dat.破損") == junk);
}

TEST_F(MainFormTest, PageDownIntoANewYearSpeaksTheWholeTitle) {
  clock_.Set(FromLocal(2005, 12, 30, 9, 0));
  MakeDataSet("仕事", {{20060101, 900, "初詣"}});
  Start();
  // From 30 to 31 December the year stays the same and is left out of the speech. The next step
  // enters 2006, and then the title is spoken with its year.
  Key(Qt::Key_PageDown);
  EXPECT_TRUE(SaysLast("12月31日 土曜 0件   登録なし　"));
  Key(Qt::Key_PageDown);
  EXPECT_TRUE(SaysLast("2006年 1月 1日 日曜 1件    1 開始時刻 9時 0分 件名 初詣 分類1 登録なし"));
  Key(Qt::Key_PageUp, Qt::ShiftModifier);
  EXPECT_EQ(form_->Range().first, 20051231);
}

TEST_F(MainFormTest, CtrlPageUpInTheYearViewStepsOneYear) {
  Setting(haset::kViewKind, "4");
  MakeDataSet("仕事");
  TForm1& form = Start();
  EXPECT_EQ(form.Range(), (ViewRange{20050101, 20051231}));
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(form.Range(), (ViewRange{20040101, 20041231}));
}

// With April as base month the first view runs from April 2005 to March 2006, and both entries lie
// before it. This lets one start cover a search that finds nothing and one that has to change the
// period.
TEST_F(MainFormTest, RegisteredDatesAreFoundAcrossPeriods) {
  MakeDataSet("仕事", {{20050210, 900, "前"}, {20050301, 900, "三月"}});
  Setting(haset::kViewKind, "4");
  WriteSetting(paths_.DataFolder("仕事") / "Ver.ini", ver::kYearStartMonth, "4");
  TForm1& form = Start();
  EXPECT_EQ(form.Range(), (ViewRange{20050401, 20060331}));
  // Nothing is registered later, so the search only says so and the period must stay where it is.
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_TRUE(SaysLast("これより先はありません"));
  EXPECT_EQ(form.Range(), (ViewRange{20050401, 20060331}));
  // The nearest earlier entry is that of 1 March 2005, which belongs to the year from 1 April
  // 2004. The view moves to that whole period, and so the entry of 10 February is in it too, which
  // makes two.
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(form.Range(), (ViewRange{20040401, 20050331}));
  EXPECT_EQ(form.ViewCount(), 2);
  EXPECT_EQ(form.windowTitle().toStdString(), form.CaptionHyojiStr() + " - テスマ2");
}

TEST_F(MainFormTest, JumpsGoToATypedDateADayCountAndBackToToday) {
  MakeDataSet("仕事", {{20051231, 900, "大晦日"}});
  TForm1& form = Start();
  // Four digits are month and day, and the year is taken as 2005 here. The answer is queued first
  // because the prompt opens and closes within the key press that follows.
  AnswerPrompt("1231", "年月日指定ジャンプ");
  Key(Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(form.Range().first, 20051231);
  EXPECT_TRUE(SaysLast("2005年12月31日 土曜 1件    1 開始時刻 9時 0分 件名 大晦日 分類1 登録なし"));
  AnswerPrompt("-1", "日にち指定ジャンプ");
  // The count starts from the day shown, not from today: -1 on 31 December gives 30 December.
  Menu("hizukehen1");
  EXPECT_EQ(form.Range().first, 20051230);
  // Escape at the prompt changes nothing.
  modals_.Push([&](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); });
  Key(Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(form.Range().first, 20051230);
  // Goes back to the clock's day, 19 March, however far the jumps have led.
  Key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form.Range().first, 20050319);
}

TEST_F(MainFormTest, ViewChangesAreAnnouncedAndStored) {
  Setting(haset::kViewKind, "4");
  MakeDataSet("仕事");
  TForm1& form = Start();
  Key(Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(form.ViewKind(), kDayView);
  EXPECT_TRUE(SaysLastStarting("ニッカン表示 "));
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kViewKind), "1");
  EXPECT_TRUE(form.Action("hyoji1")->isChecked());
  // The view already shown: nothing happens and nothing is said.
  speech_.recorder->Clear();
  Menu("hyoji1");
  EXPECT_TRUE(SaysPrimary({}));
  // A view change anchors on the first day shown (1 January, coming from the year view).
  Menu("hyoji2");
  // 1 January 2005 is a Saturday, and with weeks starting on Sunday its week began on 26 December
  // 2004.
  EXPECT_EQ(form.Range(), (ViewRange{20041226, 20050101}));
  // The item's text depends on the view: with weeks on show, Ctrl+PageUp goes back four of them.
  EXPECT_EQ(form.Action("J3")->text().toStdString(), "４週間前へ(&U)　　　Ctrl+PageUp");
}

TEST_F(MainFormTest, ChoosingTheItemAlreadyCheckedLeavesItChecked) {
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  TForm1& form = Start();
  // Each of these is the checked choice of its group when the program starts with default
  // settings. Triggering a checkable QAction normally flips it, so choosing one again would lose
  // the mark if nothing held it.
  for (const char* name : {"hyoji1", "week1", "color2", "kakudai1", "SyukeiTuki1", "SyosaiYomi1", "sorttimeline"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(form.Action(name)->isChecked());
    Menu(name);
    EXPECT_TRUE(form.Action(name)->isChecked());
  }
  Menu("week2");
  EXPECT_TRUE(form.Action("week2")->isChecked());
  EXPECT_FALSE(form.Action("week1")->isChecked());
}

TEST_F(MainFormTest, TheGridGettingTheFocusBackFromABoxDoesNotTalkOverTheResult) {
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  TForm1& form = Start();
  speech_.recorder->Clear();
  // The events are sent by hand to choose their reason. The window becoming active again, as after
  // a message box, must stay silent, while arriving with Tab reads the row once.
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(form.Grid(), &back);
  EXPECT_TRUE(SaysPrimary({}));
  QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(form.Grid(), &tab);
  EXPECT_EQ(PrimaryOf(Said()).size(), 1u);
}

TEST_F(MainFormTest, ASwitchToADataSetWhoseSettingsDoNotReadLeavesTheCurrentOneOpen) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  MakeDataSet("趣味", {{20050319, 700, "釣り"}});
  // The year's start month is no number, so reading the settings of 趣味 fails in the middle of the
  // switch. By then the program must not have let go of 仕事.
  WriteSetting(paths_.DataFolder("趣味") / "Ver.ini", ver::kYearStartMonth, "abc");
  Setting(haset::kCurrentDataName, "仕事");
  TForm1& form = Start();
  dialogs_.ExpectMessage();
  std::string item;
  // Menu takes an action's object name, while the test knows only the data set's name, which is
  // the item's text.
  for (QAction* a : form.Menu("file7")->actions()) {
    if (a->text().toStdString() == "趣味") item = a->objectName().toStdString();
  }
  Menu(item);
  EXPECT_EQ(store_.CurrentDataName(), "仕事");
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), "仕事");
  // What is shown is what the store has open: deleting acts on the data set on screen.
  ASSERT_EQ(form.ViewCount(), 1);
  EXPECT_EQ(form.ViewEntries()[0].koumoku[0], "会議");
  Key(Qt::Key_Space);
  dialogs_.ExpectYesNo(true);
  Key(Qt::Key_D, Qt::ControlModifier);
  // Deleting sets a flag on the row and leaves it in the table. Counting through the store shows
  // that the mark went into the data set still on screen; the store's name, the stored setting and
  // the open folder must all agree on it.
  EXPECT_EQ(store_.CountRows("SELECT * FROM YoteiTable WHERE DelChk=1"), 1);
  EXPECT_EQ(store_.M1db().Folder(), paths_.DataFolder("仕事"));
  EXPECT_TRUE(app_.session.mainKeysActive);
}

TEST_F(MainFormTest, ZoomWrapsAndIsSpoken) {
  Setting(haset::kZoomLevel, "8");
  MakeDataSet("仕事");
  TForm1& form = Start();
  // Level 8 is the last, so one step up gives 1. Alt+PageUp then goes the other way, from 1 back
  // to 8.
  Key(Qt::Key_F6);
  EXPECT_EQ(form.ZoomLevel(), 1);
  EXPECT_TRUE(SaysLastStarting("通常画面 "));
  Key(Qt::Key_PageUp, Qt::AltModifier);
  EXPECT_EQ(form.ZoomLevel(), 8);
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kZoomLevel), "8");
}

TEST_F(MainFormTest, SimpleReadingDecidesWhetherTheWeekdayIsRead) {
  // The day view has no date column, so the week view is used to have a date to read.
  Setting(haset::kViewKind, "2");
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  TForm1& form = Start();
  ASSERT_EQ(form.HeaderText(1), "日付");
  EXPECT_EQ(form.CellStr(1, 1), "日付 3月19日");
  Menu("SyosaiYomi2");
  EXPECT_EQ(form.CellStr(1, 1), "日付 3月19日　土曜");
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kSimpleReading), "しない");
}

// The choice is stored, checked and taken at once: beside a screen reader the memo pane's own focus
// echo gives way to the screen reader's reading of it; without one (and with no desktop bus here,
// following the desktop means without) it is ours again.
TEST_F(MainFormTest, WhetherAScreenReaderRunsAlongsideIsChosenInTheMenuAndTakenAtOnce) {
  // Written before the watch is made, since the watch takes its first state from this setting, and
  // before Start, which checks the menu item that belongs to it.
  Setting(haset::kScreenReader, "しない");
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  ScreenReaderWatch watch(app_.shared, ReadSpeechSettings(paths_.HasetIni()).screenReader);
  app_.followScreenReader = [&watch](SpeechSettings::ScreenReader s) { watch.Follow(s); };
  TForm1& form = Start();
  EXPECT_TRUE(form.Action("ScreenReader3")->isChecked());
  // From the stored しない the echo goes off, on, off and on again, so both ways of having it on are
  // reached from the state where it is off. Following the desktop is stored as an empty value.
  const struct {
    Qt::Key key;
    const char* item;
    const char* stored;
    bool echo;
  } cases[] = {
      {Qt::Key_S, "ScreenReader2", "する", false},
      {Qt::Key_D, "ScreenReader1", "", true},
      {Qt::Key_S, "ScreenReader2", "する", false},
      {Qt::Key_N, "ScreenReader3", "しない", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Opens the menu by keys as a user does: Alt and M for the menu, R for the submenu, then the
    // letter of the choice. Each menu must be visible before the next letter is sent, or the
    // letter would go elsewhere.
    Key(Qt::Key_Alt);
    Key(Qt::Key_M);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Menu("N1")->isVisible(); }, 2000));
    Key(Qt::Key_R);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Menu("ScreenReader0")->isVisible(); }, 2000));
    ASSERT_TRUE(SaysLastStarting("スクリーンリーダー併用(R) デスクトップに従う(D)"));
    Key(c.key);
    EXPECT_TRUE(SaysLast("2005年 3月19日 土曜 1件    1 開始時刻 9時 0分 件名 会議 分類1 登録なし"));
    EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kScreenReader), c.stored);
    for (const char* item : {"ScreenReader1", "ScreenReader2", "ScreenReader3"}) {
      EXPECT_EQ(form.Action(item)->isChecked(), std::string(item) == c.item) << item;
    }
    // The offscreen platform gives the window no activation back when the menu closes; a desktop does.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Grid()->setFocus();
    ASSERT_TRUE(form.Grid()->hasFocus());
    // Drops what was said up to here, so the comparison after Tab holds only what moving the focus
    // to the memo pane says.
    Said();
    Key(Qt::Key_Tab);
    ASSERT_TRUE(form.MemoPane()->hasFocus());
    EXPECT_EQ(PrimaryOf(Said()), c.echo ? Lines{"メモ "} : Lines{});
    form.Grid()->setFocus();
  }
}

TEST_F(MainFormTest, PreferencesThatAreNoNumbersFallBackToTheirDefaultsWithAMessageAndStartUpGoesOn) {
  MakeDataSet("仕事");
  for (const SettingKey& k : {haset::kColorScheme, haset::kViewKind, haset::kZoomLevel})
    WriteSetting(paths_.HasetIni(), k, "abc");
  // One message for each of the three settings. They come in the order of reading, with the colour
  // scheme first, as the text check below relies on.
  dialogs_.ExpectMessage().ExpectMessage().ExpectMessage();
  TForm1& form = Start();
  EXPECT_TRUE(form.Ready());
  ASSERT_EQ(dialogs_.ShownPrompts().size(), 3u);
  EXPECT_NE(dialogs_.ShownPrompts()[0].text.find("色設定 の値 'abc' は整数ではありませんので既定値 2 を使います"),
            std::string::npos)
      << dialogs_.ShownPrompts()[0].text;
  EXPECT_EQ(app_.shared.display.colorScheme, 2);
}

TEST_F(MainFormTest, ABadStoredSortKeyIsReportedAndTheDefaultRestored) {
  MakeDataSet("仕事");
  WriteSetting(paths_.DataFolder("仕事") / "Ver.ini", ver::kSortKeys, "nosuchfield");
  dialogs_.ExpectMessage("ソート条件に誤りがありますので標準に戻します");
  TForm1& form = Start();
  // The default must be both in use and in the file; if it were only in use, the same message
  // would come at the next start.
  EXPECT_EQ(form.SortKeys(), "timeline,time1");
  EXPECT_EQ(ReadSetting(VerIniOf(paths_.DataFolder("仕事")), ver::kSortKeys), "timeline,time1");
}

TEST_F(MainFormTest, ShiftF1StepsThroughTheMainSortFieldsAndWraps) {
  MakeDataSet("仕事", {{20050319, 900, "b"}, {20050319, 1000, "a"}});
  TForm1& form = Start();
  const int count = static_cast<int>(form.SortableFields().size());
  ASSERT_GT(count, 2);
  Key(Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(form.SortKeys(), "idno");
  EXPECT_TRUE(SaysLastStarting("番号順 "));
  // The first press chose the first field, so count - 1 more reach the last one: with five fields,
  // one press and then four. The press after that must wrap round to idno.
  for (int i = 1; i < count; ++i) Key(Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(form.SortKeys(), form.SortableFields().back());
  Key(Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(form.SortKeys(), "idno");
  // A main sort drops the sub sort, and the sub menu never offers the main field.
  Menu("subsort1");
  EXPECT_EQ(form.SortKeys(), "idno,timeline");
  // 番号 is the shown name of idno. Offered as sub sort, it would sort by the same field twice.
  for (QAction* a : form.Menu("subsort0")->actions()) EXPECT_NE(a->text().toStdString(), "番号");
}

TEST_F(MainFormTest, SwitchingDataSetsWithAndWithoutAPassword) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  MakeDataSet("秘密", {{20050319, 800, "内緒"}}, "pw");
  MakeDataSet("趣味", {{20050319, 700, "釣り"}});
  Setting(haset::kCurrentDataName, "仕事");
  TForm1& form = Start();
  ASSERT_TRUE(form.Action("file7")->isEnabled());
  // Finds the item by its text each time it is needed, so the test depends neither on object names
  // nor on the order of the data sets in the menu.
  auto itemOf = [&](const std::string& name) -> std::string {
    for (QAction* a : form.Menu("file7")->actions()) {
      if (a->text().toStdString() == name) return a->objectName().toStdString();
    }
    return {};
  };
  // Escape at the prompt: everything stays as it was.
  modals_.Push([&](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); });
  Menu(itemOf("秘密"));
  EXPECT_EQ(store_.CurrentDataName(), "仕事");
  EXPECT_EQ(form.ViewEntries().at(0).koumoku[0], "会議");
  // The mark belongs to the data set that is open. Choosing an item may not move it until the
  // switch has succeeded.
  EXPECT_TRUE(form.Action(itemOf("仕事"))->isChecked());
  // No password: straight over.
  Menu(itemOf("趣味"));
  EXPECT_EQ(store_.CurrentDataName(), "趣味");
  EXPECT_EQ(form.ViewEntries().at(0).koumoku[0], "釣り");
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), "趣味");
  EXPECT_TRUE(form.Action(itemOf("趣味"))->isChecked());
  EXPECT_FALSE(form.Action(itemOf("仕事"))->isChecked());
  // The current data set's own item changes nothing and asks nothing.
  Menu(itemOf("趣味"));
  EXPECT_EQ(store_.CurrentDataName(), "趣味");
}

TEST_F(MainFormTest, ASecondDataSetMadeFromTheMenuBecomesCurrentAndEnablesSwitching) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  TForm1& form = Start();
  // With one data set the menu is off. The check is repeated after Ctrl+N, when the second set
  // must have turned it on without a restart.
  EXPECT_FALSE(form.Action("file7")->isEnabled());
  dialogs_.ExpectYesNo(true, "新規にデータを作成しますか");
  AnswerPrompt("趣味");
  Key(Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(store_.CurrentDataName(), "趣味");
  EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kCurrentDataName), "趣味");
  EXPECT_EQ(ReadSetting(VerIniOf(paths_.DataFolder("趣味")), ver::kYearStartMonth), "1");
  EXPECT_TRUE(form.Action("file7")->isEnabled());
  EXPECT_EQ(form.Menu("file7")->actions().size(), 2);
  EXPECT_EQ(form.ViewCount(), 0);
  EXPECT_TRUE(app_.session.mainKeysActive);
  EXPECT_NE(form.Action("info2")->text().toStdString().find("趣味"), std::string::npos);
}

TEST_F(MainFormTest, F2AddsAnEntryOnTheShownDayAndTheViewRereads) {
  MakeDataSet("仕事");
  TForm1& form = Start();
  // Leaves today first, so an entry that lands on 20 March shows that the day on screen was used
  // and not the clock's.
  Key(Qt::Key_PageDown);
  // The handler runs inside the F2 press, while the entry window is open. Its cast is unchecked
  // and holds only as long as F2 opens a TMainInputF.
  modals_.Push([&](QWidget& window) {
    auto& entry = static_cast<TMainInputF&>(window);
    EXPECT_EQ(app_.OpenMode(), "追加");
    QLineEdit* subject = entry.EditOf("koumoku1");
    ASSERT_NE(subject, nullptr);
    subject->setFocus();
    Commit(subject, QStringLiteral("歯医者"));
    QLineEdit* time = entry.EditOf("time1");
    ASSERT_NE(time, nullptr);
    time->setFocus();
    // The time is left as typed, without the Commit that the subject got, so F5 has to take up a
    // field still being edited. The question it asks is scripted just before it.
    QTest::keyClicks(time, QStringLiteral("1430"));
    dialogs_.ExpectYesNo(true, "編集中のデータを登録しますか");
    QTest::keyClick(time, Qt::Key_F5);
  });
  Key(Qt::Key_F2);
  ASSERT_EQ(form.ViewCount(), 1);
  EXPECT_EQ(form.ViewEntries()[0].timeline, 20050320);
  EXPECT_EQ(form.ViewEntries()[0].koumoku[0], "歯医者");
  EXPECT_EQ(form.ViewEntries()[0].time1, "1430");
  EXPECT_TRUE(app_.session.mainKeysActive);

  // Viewing with Enter and correcting with F3 open the same entry.
  modals_.Push([&](QWidget& window) {
    EXPECT_EQ(app_.OpenMode(), "閲覧");
    // The entry reaches the window through the session, so this shows that Enter handed over the
    // row under the cursor.
    EXPECT_EQ(app_.session.inputData.koumoku[0], "歯医者");
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  Key(Qt::Key_Return);
  modals_.Push([&](QWidget& window) {
    EXPECT_EQ(app_.OpenMode(), "訂正");
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  Key(Qt::Key_F3);
  EXPECT_EQ(form.ViewCount(), 1);
}

TEST_F(MainFormTest, PageUpInsideTheEntryWindowIsNotTheMainWindowsKey) {
  MakeDataSet("仕事");
  TForm1& form = Start();
  modals_.Push([&](QWidget& window) {
    EXPECT_FALSE(app_.session.mainKeysActive);
    // Falls back to the window when no widget has the focus, since a key needs a receiver for the
    // test to mean anything.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_PageUp);
    QTest::keyClick(&window, Qt::Key_Escape);
  });
  Key(Qt::Key_F2);
  EXPECT_EQ(form.Range().first, 20050319);
  EXPECT_TRUE(app_.session.mainKeysActive);
  // The same key now moves the view, so the unchanged day before was due to the open window and
  // not to a dead key.
  Key(Qt::Key_PageUp);
  EXPECT_EQ(form.Range().first, 20050318);
}

TEST_F(MainFormTest, AddingIsRefusedOutsideTheDayView) {
  Setting(haset::kViewKind, "2");
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  Start();
  dialogs_.ExpectMessage("週間、月間、年間表示の時は追加が出来ません");
  Key(Qt::Key_F2);
  EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");
  // Correcting works in every view.
  modals_.Push([&](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); });
  Key(Qt::Key_F3);
}

TEST_F(MainFormTest, TheDayViewTitleCarriesThePersonalCalendar) {
  // A day is looked up under its year and under 共通. The title shows the year's text, a space, then
  // the common text: 19 March ends with the space after 結婚記念日, and 20 March has two spaces before
  // 春.
  WriteTextLines(paths_.File("mycalender.txt"), {"[2005]", "0319=結婚記念日", "[共通]", "0320=春"});
  MakeDataSet("仕事");
  TForm1& form = Start();
  EXPECT_EQ(form.CaptionHyojiStr(), "2005年 3月19日 土曜 0件 結婚記念日 ");
  Key(Qt::Key_PageDown);
  EXPECT_EQ(form.CaptionHyojiStr(), "2005年 3月20日 日曜 0件  春");
  Menu("mycalender2");
  // With the calendar off both texts are empty, but the spaces around them remain, hence the two
  // at the end.
  EXPECT_EQ(form.CaptionHyojiStr(), "2005年 3月20日 日曜 0件  ");
  Menu("hyoji2");
  EXPECT_EQ(form.CaptionHyojiStr().find("春"), std::string::npos);
}

TEST_F(MainFormTest, EditingThePersonalCalendarCreatesItAndHandsItToTheDesktop) {
  MakeDataSet("仕事");
  Start();
  Menu("calender2");
  // The desktop is replaced by a recorder, so no editor starts. One request is expected, and the
  // file has to exist by then, though nothing in the test made it.
  ASSERT_EQ(shell_.opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(paths_.File("mycalender.txt")));
}

TEST_F(MainFormTest, TypedCharactersNeitherMoveTheGridNorSpeak) {
  MakeDataSet("仕事", {{20050319, 900, "aa"}, {20050319, 1000, "bb"}, {20050319, 1100, "cc"}});
  TForm1& form = Start();
  // Three steps lead from the number column to the subject. There a Qt item view's own search by
  // typing would jump to the row starting with the letter: c to row 3, b to row 2.
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  ASSERT_EQ(form.HeaderText(form.CurrentColumn()), "件名");
  Said();
  for (const char* typed : {"c", "3", "b"}) {
    QTest::keyClicks(form.Grid(), QString::fromLatin1(typed));
    EXPECT_EQ(form.CurrentRow(), 1) << typed;
  }
  EXPECT_TRUE(SaysPrimary({}));
}

TEST_F(MainFormTest, PagingStopsAtTheEndsOfTheCalendar) {
  MakeDataSet("仕事");
  TForm1& form = Start();
  // Both ends of the calendar are reached through the date prompt, with all eight digits, because
  // paging there would take thousands of steps.
  const auto jumpTo = [&](const char* date) {
    modals_.Push([date](QWidget& window) {
      auto* edit = window.findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      QTest::keyClicks(edit, QString::fromLatin1(date));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    Key(Qt::Key_J, Qt::ControlModifier);
  };
  jumpTo("99991231");
  ASSERT_EQ(form.Range().first, 99991231);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(form.Range().first, 99991231);
  EXPECT_TRUE(SaysLast("これより先へは移動できません"));
  // Being stopped at the end may not block the way back: one step gives 30 December 9999.
  Key(Qt::Key_PageUp);
  EXPECT_EQ(form.Range().first, 99991230);
  jumpTo("18010101");
  ASSERT_EQ(form.Range().first, 18010101);
  // Uses the larger step on purpose: it would pass the first day by more than one and must be
  // refused whole, with the view left on 1 January 1801.
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(form.Range().first, 18010101);
  EXPECT_TRUE(SaysLast("これより前へは移動できません"));
}

TEST_F(MainFormTest, ShiftF1GoesOnToTheNextFieldAfterADataSetSwitch) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  MakeDataSet("趣味", {{20050319, 700, "釣り"}});
  Setting(haset::kCurrentDataName, "仕事");
  TForm1& form = Start();
  ASSERT_GT(form.SortableFields().size(), 3u);
  Key(Qt::Key_F1, Qt::ShiftModifier);
  Key(Qt::Key_F1, Qt::ShiftModifier);
  std::string item;
  for (QAction* a : form.Menu("file7")->actions()) {
    if (a->text() == QStringLiteral("趣味")) item = a->objectName().toStdString();
  }
  Menu(item);
  ASSERT_EQ(store_.CurrentDataName(), "趣味");
  Key(Qt::Key_F1, Qt::ShiftModifier);
  // Two presses before the switch chose the fields at index 0 and 1. The third press must give
  // index 2, so the switch may not set the stepping back to the start.
  EXPECT_EQ(form.SortKeys(), form.SortableFields().at(2));
}

// Enter on an item just highlighted: the item's echo is still waiting and the grid takes the focus
// back as the menu closes; neither may be said over the window the item opens.
TEST_F(MainFormTest, AWindowOpenedFromTheMenuIsHeardWithoutTheItemOrTheRowBeforeIt) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  TForm1& form = Start();
  const struct {
    const char* item;
    const char* opening;
  } cases[] = {
      {"hizukehen1", "日にち指定ジャンプの　文字入力"},
      {"hizukehen2", "年月日指定ジャンプの　文字入力"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Said();
    Key(Qt::Key_Alt);
    Key(Qt::Key_J);
    QMenu* menu = form.Menu("hizukehen0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    ASSERT_TRUE(SaysLastStarting("日付操作(J)"));
    Lines heard;
    modals_.Push([&](QWidget& window) {
      // Waits while the prompt is still open, so anything left over from the menu or the grid has
      // time to be spoken and would be caught in heard.
      WaitForAnnouncement();
      heard = PrimaryOf(Said());
      QTest::keyClick(window.findChild<QLineEdit*>(), Qt::Key_Escape);
    });
    // Highlights the item and presses Return at once, which leaves its echo no time to be said
    // before the window opens.
    menu->setActiveAction(form.Action(c.item));
    Key(Qt::Key_Return);
    EXPECT_EQ(heard, Lines{c.opening});
    EXPECT_TRUE(SaysLast("2005年 3月19日 土曜 1件    1 開始時刻 9時 0分 件名 会議 分類1 登録なし"))
        << "the row is read once the window has closed";
  }
}

// Where the user has set no widths, every column shows its header and its cells whole at the zoom
// level; a width he has set stays as he set it, at every level.
TEST_F(MainFormTest, ColumnsFitHeaderAndCellsAtTheZoomLevelUntilTheUserSetsWidths) {
  MakeDataSet("仕事", {{20050319, 1030, "定例会議"}});
  for (const char* zoom : {"1", "4", "8"}) {
    SCOPED_TRACE(zoom);
    Setting(haset::kZoomLevel, zoom);
    QTableView* grid = Start().Grid();
    const QFontMetrics headerFont(grid->horizontalHeader()->font());
    const QFontMetrics cellFont(grid->font());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
      const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
      const QString cell = grid->model()->index(0, c).data().toString();
      SCOPED_TRACE(title.toStdString());
      // Strictly greater, as a width equal to the text would leave no room for the cell's margins
      // and the text would be cut.
      EXPECT_GT(grid->columnWidth(c), headerFont.horizontalAdvance(title));
      EXPECT_GT(grid->columnWidth(c), cellFont.horizontalAdvance(cell));
    }
    // Start builds the new window before it lets go of the old one. The reset keeps two windows
    // from being open on the same settings.
    form_.reset();
  }
  Setting(haset::kZoomLevel, "1");
  QTableView* grid = Start().Grid();
  // The first width the user sets makes the file; the next is kept in it.
  grid->horizontalHeader()->resizeSection(1, 91);
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(paths_.GridSizeDat()); }, 3000));
  // The new width differs from the 91 before it, so finding 90 after a restart shows that the
  // latest one was stored. Saving happens a little after the resize, hence the wait before the
  // window is closed.
  grid->horizontalHeader()->resizeSection(1, 90);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ColumnWidths(paths_.GridSizeDat(), "Main", "no", 1).empty(); }, 3000));
  for (const char* zoom : {"4", "1"}) {
    SCOPED_TRACE(zoom);
    form_.reset();
    Setting(haset::kZoomLevel, zoom);
    // The width is compared as it was set, in pixels: level 4 must not scale it up, and level 1
    // must still find it after that.
    EXPECT_EQ(Start().Grid()->columnWidth(1), 90);
  }
}

}  // namespace
}  // namespace tesma
