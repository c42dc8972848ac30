// The extraction windows from the main menu: the conditions, the run and its messages, the result
// list's caption and paging, and the main view read again after the list moved entries to the trash.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

#include "../main/main_form_fixture.h"
#include "common/mecab_reading.h"
#include "entry/main_input_form.h"
#include "extraction/tyusyutu_input_form.h"
#include "extraction/tyusyutu_itiran_form.h"
#include "speech/menu_bar.h"
#include "store/reading_table.h"

namespace tesma {
namespace {

// Every window here opens modally, so a test queues a script for it in modals_ before sending the
// key or menu that opens it. Scripts nest: the conditions script queues the list's script and then
// presses F5, and the line after that key runs once the list has closed.
class TyusyutuFormTest : public MainFormTest {
 protected:
  // The row of the field in the conditions window.
  static const TTyusyutuInputF::ConditionControls& Row(const TTyusyutuInputF& form, const std::string& field) {
    for (const auto& row : form.Rows())
      if (row.spec.fieldName == field) return row;
    // A misspelled field name throws here, so the test stops at the lookup and not later on a
    // missing control.
    throw std::runtime_error("no row " + field);
  }
  // Gives one character per entry in idNo order, '1' when TyusyutuChk is set. Entries in the trash
  // are counted too, as the query has no filter, so "011001" over kEntries means entries 2, 3 and
  // 6.
  std::string Marks() {
    std::string marks;
    // IFNULL turns an entry that was never marked into a 0, because std::get throws when the value
    // read is not an integer.
    Rows rows = store_.M1db().Select("SELECT IFNULL(TyusyutuChk,0) FROM YoteiTable ORDER BY idNo");
    for (int r = 0; r < rows.RowCount(); ++r) marks += std::get<std::int64_t>(rows.At(r, 0).v) ? '1' : '0';
    return marks;
  }
  // Opens the conditions from the main menu and runs script in them (the script closes them).
  void Conditions(const std::function<void(TTyusyutuInputF&)>& script) {
    // The handler holds script by reference. That works because the menu is triggered below,
    // before this function returns and while the caller's script still exists.
    modals_.Push([&](QWidget& window) {
      auto* form = dynamic_cast<TTyusyutuInputF*>(&window);
      ASSERT_NE(form, nullptr);
      // The opening announcement is waited for first, so that a script can check it at once and
      // does not confuse it with a later one.
      WaitForAnnouncement();
      script(*form);
    });
    Menu("tyusyutu1");
  }
  // Only queues the script for the next window, so it must be called before the key that opens the
  // result list.
  void ExpectList(const std::function<void(TTyusyutuItiranF&)>& script) {
    // Script is copied into the handler, unlike in Conditions: this function returns before the
    // list opens, and a reference to the caller's temporary would be dangling by then.
    modals_.Push([&, script](QWidget& window) {
      auto* list = dynamic_cast<TTyusyutuItiranF*>(&window);
      ASSERT_NE(list, nullptr);
      WaitForAnnouncement();
      script(*list);
    });
  }
  // The same word is written in kanji, full-width katakana, half-width katakana and hiragana, so
  // the tests can tell which spellings a condition reaches. The fifth entry carries the flag that
  // puts it in the trash: it matches がっこう but must never be listed.
  const std::vector<EntryRow> kEntries = {
      {20050301, 900, "学校説明会"}, {20050301, 1000, "ガッコウ行事"},  {20050305, 0, "ｶﾞｯｺｳ見学"},
      {20050305, 1200, "買い物"},    {20050310, 930, "がっこう", true}, {20050319, 1300, "がっこう面談"},
  };
};

// がっこう finds entries 2, 3 and 6. The kanji of entry 1 is a different text without reading search,
// entry 4 is about something else and entry 5 is in the trash.
TEST_F(TyusyutuFormTest, AFuzzyTextConditionListsItsEntriesWithTheCaption) {
  MakeDataSet("仕事", kEntries);
  Start();
  Conditions([&](TTyusyutuInputF& form) {
    EXPECT_EQ(form.windowTitle().toStdString(), "抽出　日付");
    EXPECT_TRUE(SaysLast("抽出　日付 いつからの 文字入力 "));
    // The run button stays disabled until a condition is typed; it is checked again after the
    // typing below.
    EXPECT_FALSE(form.Button1()->isEnabled());
    ASSERT_EQ(form.Rows().size(), 18u);
    EXPECT_EQ(Row(form, "select1").combo->itemText(0).toStdString(), "抽出なし");
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    Said();
    // The caption names the field that has the focus, so it changes from 日付 to 件名 with the move.
    EXPECT_EQ(form.windowTitle().toStdString(), "抽出　件名");
    Type(subject, QString::fromUtf8("がっこう"));
    EXPECT_TRUE(form.Button1()->isEnabled());
    ExpectList([&](TTyusyutuItiranF& list) {
      EXPECT_EQ(list.Entries().size(), 3u);
      // The caption spans the dates of the first and last entries found, 1 March (entry 2) to 19
      // March (entry 6), followed by their number.
      EXPECT_EQ(list.windowTitle().toStdString(), "抽出結果 2005年 3月 1日 火曜 ～ 2005年 3月19日土曜 3件");
      EXPECT_TRUE(SaysLastStarting("抽出結果 2005年 3月 1日 火曜 ～ 2005年 3月19日土曜 3件 1 "));
      QTest::keyClick(list.Grid1(), Qt::Key_Escape);
    });
    QTest::keyClick(subject, Qt::Key_F5);
    // The marks are still in the table after the list has closed.
    EXPECT_EQ(Marks(), "011001");
    QTest::keyClick(subject, Qt::Key_Escape);
  });
}

// The rows are placed by hand, so the bar must be given the window's width: left to itself it kept the
// width it had before its menus were added and hid them behind its extension button.
TEST_F(TyusyutuFormTest, EveryMenuOfTheConditionsWindowIsOnItsBar) {
  MakeDataSet("仕事", kEntries);
  Start();
  Conditions([&](TTyusyutuInputF& form) {
    auto* bar = form.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width(), form.width());
    for (QAction* menu : bar->actions()) {
      // A menu counts as shown when it has an area of its own and that area lies wholly within the
      // bar.
      const QRect place = bar->actionGeometry(menu);
      EXPECT_FALSE(place.isEmpty()) << menu->text().toStdString();
      EXPECT_TRUE(bar->rect().contains(place)) << menu->text().toStdString();
    }
    QTest::keyClick(Row(form, "koumoku1").edit1, Qt::Key_Escape);
  });
}

TEST_F(TyusyutuFormTest, NothingFoundAndARefusedPatternAreSaidAndChangeNoMark) {
  MakeDataSet("仕事", kEntries);
  Start();
  // A mark set by hand on entry 4 shows whether a run touched the marks: a refused pattern must
  // leave it, while a run that finds nothing clears it.
  store_.M1db().Execute("UPDATE YoteiTable SET TyusyutuChk=1 WHERE idNo=4");
  Conditions([&](TTyusyutuInputF& form) {
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    // The conditions are regular expressions, so the unclosed parenthesis makes this one invalid
    // and the run stops before any entry is marked.
    Type(subject, QString::fromUtf8("会議("));
    dialogs_.ExpectMessage("missing ): 会議(");
    QTest::keyClick(subject, Qt::Key_F5);
    EXPECT_EQ(Marks(), "000100");
    // The focus stays in the field with the refused pattern, ready for correcting it.
    EXPECT_EQ(QApplication::focusWidget(), subject);

    subject->clear();
    form.ComboBox1()->setCurrentIndex(1);  // どれか一致 without a condition finds nothing
    dialogs_.ExpectMessage("該当データがありませんでした");
    QTest::keyClick(subject, Qt::Key_F5);
    // This run did take place, so the old mark of entry 4 is gone although nothing was found and
    // no list opened.
    EXPECT_EQ(Marks(), "000000");

    QLineEdit* start = Row(form, "time1").edit1;
    start->setFocus();
    Type(start, QString::fromUtf8("2400"));
    dialogs_.ExpectMessage("時間は0時0分から23時59分までにして下さい");
    QTest::keyClick(start, Qt::Key_F5);
    QTest::keyClick(start, Qt::Key_Escape);
  });
}

TEST_F(TyusyutuFormTest, TheListPagesByDateWithItsEdgesAndMovingToTheTrashRereadsTheMainView) {
  MakeDataSet("仕事", kEntries);
  // The value "1" makes the list open with one date per page; it is set before the windows are
  // opened.
  Setting(haset::kExtractionListForm, "1");
  Start();
  ASSERT_EQ(form_->ViewEntries().size(), 1u);  // the day view of 19 March
  Conditions([&](TTyusyutuInputF& form) {
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    // The alternatives find entries 1 and 2 on 1 March, 3 on 5 March and 6 on 19 March, which
    // gives pages of 2, 1 and 1. There is no page for 10 March, as its only entry is in the trash.
    Type(subject, QString::fromUtf8("学校|がっこう"));
    ExpectList([&](TTyusyutuItiranF& list) {
      QTableView* grid = list.Grid1();
      EXPECT_EQ(list.windowTitle().toStdString(), "抽出結果 2005年 3月 1日火曜 2件");
      QTest::keyClick(grid, Qt::Key_PageUp);
      // At the first page the key only speaks the edge message; the next PageDown goes to 5 March,
      // so the page had not moved.
      EXPECT_TRUE(SaysLastStarting("これ以下は移動できません "));
      QTest::keyClick(grid, Qt::Key_PageDown);
      EXPECT_EQ(list.windowTitle().toStdString(), "抽出結果 2005年 3月 5日土曜 1件");
      QTest::keyClick(grid, Qt::Key_PageDown);
      EXPECT_EQ(list.windowTitle().toStdString(), "抽出結果 2005年 3月19日土曜 1件");
      QTest::keyClick(grid, Qt::Key_PageDown);
      EXPECT_TRUE(SaysLastStarting("これ以上は移動できません "));
      QTest::keyClick(grid, Qt::Key_Space);
      EXPECT_TRUE(SaysLast("ﾁｪｯｸ"));
      // The answer has to be queued before the key, since the question comes up while the key is
      // being handled.
      dialogs_.ExpectYesNo(true, "選択された 1件のデータを 削除しますか\r\n※削除されたデータは　ゴミ箱に入ります");
      QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
      // The list stays on the emptied date and does not jump to a neighbouring page.
      EXPECT_EQ(list.windowTitle().toStdString(), "抽出結果 2005年 3月19日土曜 0件");
      QTest::keyClick(grid, Qt::Key_Escape);
    });
    QTest::keyClick(subject, Qt::Key_F5);
    QTest::keyClick(subject, Qt::Key_Escape);
  });
  // Two are in the trash: the entry just moved there and entry 5, which was there from the start.
  EXPECT_EQ(store_.M1db().Select("SELECT idNo FROM YoteiTable WHERE DelChk=1").RowCount(), 2);
  // Entry 6 was the only one on 19 March, so the day view is empty once it has been read again.
  EXPECT_TRUE(form_->ViewEntries().empty());
}

TEST_F(TyusyutuFormTest, TheExportItemsFollowTheMarksAndHandTheMarkedEntriesToTheExport) {
  MakeDataSet("仕事", kEntries);
  Start();
  std::vector<std::pair<int, std::vector<std::int32_t>>> exported;
  // Replaces the export window with a recorder, so the test sees the mode and the ids handed over
  // without opening anything.
  app_.openExport = [&](QWidget*, int mode, std::vector<std::int32_t> ids) { exported.emplace_back(mode, ids); };
  Conditions([&](TTyusyutuInputF& form) {
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    Type(subject, QString::fromUtf8("がっこう"));
    ExpectList([&](TTyusyutuItiranF& list) {
      EXPECT_FALSE(list.Menus().Action("TextOut1")->isEnabled());  // nothing marked yet
      // This item does not depend on the marks, so it is enabled even while TextOut1 is not.
      EXPECT_TRUE(list.Menus().Action("TextOutView1")->isEnabled());
      QTest::keyClick(list.Grid1(), Qt::Key_Space);
      QTest::keyClick(list.Grid1(), Qt::Key_Down);
      QTest::keyClick(list.Grid1(), Qt::Key_Space);
      Said();
      ASSERT_TRUE(list.Menus().Action("TextOut2")->isEnabled());
      list.Menus().Action("TextOut2")->trigger();
      // The expected ids are collected from the list in its own order, because the comparison
      // below checks the order as well. It also proves that the export was called exactly once.
      std::vector<std::int32_t> marked;
      for (const ItiranType& e : list.Entries())
        if (e.marked) marked.push_back(e.idNo);
      EXPECT_EQ(exported,
                (std::vector<std::pair<int, std::vector<std::int32_t>>>{{TTyusyutuItiranF::kCsvOutTag, marked}}));
      EXPECT_EQ(marked.size(), 2u);
      QTest::keyClick(list.Grid1(), Qt::Key_Escape);
    });
    QTest::keyClick(subject, Qt::Key_F5);
    QTest::keyClick(subject, Qt::Key_Escape);
  });
}

TEST_F(TyusyutuFormTest, F5WithoutConditionsListsEveryLiveEntryAndItsCopyCanBePasted) {
  MakeDataSet("仕事", kEntries);
  Start();
  EXPECT_FALSE(form_->Action("searthen3")->isEnabled());
  // The handler is queued by hand and not through Conditions, because here F5 on the main window's
  // grid opens the conditions, at the end of the test.
  modals_.Push([&](QWidget& window) {
    auto& form = dynamic_cast<TTyusyutuInputF&>(window);
    Said();
    QLineEdit* date = Row(form, "timeline").edit1;
    // A date typed and taken back: something changed, and no condition is left.
    Type(date, QString::fromUtf8("0301"));
    QTest::keyClick(date, Qt::Key_Return);
    // Return completes the typed 0301 with the year and rewrites it as a full date.
    EXPECT_EQ(date->text().toStdString(), "2005年 3月 1日");
    date->clear();
    ExpectList([&](TTyusyutuItiranF& list) {
      EXPECT_EQ(list.Entries().size(), 5u);
      // Keys one at a time, as a user gives them: each move is read before the next key.
      for (auto [key, modifiers] : {std::pair{Qt::Key_Down, Qt::NoModifier},
                                    {Qt::Key_Space, Qt::NoModifier},
                                    {Qt::Key_Down, Qt::NoModifier},
                                    {Qt::Key_Space, Qt::NoModifier},
                                    {Qt::Key_C, Qt::ControlModifier}}) {
        QTest::keyClick(list.Grid1(), key, modifiers);
        // The announcement of Ctrl+C is left unread here, since the check after the loop needs it.
        if (key != Qt::Key_C) Said();
      }
      EXPECT_TRUE(SaysLast("2件のコピー"));
      QTest::keyClick(list.Grid1(), Qt::Key_Escape);
    });
    QTest::keyClick(date, Qt::Key_F5);
    // Every entry is marked but the fifth, which is in the trash.
    EXPECT_EQ(Marks(), "111101");
    QTest::keyClick(date, Qt::Key_Escape);
  });
  QTest::keyClick(form_->Grid(), Qt::Key_F5);
  ASSERT_EQ(app_.session.copyBuffer.size(), 2u);
  // The first Down skips row 1, so the two Space keys mark rows 2 and 3. The copies live in the
  // session and are still there after both windows have closed.
  EXPECT_EQ(app_.session.copyBuffer[0].koumoku[0], "ガッコウ行事");
  EXPECT_EQ(app_.session.copyBuffer[1].koumoku[0], "ｶﾞｯｺｳ見学");
  EXPECT_TRUE(form_->Action("searthen3")->isEnabled());
}

TEST_F(TyusyutuFormTest, CutAsksOnceTheUrlOpensAndTheDisplayFormIsSwitchedAndStored) {
  MakeDataSet("仕事", kEntries);
  Start();
  store_.M1db().Execute("UPDATE YoteiTable SET URL='https://example.jp/gakkou' WHERE idNo=2");
  Conditions([&](TTyusyutuInputF& form) {
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    Type(subject, QString::fromUtf8("がっこう"));
    ExpectList([&](TTyusyutuItiranF& list) {
      QTableView* grid = list.Grid1();
      // The column is looked up by its header, so the test does not depend on its position.
      int urlColumn = 0;
      while (grid->model()->headerData(urlColumn, Qt::Horizontal).toString() != QStringLiteral("URL")) ++urlColumn;
      // Row 0 is entry 2, the first one found and the one given the URL above.
      grid->setCurrentIndex(grid->model()->index(0, urlColumn));
      QTest::keyClick(grid, Qt::Key_F4, Qt::ControlModifier);
      EXPECT_EQ(shell_.opened, std::vector<std::string>{"https://example.jp/gakkou"});

      list.Menus().Action("hyoji1")->trigger();
      // The switch to one page per date leaves only entry 2 of the three in view, as it is the
      // only one found on 1 March.
      EXPECT_EQ(list.windowTitle().toStdString(), "抽出結果 2005年 3月 1日火曜 1件");
      EXPECT_TRUE(SaysLastStarting("抽出 "));
      list.Menus().Action("H1")->trigger();
      // H1 stores the form in use at that moment, here one page per date.
      EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kExtractionListForm), "1");
      list.Menus().Action("hyoji2")->trigger();
      EXPECT_EQ(list.Entries().size(), 3u);

      QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
      EXPECT_TRUE(SaysLast("すべて選択"));
      // A single question is queued for all three entries.
      dialogs_.ExpectYesNo(true, "選択された 3件のデータを 切り取りますか");
      QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
      EXPECT_TRUE(SaysLastStarting("3件の データを切り取りました"));
      EXPECT_TRUE(list.Entries().empty());
      QTest::keyClick(grid, Qt::Key_Escape);
    });
    QTest::keyClick(subject, Qt::Key_F5);
    QTest::keyClick(subject, Qt::Key_Escape);
  });
  EXPECT_EQ(app_.session.copyBuffer.size(), 3u);
  // The cut took entry 6 as well, the only one on the day shown in the main window.
  EXPECT_TRUE(form_->ViewEntries().empty());
  EXPECT_TRUE(form_->Action("searthen3")->isEnabled());
}

