/*
 * Drives the alarm check of a real main window with a clock set by the tests. Each test writes
 * alarm files, starts the window at a chosen time and then steps the check by hand, looking at the
 * sounds asked for, the boxes shown, the lines left in the files and the "A" marks in the number
 * column. One test lets the real timer run instead, to show that a modal window does not stop it.
 * The last test needs no main window and exercises the sound service alone.
 */
#include <QAudioDevice>
#include <QDialog>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include "../main/main_form_fixture.h"
#include "alarms/alarm_con.h"
#include "alarms/alarm_list.h"
#include "alarms/qt_sound.h"

namespace tesma {
namespace {

// The real sound service, with the system beep counted and every file it was asked to play kept.
class ListenedSound : public Sound {
 public:
  void Play(const std::filesystem::path& waveFile) override {
    // Recorded before it is passed on, so the list holds the requested path whether or not it can
    // be played.
    played.push_back(waveFile);
    real.Play(waveFile);
  }
  int beeps = 0;
  std::vector<std::filesystem::path> played;
  QtSound real{[this] { ++beeps; }};
};

class AlarmFiringTest : public MainFormTest {
 protected:
  AlarmFiringTest() {
    std::filesystem::create_directories(paths_.WaveFolder());
    // A bare header without sound data: the file exists under its name, which is what the path
    // checks need.
    test::WriteBytes(paths_.WaveFolder() / "チャイム.wav", "RIFF\0\0\0\0WAVE");
  }

  // The main window with its alarm work, started at the given time of 19 March 2005. The test moves
  // the clock and runs the one-second check itself.
  TForm1& StartAt(int hour, int minute, int second) {
    // The clock is set before the window and its alarms exist, because loading already purges
    // lines by the current time.
    clock_.Set(FromLocal(2005, 3, 19, hour, minute, second));
    form_ = std::make_unique<TForm1>(app_);
    alarms_ = AttachAlarms(*form_, sound_);
    // Stops the real timer, so that checks happen only in TickAt unless a test starts it again.
    alarms_->Timer().stop();
    form_->show();
    // Also ends when the window has closed itself; in that case there is no announcement to wait
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->Ready() || !form_->isVisible(); }, 5000));
    if (form_->isVisible()) WaitForAnnouncement();
    return *form_;
  }
  void TickAt(int hour, int minute, int second) {
    clock_.Set(FromLocal(2005, 3, 19, hour, minute, second));
    alarms_->Timer2Timer();
  }
  std::vector<std::string> Lines(const std::filesystem::path& file) { return ReadTextLines(file); }
  // Needs at least one shown prompt, since back() of an empty list is undefined.
  const ScriptedDialogs::Shown& LastPrompt() { return dialogs_.ShownPrompts().back(); }

  ListenedSound sound_;
  AlarmCon* alarms_ = nullptr;
};

