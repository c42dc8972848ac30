// The two alarm setting windows, opened from the main window's menu and driven by keys.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "../main/main_form_fixture.h"
#include "alarms/alarm_list.h"
#include "alarms/data_ararm_form.h"
#include "alarms/kantan_ararm_form.h"
#include "speech/menu_bar.h"

namespace tesma {
namespace {

// Puts two sound files in place before a test opens a window. The sound list is sorted, so
// チャイム.wav is index 0 and ピピピ.wav index 1, which the tests rely on when they choose by index.
class AlarmWindowTest : public MainFormTest {
 protected:
  AlarmWindowTest() {
    std::filesystem::create_directories(paths_.WaveFolder());
    for (const char* name : {"チャイム.wav", "ピピピ.wav"}) test::WriteBytes(paths_.WaveFolder() / name, "RIFF");
  }

  // The field's text replaced as the user types it, then the field left with Tab.
  static void Retype(QLineEdit* edit, const char* text) {
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(text));
    // Leaving the field runs its check, so a message the check will show has to be expected before
    // Retype is called.
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  // Moves down only: an index above the current one does nothing, and one past the last item would
  // never be reached. Tests that choose twice therefore go upwards in index.
  void Choose(QComboBox* combo, int index) {
    combo->setFocus(Qt::TabFocusReason);
    Said();
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
  }
  static void Press(QPushButton* button) {
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
  }
  // Queues a script for the next modal window and returns at once. It has to come before the Menu
  // call that opens the window, because Menu does not return until the window is closed and the
  // script runs in between. A window of another class fails the test and ends the script.
  template <class W>
  void OnWindow(std::function<void(W&)> script) {
    modals_.Push([script](QWidget& window) {
      auto* w = dynamic_cast<W*>(&window);
      ASSERT_NE(w, nullptr);
      script(*w);
    });
  }
  // A file that was never written counts as no lines, so tests can state that nothing was stored.
  std::vector<std::string> SimpleLines() {
    return std::filesystem::exists(paths_.File(kAlarmFile)) ? ReadTextLines(paths_.File(kAlarmFile))
                                                            : std::vector<std::string>{};
  }
  std::vector<std::string> DataLines(const std::string& name) {
    const auto file = paths_.DataFolder(name) / kAlarmFile;
    return std::filesystem::exists(file) ? ReadTextLines(file) : std::vector<std::string>{};
  }
};

TEST_F(AlarmWindowTest, SimpleAlarmTimeChecksAndTheAlarmWritten) {
  MakeDataSet("仕事");
  clock_.Set(FromLocal(2005, 3, 19, 9, 5));
  // An alarm of another data set at 10:30 today.
  app_.session.alarmList.push_back({20050319, 1030, 0, true, "チャイム.wav", 3, "趣味", false});
  Start();
  OnWindow<TKantanArarmF>([&](TKantanArarmF& w) {
    EXPECT_TRUE(SaysLast("簡単アラーム設定 現在の日時 2005年3月19日9時5分"));
    // The simple window fills in the current time with four digits, 0905, while the entry window
    // shows 930 without a leading zero.
    EXPECT_EQ(w.Edit2()->text().toStdString(), "0905");
    EXPECT_EQ(w.ComboBox1()->currentText().toStdString(), "WAVEとダイアログ");
    EXPECT_EQ(w.ComboBox2()->count(), 2);
    EXPECT_EQ(w.ComboBox2()->currentText().toStdString(), "チャイム.wav");

    // 2400 is out of range, so the message appears and the focus returns to the field.
    dialogs_.ExpectMessage("時間は0時0分から23時59分までにして下さい");
    Retype(w.Edit2(), "2400");
    EXPECT_EQ(QApplication::focusWidget(), w.Edit2());
    EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");
    Retype(w.Edit2(), "9:05");
    // Text that is not plain digits turns into 0, which is midnight, without a message.
    EXPECT_EQ(w.Edit2()->text().toStdString(), "0");
    Retype(w.Edit2(), "1030");
    EXPECT_EQ(w.Edit2()->text().toStdString(), "1030");

    // 1030 passes the field's own check. The clash with the alarm of the other data set shows up
    // at the button, and the window stays open for a correction.
    dialogs_.ExpectMessage("同じ日付と設定時間があります");
    Press(w.Button1());
    EXPECT_TRUE(w.isVisible());
    Retype(w.Edit2(), "1031");
    Choose(w.ComboBox1(), 2);
    // The list reads its items on the second path, as every list does.
    EXPECT_EQ(speech_.recorder->Lines().back(), "SECOND\tダイアログ");
    dialogs_.ExpectYesNo(true, "アラーム設定を登録しますか");
    Press(w.Button1());
  });
  Menu("Ararm2");
  EXPECT_EQ(SimpleLines(), (std::vector<std::string>{"20050319,1031,2,チャイム.wav,0,1,1,"}));
  // The alarm put in before Start is still at index 0 and the new one follows it.
  ASSERT_EQ(app_.session.alarmList.size(), 2u);
  const ArarmType& added = app_.session.alarmList[1];
  EXPECT_TRUE(added.simple && added.active);
  EXPECT_EQ(added.time, 1031);
  EXPECT_EQ(added.kind, kDialogOnly);
  EXPECT_TRUE(app_.session.mainKeysActive);
}

TEST_F(AlarmWindowTest, TheCurrentDateAndTimeIsShownWholeAtEveryTextSize) {
  MakeDataSet("仕事");
  // Two-digit month, day, hour and minute give the widest text the field has to hold.
  clock_.Set(FromLocal(2005, 12, 31, 23, 59));
  for (const char* zoom : {"1", "4"}) {
    SCOPED_TRACE(zoom);
    Setting(haset::kZoomLevel, zoom);
    Start();
    OnWindow<TKantanArarmF>([&](TKantanArarmF& w) {
      QLineEdit* now = w.Edit1();
      EXPECT_EQ(now->text().toStdString(), "2005年12月31日23時59分");
      EXPECT_GE(now->contentsRect().width(), now->fontMetrics().horizontalAdvance(now->text()));
      // The window is modal, so Menu would not return unless the script closed it.
      QTest::keyClick(w.Edit2(), Qt::Key_Escape);
    });
    Menu("Ararm2");
  }
}

TEST_F(AlarmWindowTest, WithoutWaveFilesTheSoundOnlyKindIsRefusedAndTheOthersStoreTheNoFileItem) {
  // Undoes what the fixture's constructor set up. This has to happen before the window fills its
  // sound list.
  std::filesystem::remove_all(paths_.WaveFolder());
  MakeDataSet("仕事");
  Start();
  OnWindow<TKantanArarmF>([&](TKantanArarmF& w) {
    ASSERT_EQ(w.ComboBox2()->count(), 1);
    EXPECT_EQ(w.ComboBox2()->currentText().toStdString(), kNoWaveFile);
    Retype(w.Edit2(), "1100");
    Choose(w.ComboBox1(), 1);
    dialogs_.ExpectMessage("WAVEファイルがないのでWAVEのみには出来ません");
    Press(w.Button1());
    EXPECT_TRUE(SimpleLines().empty());
    // The refusal left the window open, so the same window can go on with the dialog-only kind.
    Choose(w.ComboBox1(), 2);
    dialogs_.ExpectYesNo(true);
    Press(w.Button1());
  });
  Menu("Ararm2");
  EXPECT_EQ(SimpleLines(), (std::vector<std::string>{"20050319,1100,2,WAVEファイルなし,0,1,1,"}));
}

TEST_F(AlarmWindowTest, EscapeOrNoWritesNothingAndLeavesTheMarks) {
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  TForm1& form = Start();
  OnWindow<TKantanArarmF>([&](TKantanArarmF& w) {
    Retype(w.Edit2(), "1100");
    dialogs_.ExpectYesNo(false);
    Press(w.Button1());
    // Answering no brings the user back to the window; Escape is what closes it.
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(w.Edit2(), Qt::Key_Escape);
  });
  Menu("Ararm2");
  OnWindow<TKantanArarmF>([&](TKantanArarmF& w) {
    Retype(w.Edit2(), "1100");
    w.Menus().Action("Exit1")->trigger();
    EXPECT_FALSE(w.isVisible());
  });
  Menu("Ararm2");
  OnWindow<TDataArarmF>([&](TDataArarmF& w) {
    Retype(w.Edit5(), "1100");
    QTest::keyClick(w.Edit5(), Qt::Key_Escape);
  });
  Menu("Ararm1");
  EXPECT_TRUE(SimpleLines().empty());
  EXPECT_TRUE(DataLines("仕事").empty());
  EXPECT_TRUE(app_.session.alarmList.empty());
  // An entry with an active alarm shows an A after its number, so a plain 1 means no mark was
  // added.
  EXPECT_EQ(form.NumberCellText(1), "1");
  EXPECT_EQ(app_.ReturnText(), "");
}

TEST_F(AlarmWindowTest, ANewEntryAlarmIsWrittenAndMarked) {
  MakeDataSet("仕事", {{20050319, 900, "一"}, {20050319, 1000, "二"}});
  clock_.Set(FromLocal(2005, 3, 19, 9, 30));
  TForm1& form = Start();
  // Moves to the second entry, whose number the window then shows.
  Key(Qt::Key_Down);
  OnWindow<TDataArarmF>([&](TDataArarmF& w) {
    EXPECT_TRUE(SaysLast("データアラーム設定 データ名 仕事"));
    EXPECT_EQ(w.Edit2()->text().toStdString(), "2");
    EXPECT_EQ(w.Edit3()->text().toStdString(), "2005年3月19日9時30分");
    EXPECT_EQ(w.Edit4()->text().toStdString(), "2005年 3月19日");
    EXPECT_EQ(w.Edit5()->text().toStdString(), "930");
    // There is no alarm to cancel yet.
    EXPECT_FALSE(w.Button2()->isEnabled());
    // Enter runs the field's check as leaving it does; the edit keys say what they did.
    w.Edit4()->setFocus(Qt::TabFocusReason);
    // Selecting everything makes the typed digits replace the date instead of adding to it.
    QTest::keyClick(w.Edit4(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(SaysLast("全て選択"));
    QTest::keyClicks(w.Edit4(), QStringLiteral("20050230"));
    dialogs_.ExpectMessage("日付入力エラー");
    QTest::keyClick(w.Edit4(), Qt::Key_Return);
    EXPECT_EQ(w.Edit4()->text().toStdString(), "20050230");
    // February 30 is refused on Enter and again when Tab tries to leave, so the message is
    // expected once for each. The text stays as typed and the focus does not move.
    dialogs_.ExpectMessage("日付入力エラー");
    Retype(w.Edit4(), "20050230");
    EXPECT_EQ(QApplication::focusWidget(), w.Edit4());
    Retype(w.Edit4(), "2005/3/21");
    EXPECT_EQ(w.Edit4()->text().toStdString(), "2005年 3月21日");
    Retype(w.Edit5(), "0800");
    EXPECT_EQ(w.Edit5()->text().toStdString(), "800");
    Choose(w.ComboBox2(), 1);
    dialogs_.ExpectYesNo(true, "アラーム設定を登録しますか");
    Press(w.Button1());
  });
  Menu("Ararm1");
  // The kind was not touched and stays 0. Slashes in the date and the leading zero of 0800 are
  // gone, and the line carries entry 2.
  EXPECT_EQ(DataLines("仕事"), (std::vector<std::string>{"20050321,800,0,ピピピ.wav,2,1,0,仕事"}));
  EXPECT_EQ(form.NumberCellText(2), "2A");
  EXPECT_EQ(form.NumberCellText(1), "1");
}

TEST_F(AlarmWindowTest, AnEntrysAlarmIsShownChangedAndCancelled) {
  MakeDataSet("仕事", {{20050319, 900, "一"}});
  WriteTextLines(paths_.DataFolder("仕事") / kAlarmFile,
                 {"20050320,1015,2,ピピピ.wav,1,1,0,仕事", "20050322,700,0,チャイム.wav,9,1,0,仕事"});
  // The same two alarms as in the file. The window and the mark work from this list while the file
  // is rewritten on its own, so the two have to agree at the start.
  app_.session.alarmList = {{20050320, 1015, 2, true, "ピピピ.wav", 1, "仕事", false},
                            {20050322, 700, 0, true, "チャイム.wav", 9, "仕事", false}};
  TForm1& form = Start();
  ASSERT_EQ(form.NumberCellText(1), "1A");
  OnWindow<TDataArarmF>([&](TDataArarmF& w) {
    EXPECT_EQ(w.Edit4()->text().toStdString(), "2005年 3月20日");
    EXPECT_EQ(w.Edit5()->text().toStdString(), "1015");
    EXPECT_EQ(w.ComboBox1()->currentIndex(), kDialogOnly);
    EXPECT_EQ(w.ComboBox2()->currentText().toStdString(), "ピピピ.wav");
    EXPECT_TRUE(w.Button2()->isEnabled());
    // Setting it unchanged would change nothing; another entry's minute is taken.
    dialogs_.ExpectMessage("同じ日付と設定時間があります");
    Press(w.Button1());
    // March 22 at 700 belongs to entry 9. Changing just the time to 1130 then frees the setting,
    // with the date kept.
    Retype(w.Edit4(), "20050322");
    Retype(w.Edit5(), "700");
    dialogs_.ExpectMessage("同じ日付と設定時間があります");
    Press(w.Button1());
    Retype(w.Edit5(), "1130");
    dialogs_.ExpectYesNo(true);
    Press(w.Button1());
  });
  Menu("Ararm1");
  // The changed line moves to the end of the file, while its record keeps index 0 in the list.
  EXPECT_EQ(DataLines("仕事"), (std::vector<std::string>{"20050322,700,0,チャイム.wav,9,1,0,仕事",
                                                         "20050322,1130,2,ピピピ.wav,1,1,0,仕事"}));
  ASSERT_EQ(app_.session.alarmList.size(), 2u);
  EXPECT_EQ(app_.session.alarmList[0].date, 20050322);
  EXPECT_EQ(app_.session.alarmList[0].time, 1130);
  EXPECT_EQ(form.NumberCellText(1), "1A");

  OnWindow<TDataArarmF>([&](TDataArarmF& w) {
    EXPECT_EQ(w.Edit5()->text().toStdString(), "1130");
    // Refusing the question must leave both the alarm and the window as they are, so the same
    // button can be pressed again.
    dialogs_.ExpectYesNo(false, "アラーム設定をキャンセルしますか");
    Press(w.Button2());
    EXPECT_TRUE(w.isVisible());
    dialogs_.ExpectYesNo(true, "アラーム設定をキャンセルしますか");
    Press(w.Button2());
  });
  Menu("Ararm1");
  // Cancelling takes away the line of entry 1 and its mark; entry 9 keeps its alarm.
  EXPECT_EQ(DataLines("仕事"), (std::vector<std::string>{"20050322,700,0,チャイム.wav,9,1,0,仕事"}));
  EXPECT_EQ(form.NumberCellText(1), "1");
  EXPECT_FALSE(HasActiveEntryAlarm(app_.session.alarmList, 1, "仕事"));
}

}  // namespace
}  // namespace tesma