TEST_F(TyusyutuFormTest, AnEntryCorrectedFromTheListIsShownCorrected) {
  MakeDataSet("仕事", kEntries);
  Start();
  Conditions([&](TTyusyutuInputF& form) {
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    Type(subject, QString::fromUtf8("行事"));
    ExpectList([&](TTyusyutuItiranF& list) {
      ASSERT_EQ(list.Entries().size(), 1u);
      // A third level of scripts: F3 in the list opens the entry window, so its handler is queued
      // from within the list's script.
      modals_.Push([&](QWidget& window) {
        auto& entry = dynamic_cast<TMainInputF&>(window);
        Said();
        EXPECT_EQ(entry.EditOf("koumoku1")->text().toStdString(), "ガッコウ行事");
        entry.EditOf("koumoku1")->setFocus();
        entry.EditOf("koumoku1")->setText(QStringLiteral("ガッコウ行事（延期）"));
        dialogs_.ExpectYesNo(true, "編集中のデータを登録しますか");
        QTest::keyClick(entry.EditOf("koumoku1"), Qt::Key_F5);
      });
      QTest::keyClick(list.Grid1(), Qt::Key_F3);
      // The corrected text still contains 行事, so the entry keeps its place in the list.
      ASSERT_EQ(list.Entries().size(), 1u);
      EXPECT_EQ(list.Entries()[0].koumoku[0], "ガッコウ行事（延期）");
      QTest::keyClick(list.Grid1(), Qt::Key_Escape);
    });
    QTest::keyClick(subject, Qt::Key_F5);
    QTest::keyClick(subject, Qt::Key_Escape);
  });
}