TEST_F(AlarmFiringTest, AnAlarmOfTheStartMinuteAndOneOfYesterdayArePurgedAndNeverFire) {
  MakeDataSet("仕事");
  // The second field is the time as hour times 100 plus minute, so 1030 is 10:30. At the start
  // time of 10:00:30 the line for 1000 counts as past although its minute is still running.
  WriteTextLines(paths_.File(kAlarmFile), {"20050319,1000,0,チャイム.wav,0,1,1,", "20050318,1030,0,チャイム.wav,0,1,1,",
                                           "20050319,1030,2,チャイム.wav,0,1,1,"});
  StartAt(10, 0, 30);
  EXPECT_EQ(Lines(paths_.File(kAlarmFile)), (std::vector<std::string>{"20050319,1030,2,チャイム.wav,0,1,1,"}));
  ASSERT_EQ(app_.session.alarmList.size(), 1u);
  EXPECT_EQ(app_.session.alarmList[0].time, 1030);
  // Still inside the minute of the purged alarm, so a purge of the file alone, with the alarm left
  // in the list, would show up here.
  TickAt(10, 0, 31);
  TickAt(10, 1, 0);
  EXPECT_TRUE(sound_.played.empty());
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(AlarmFiringTest, TwoAlarmsOfOneMinuteFireOneTickApartEachWithItsSoundAndBox) {
  MakeDataSet("仕事");
  WriteTextLines(paths_.File(kAlarmFile), {"20050319,1000,0,CHIME.wav,0,1,1,", "20050319,1000,2,チャイム.wav,0,1,1,",
                                           "20050319,1001,2,チャイム.wav,0,1,1,"});
  StartAt(9, 59, 59);
  TickAt(9, 59, 59);
  EXPECT_TRUE(sound_.played.empty());

  dialogs_.ExpectMessage("予約時間の10時 0分になりました");
  TickAt(10, 0, 0);
  EXPECT_EQ(LastPrompt().title, "テスマ2簡単アラーム");
  // No such file: the beep stands in.
  EXPECT_EQ(sound_.played, (std::vector<std::filesystem::path>{{}}));
  EXPECT_EQ(sound_.beeps, 1);
  // The purge took both lines of the minute; the second alarm still fires from the list.
  EXPECT_EQ(Lines(paths_.File(kAlarmFile)), (std::vector<std::string>{"20050319,1001,2,チャイム.wav,0,1,1,"}));

  dialogs_.ExpectMessage("予約時間の10時 0分になりました");
  TickAt(10, 0, 1);
  ASSERT_EQ(sound_.played.size(), 2u);
  EXPECT_EQ(sound_.played[1], paths_.WaveFolder() / "チャイム.wav");
  // A third check within the same minute finds nothing more to fire.
  TickAt(10, 0, 2);
  EXPECT_EQ(dialogs_.ShownPrompts().size(), 2u);
  EXPECT_EQ(sound_.played.size(), 2u);
}

TEST_F(AlarmFiringTest, ADialogAlarmWithoutAWaveFileBeepsAndShowsItsBox) {
  MakeDataSet("仕事");
  // The time 905 is 9:05, written without a leading zero. The check below comes at second 10, so
  // an alarm does not depend on being met at second 0.
  WriteTextLines(paths_.File(kAlarmFile), {"20050319,905,2,WAVEファイルなし,0,1,1,"});
  StartAt(9, 0, 0);
  dialogs_.ExpectMessage("予約時間の9時 5分になりました");
  TickAt(9, 5, 10);
  EXPECT_EQ(LastPrompt().title, "テスマ2簡単アラーム");
  EXPECT_EQ(sound_.beeps, 1);
}

TEST_F(AlarmFiringTest, AfterFiringTheLineIsGoneAndSoIsTheMarkOfTheEntry) {
  MakeDataSet("仕事", {{20050319, 900, "一"}, {20050319, 1000, "二"}});
  // The fifth field is the entry's number: today's alarm belongs to entry 2 and tomorrow's to
  // entry 1. Only the fired one may lose its line and its mark.
  WriteTextLines(paths_.DataFolder("仕事") / kAlarmFile,
                 {"20050319,1000,1,チャイム.wav,2,1,0,仕事", "20050320,800,0,チャイム.wav,1,1,0,仕事"});
  TForm1& form = StartAt(9, 59, 30);
  EXPECT_EQ(form.NumberCellText(1), "1A");
  EXPECT_EQ(form.NumberCellText(2), "2A");
  // Kind 1: the sound only.
  TickAt(10, 0, 0);
  EXPECT_EQ(sound_.played, (std::vector<std::filesystem::path>{paths_.WaveFolder() / "チャイム.wav"}));
  EXPECT_EQ(form.NumberCellText(2), "2");
  EXPECT_EQ(form.RawCellText(0, 2), "2");
  EXPECT_EQ(form.NumberCellText(1), "1A");
  EXPECT_EQ(Lines(paths_.DataFolder("仕事") / kAlarmFile),
            (std::vector<std::string>{"20050320,800,0,チャイム.wav,1,1,0,仕事"}));
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(AlarmFiringTest, ADataAlarmOfAnotherDataSetFiresAndShowsThatDataSetsEntry) {
  MakeDataSet("A", {{20050319, 900, "Aの予定"}});
  MakeDataSet("B", {{20050319, 930, "歯医者", false, "メモは出ない", 1}});
  Setting(haset::kCurrentDataName, "A");
  // The connection is pointed at B just to add the choice text and is closed again before the
  // window starts with A as the current data set.
  store_.M1db().PointAt(paths_.DataFolder("B"));
  store_.M1db().Execute("INSERT INTO SelectTable (id, selectSyu, SelectStr) VALUES (1, 1, '病院')");
  store_.M1db().Disconnect();
  // The ninth item chooses the fields of the box; the memo never shows.
  WriteTextLines(
      paths_.DataFolder("B") / "kihon.dat",
      {"[定義]", "1=idno,番号,,0,0,0,0,0,1", "2=timeline,日付,,1,0,1,1,0,1", "3=time1,開始時刻,,1,0,1,1,0,1",
       "4=time2,終了時刻,,1,0,1,1,0,1", "5=koumoku1,件名,用件,1,1,1,1,0,1", "6=koumoku2,場所,,1,1,1,1,1,0",
       "7=select1,分類1,,1,0,1,1,0,1", "8=url,URL,,0,0,1,1,0,1", "9=memo,メモ,,0,1,1,1,0,1", "[定義終わり]"});
  WriteTextLines(paths_.DataFolder("B") / kAlarmFile,
                 {"20050319,1000,0,チャイム.wav,1,1,0,B", "20050319,1001,2,チャイム.wav,2,1,0,B"});
  TForm1& form = StartAt(9, 59, 0);
  ASSERT_EQ(form.App().store.CurrentDataName(), "A");
  // B's alarm for A's entry 1 carries no mark in A.
  EXPECT_EQ(form.NumberCellText(1), "1");

  // The box follows B's definitions: koumoku1 appears under its third item, "用件", koumoku2 is left
  // out because its ninth item is 0, and the empty end time keeps its label. Choice 1 of list 1 is
  // resolved to the text inserted above.
  dialogs_.ExpectMessage(
      "番号 : 1\r\n日付 : 2005年 3月19日\r\n開始時刻 : 9時30分\r\n終了時刻 : \r\n用件 : 歯医者\r\n分類1 : 病院\r\nURL "
      ": \r\n");
  TickAt(10, 0, 0);
  EXPECT_EQ(LastPrompt().title, "テスマ2データアラーム");
  // Showing an entry of B must leave A as the current data set and its loaded view untouched.
  EXPECT_EQ(form.App().store.CurrentDataName(), "A");
  EXPECT_EQ(form.ViewEntries().at(0).koumoku[0], "Aの予定");
  // Entry 2 is not in B: its alarm sounds, and no box opens.
  TickAt(10, 1, 0);
  EXPECT_EQ(sound_.played.size(), 2u);
  EXPECT_EQ(dialogs_.ShownPrompts().size(), 1u);
  EXPECT_EQ(Lines(paths_.DataFolder("B") / kAlarmFile), std::vector<std::string>{});
}

TEST_F(AlarmFiringTest, ASwitchOfDataSetLoadsTheFilesAgainAndMarksOnlyItsOwnEntries) {
  MakeDataSet("仕事", {{20050319, 900, "会議"}});
  MakeDataSet("趣味", {{20050319, 700, "釣り"}});
  Setting(haset::kCurrentDataName, "仕事");
  WriteTextLines(paths_.DataFolder("趣味") / kAlarmFile, {"20050319,1100,0,チャイム.wav,1,1,0,趣味"});
  TForm1& form = StartAt(10, 0, 0);
  EXPECT_EQ(form.NumberCellText(1), "1");
  // The alarm of the data set that is not current is loaded as well; it just marks nothing in this
  // view.
  ASSERT_EQ(app_.session.alarmList.size(), 1u);
  // Written by another program meanwhile: the next load finds it, and the past line goes.
  WriteTextLines(paths_.DataFolder("趣味") / kAlarmFile,
                 {"20050318,1100,0,チャイム.wav,1,1,0,趣味", "20050319,1200,2,チャイム.wav,1,1,0,趣味"});
  std::string item;
  // The menu entry is found by its visible text, because Menu takes the object name.
  for (QAction* a : form.Menu("file7")->actions()) {
    if (a->text().toStdString() == "趣味") item = a->objectName().toStdString();
  }
  Menu(item);
  ASSERT_EQ(store_.CurrentDataName(), "趣味");
  ASSERT_EQ(app_.session.alarmList.size(), 1u);
  EXPECT_EQ(app_.session.alarmList[0].time, 1200);
  EXPECT_EQ(app_.session.alarmList[0].dataName, "趣味");
  EXPECT_EQ(form.NumberCellText(1), "1A");
  EXPECT_EQ(Lines(paths_.DataFolder("趣味") / kAlarmFile),
            (std::vector<std::string>{"20050319,1200,2,チャイム.wav,1,1,0,趣味"}));
}

TEST_F(AlarmFiringTest, AFileThatDoesNotReadIsNamedAndTheOtherAlarmsStillFire) {
  MakeDataSet("仕事");
  const auto broken = paths_.DataFolder("仕事") / kAlarmFile;
  // The byte \x82 is what keeps this file from being read. It must come through unchanged, which
  // the byte comparison below checks, so a failed read may not lead to a rewrite.
  test::WriteBytes(broken, "20050319,1100,0,\x82,1,1,0,\r\n");
  WriteTextLines(paths_.File(kAlarmFile), {"20050319,1000,2,チャイム.wav,0,1,1,"});
  dialogs_.ExpectMessage();
  StartAt(9, 59, 0);
  EXPECT_NE(dialogs_.ShownPrompts().at(0).text.find(broken.string()), std::string::npos);
  EXPECT_EQ(test::ReadBytes(broken), "20050319,1100,0,\x82,1,1,0,\r\n");
  ASSERT_EQ(app_.session.alarmList.size(), 1u);

  // The simple file spoilt meanwhile: the alarm still sounds and shows, and then the file is named.
  test::WriteBytes(paths_.File(kAlarmFile), "\x82");
  // Two prompts are expected in this order: the alarm's box, then the message naming the file. A
  // failing purge must not hold back the alarm itself.
  dialogs_.ExpectMessage("予約時間の10時 0分になりました").ExpectMessage();
  TickAt(10, 0, 0);
  EXPECT_EQ(sound_.played.size(), 1u);
  EXPECT_NE(LastPrompt().text.find(paths_.File(kAlarmFile).string()), std::string::npos);
  EXPECT_EQ(test::ReadBytes(paths_.File(kAlarmFile)), "\x82");
}

TEST_F(AlarmFiringTest, TheCheckKeepsTickingWhileAModalWindowIsOpen) {
  MakeDataSet("仕事");
  WriteTextLines(paths_.File(kAlarmFile), {"20050319,1000,2,チャイム.wav,0,1,1,"});
  StartAt(9, 59, 59);
  // The timer starts here, but its ticks are delivered only once exec runs the event loop, by
  // which time the clock stands at 10:00:00.
  alarms_->Timer().start();
  dialogs_.ExpectMessage("予約時間の10時 0分になりました");
  clock_.Set(FromLocal(2005, 3, 19, 10, 0, 0));
  QDialog modal(form_.get());
  QTimer watch;
  watch.setInterval(50);
  // Polls every 50 ms and accepts the dialog once the alarm's box has been shown, so Accepted
  // proves that a tick came through.
  QObject::connect(&watch, &QTimer::timeout, &modal, [&] {
    if (!dialogs_.ShownPrompts().empty()) modal.accept();
  });
  // Ends the dialog with Rejected after five seconds, so a missing alarm fails the test instead of
  // hanging it.
  QTimer::singleShot(5000, &modal, &QDialog::reject);
  watch.start();
  EXPECT_EQ(modal.exec(), QDialog::Accepted);
  EXPECT_EQ(LastPrompt().title, "テスマ2簡単アラーム");
}

TEST(QtSoundTest, WhatCannotBePlayedBeepsAndTheMadeSoundsDecode) {
  test::TempFolder dir;
  // This file starts like a WAVE file and turns into garbage after that, unlike text.wav, which
  // lacks even the RIFF mark.
  test::WriteBytes(dir / "broken.wav", "RIFF....WAVEfmt garbage that is no wave format");
  test::WriteBytes(dir / "text.wav", "これは音ではありません");
  int beeps = 0;
  QtSound sound([&] { ++beeps; });
  sound.Play({});
  sound.Play(dir / "missing.wav");
  sound.Play(dir / "text.wav");
  // An empty path, a missing file and plain text have all beeped by the time Play returns.
  EXPECT_EQ(beeps, 3);
  sound.Play(dir / "broken.wav");
  // Here the beep may come later, so the test waits for it, and then for the failed sound to leave
  // the count of playing ones.
  EXPECT_TRUE(QTest::qWaitFor([&] { return beeps == 4; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return sound.Playing() == 0; }, 3000));

  // The program folder's own sounds, as the build made them.
  const std::filesystem::path wave = std::filesystem::path(TESMA_APP_DIR) / "Wave";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(wave)) {
    SCOPED_TRACE(entry.path().string());
    ++count;
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(QString::fromStdString(entry.path().string())));
    // QSoundEffect loads in the background, so the status means something only after Loading has
    // ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return effect.status() != QSoundEffect::Loading; }, 3000));
    EXPECT_EQ(effect.status(), QSoundEffect::Ready);
  }
  // Keeps the loop from passing without having checked anything, as it would with an empty folder.
  EXPECT_GE(count, 2);
  // With an audio device a sound plays; without one the beep stands in.
  beeps = 0;
  sound.Play(wave / "チャイム.wav");
  if (QMediaDevices::defaultAudioOutput().isNull()) {
    EXPECT_EQ(beeps, 1);
  } else {
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound.Playing() == 0; }, 5000));
    EXPECT_EQ(beeps, 0);
  }
}

}  // namespace
}  // namespace tesma