TEST_F(TyusyutuFormTest, EntriesMovedToTheTrashFromTheListEnableTheMainWindowsTrash) {
  // This test needs a data set with an empty trash: the entry in the trash in kEntries would leave
  // nothing to show for the disabled item checked below.
  MakeDataSet("仕事", {{20050319, 900, "がっこう"}});
  Start();
  ASSERT_FALSE(form_->Action("file4")->isEnabled());
  Conditions([&](TTyusyutuInputF& form) {
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    Type(subject, QString::fromUtf8("ガッコウ"));
    ExpectList([&](TTyusyutuItiranF& list) {
      QTest::keyClick(list.Grid1(), Qt::Key_A, Qt::ControlModifier);
      // No text is given, so only the answer matters here; the wording is checked in the paging
      // test.
      dialogs_.ExpectYesNo(true);
      QTest::keyClick(list.Grid1(), Qt::Key_D, Qt::ControlModifier);
      QTest::keyClick(list.Grid1(), Qt::Key_Escape);
    });
    QTest::keyClick(subject, Qt::Key_F5);
    QTest::keyClick(subject, Qt::Key_Escape);
  });
  EXPECT_TRUE(form_->Action("file4")->isEnabled());
  EXPECT_TRUE(form_->ViewEntries().empty());
}

TEST_F(TyusyutuFormTest, ReadingSearchIsRememberedAndFindsKanjiByKanaOrRomaji) {
  const std::unique_ptr<ReadingSource> mecab = LoadMecabReading();
  if (!mecab) GTEST_SKIP() << "MeCab is not installed";
  MakeDataSet("仕事", {{20050301, 900, "打ち合わせ"}, {20050305, 1000, "第二会議室"}, {20050310, 0, "買い物"}});
  // The source is set after the entries were stored, so they have no readings yet and the first
  // search has to take them.
  store_.M1db().SetReadingSource(mecab.get());
  Start();
  Conditions([&](TTyusyutuInputF& form) {
    QCheckBox* byReading = form.ByReading();
    ASSERT_NE(byReading, nullptr);
    EXPECT_FALSE(byReading->isChecked());
    byReading->setFocus();
    Said();
    QTest::keyClick(byReading, Qt::Key_Space);
    EXPECT_TRUE(byReading->isChecked());
    // The choice is stored as soon as the box is switched, before any search is run.
    EXPECT_EQ(ReadSetting(paths_.HasetIni(), haset::kExtractionByReading), "1");
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    Type(subject, QString::fromUtf8("uchiawase"));
    ExpectList([&](TTyusyutuItiranF& list) {
      ASSERT_EQ(list.Entries().size(), 1u);
      EXPECT_EQ(list.Entries()[0].koumoku[0], "打ち合わせ");
      QTest::keyClick(list.Grid1(), Qt::Key_Escape);
    });
    QTest::keyClick(subject, Qt::Key_F5);
    // The entries stored before the first search by reading are read first, with a progress window.
    EXPECT_EQ(dialogs_.ProgressTitles(), std::vector<std::string>{"読みを準備しています"});
    QTest::keyClick(subject, Qt::Key_Escape);
  });
  Conditions([&](TTyusyutuInputF& form) {
    ASSERT_NE(form.ByReading(), nullptr);
    // The window opened anew takes the state of the box from the stored setting.
    EXPECT_TRUE(form.ByReading()->isChecked());
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    Type(subject, QString::fromUtf8("かいぎ"));
    ExpectList([&](TTyusyutuItiranF& list) {
      ASSERT_EQ(list.Entries().size(), 1u);
      EXPECT_EQ(list.Entries()[0].koumoku[0], "第二会議室");
      QTest::keyClick(list.Grid1(), Qt::Key_Escape);
    });
    QTest::keyClick(subject, Qt::Key_F5);
    // The titles add up over the whole test, so one title still means that the second search
    // opened no progress window.
    EXPECT_EQ(dialogs_.ProgressTitles().size(), 1u);  // every entry has its readings now
    QTest::keyClick(subject, Qt::Key_Escape);
  });
}

TEST_F(TyusyutuFormTest, WithoutMecabThereIsNoReadingSearchEvenWhenItWasOn) {
  MakeDataSet("仕事", {{20050301, 900, "打ち合わせ"}});
  // The stored choice is on, but this test sets no reading source, so the setting alone must not
  // bring the mode back.
  Setting(haset::kExtractionByReading, "1");
  Start();
  Conditions([&](TTyusyutuInputF& form) {
    EXPECT_EQ(form.ByReading(), nullptr);
    EXPECT_TRUE(form.findChildren<QCheckBox*>().isEmpty());
    // The method list leads straight to the buttons, as before.
    form.ComboBox1()->setFocus();
    Said();
    QTest::keyClick(form.ComboBox1(), Qt::Key_Tab);
    EXPECT_NE(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr);
    QLineEdit* subject = Row(form, "koumoku1").edit1;
    subject->setFocus();
    Type(subject, QString::fromUtf8("uchiawase"));
    // Without readings the romaji is compared as plain text, and no subject contains these
    // letters.
    dialogs_.ExpectMessage("該当データがありませんでした");
    QTest::keyClick(subject, Qt::Key_F5);
    EXPECT_TRUE(dialogs_.ProgressTitles().empty());
    QTest::keyClick(subject, Qt::Key_Escape);
  });
  // A search without a reading source must not create the reading table in the data set either.
  EXPECT_FALSE(store_.M1db().TableExists(kYomiTable));
}

}  // namespace
}  // namespace tesma
