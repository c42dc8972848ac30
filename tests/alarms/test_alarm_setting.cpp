/*
 * Checks the rules behind the alarm setting windows without opening them: which sounds are
 * offered, when a setting is refused, and what setting or cancelling does to the file and the
 * list. A refusal is returned as the message text, empty when the alarm may be set. The file and
 * the list have to change together, so the tests that write look at both.
 */
#include <gtest/gtest.h>

#include "alarms/alarm_setting.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "test_support.h"

namespace tesma {
namespace {

TEST(WaveList, TheFilesOfTheFolderWholeAndInOrderOrTheNoFileItem) {
  test::TempFolder dir;
  EXPECT_EQ(WaveList(dir.Path()), (std::vector<std::string>{kNoWaveFile}));
  std::filesystem::create_directories(dir / "Wave" / "sub.wav");
  test::WriteBytes(dir / "Wave" / "readme.txt", "");
  // A folder named like a sound and a text file do not count as sounds, so the list still has just
  // the no-file item.
  EXPECT_EQ(WaveList(dir.Path()), (std::vector<std::string>{kNoWaveFile}));
  for (const char* name : {"b.wav", "A.WAV", "my chime.wav", "x,y.wav", "\xF0\x9F\x94\x94.wav", "チャイム.wav"}) {
    test::WriteBytes(dir / "Wave" / name, "RIFF");
  }
  // Once a real sound is there, readme.txt is listed too, but the folder sub.wav is not. The name
  // with a comma is left out, as a comma separates the items of an alarm line, and so is the emoji
  // name, which CP932 cannot encode.
  EXPECT_EQ(WaveList(dir.Path()),
            (std::vector<std::string>{"A.WAV", "b.wav", "my chime.wav", "readme.txt", "チャイム.wav"}));
}

TEST(SimpleAlarmSetting, RefusalsAndTheLineWritten) {
  const AlarmList list = {{20050319, 930, 0, false, "a.wav", 5, "趣味", false}};
  // The alarm at 930 is inactive and belongs to a data set, and still it blocks the minute for a
  // simple alarm.
  EXPECT_EQ(SimpleAlarmRefusal(list, 20050319, 930, kDialogOnly, "a.wav"), kSameTimeMessage);
  EXPECT_EQ(SimpleAlarmRefusal(list, 20050319, 931, kWaveOnly, kNoWaveFile), kNoWaveForWaveOnlyMessage);
  // Without a sound file the dialog can still appear, so just the sound-only kind is refused.
  EXPECT_EQ(SimpleAlarmRefusal(list, 20050319, 931, kWaveAndDialog, kNoWaveFile), "");
  EXPECT_EQ(SimpleAlarmRefusal(list, 20050320, 930, kWaveOnly, "a.wav"), "");

  test::TempFolder dir;
  Paths paths(dir.Path());
  AlarmList added;
  // The time comes as the text of the field: 905 goes into the line without a leading zero and
  // into the record as a number. Midnight is 0.
  AddSimpleAlarm(added, paths, 20050319, "905", kDialogOnly, kNoWaveFile);
  AddSimpleAlarm(added, paths, 20050319, "0", kWaveOnly, "a.wav");
  EXPECT_EQ(ReadTextLines(paths.File(kAlarmFile)),
            (std::vector<std::string>{"20050319,905,2,WAVEファイルなし,0,1,1,", "20050319,0,1,a.wav,0,1,1,"}));
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].time, 905);
  EXPECT_TRUE(added[0].active && added[0].simple);
  EXPECT_EQ(added[0].dataName, "");
  EXPECT_EQ(added[1].kind, kWaveOnly);
}

TEST(DataAlarmSetting, AnotherAlarmOfTheMinuteRefusesTheOwnOneOnlyWhenNothingChanges) {
  const AlarmList list = {{20050320, 930, 0, true, "a.wav", 5, "仕事", false},
                          {20050320, 1000, 0, true, "a.wav", 0, "", true}};
  const OpenedDataAlarm own = OpenDataAlarm(list, 5, "仕事");
  EXPECT_EQ(own.date, 20050320);
  EXPECT_EQ(own.time, 930);
  EXPECT_EQ(own.sound, "a.wav");
  // The same entry number in another data set has no alarm, which shows as entryId 0.
  EXPECT_EQ(OpenDataAlarm(list, 5, "趣味").entryId, 0);
  const OpenedDataAlarm none;
  struct Case {
    // A reference, so own and none must outlive the table of cases.
    const OpenedDataAlarm& opened;
    std::int32_t time;
    int kind;
    const char* sound;
    const char* refusal;
  } cases[] = {
      {none, 930, 0, "a.wav", kSameTimeMessage},  // a new alarm on the entry 5's minute
      {none, 930, 2, "b.wav", kSameTimeMessage},
      {own, 930, 0, "a.wav", kSameTimeMessage},   // nothing would change
      {own, 930, 2, "a.wav", ""},                 // the kind changes
      {own, 930, 0, "b.wav", ""},                 // the sound changes
      {own, 1000, 2, "b.wav", kSameTimeMessage},  // the simple alarm's minute
      {none, 1100, kWaveOnly, kNoWaveFile, kNoWaveForWaveOnlyMessage},
      {none, 1100, kDialogOnly, kNoWaveFile, ""},
  };
  for (const Case& c : cases) {
    // Example: entry 5 opened at 930 with kind 0 and a.wav is refused if all stays the same, but
    // allowed with kind 2, since the alarm on that minute is its own. Moved to 1000 it meets the
    // simple alarm and is refused whatever else changes.
    EXPECT_EQ(DataAlarmRefusal(list, c.opened, "仕事", 20050320, c.time, c.kind, c.sound), c.refusal)
        << c.time << " " << c.kind << " " << c.sound;
  }
}

TEST(DataAlarmSetting, SettingReplacesTheEntrysLineAndRecordAndCancellingRemovesThem) {
  test::TempFolder dir;
  Paths paths(dir.Path());
  std::filesystem::create_directories(paths.DataFolder("仕事"));
  const auto file = paths.DataFolder("仕事") / kAlarmFile;
  WriteTextLines(file, {"20050320,930,0,a.wav,5,1,0,仕事", "20050321,800,0,a.wav,6,1,0,仕事"});
  AlarmList list = {{20050320, 930, 0, true, "a.wav", 5, "仕事", false},
                    {20050321, 800, 0, true, "a.wav", 6, "仕事", false}};

  // In the file the old line of entry 5 is removed and the new one appended, so entry 6 moves up.
  // In the list the record is changed in place and stays at index 0, so the two orders differ
  // afterwards.
  SetDataAlarm(list, paths, "仕事", OpenDataAlarm(list, 5, "仕事"), 5, 20050322, "1015", kDialogOnly, "b.wav");
  EXPECT_EQ(ReadTextLines(file),
            (std::vector<std::string>{"20050321,800,0,a.wav,6,1,0,仕事", "20050322,1015,2,b.wav,5,1,0,仕事"}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].date, 20050322);
  EXPECT_EQ(list[0].time, 1015);
  EXPECT_EQ(list[0].kind, kDialogOnly);
  EXPECT_EQ(list[0].dataName, "仕事");
  EXPECT_TRUE(list[0].active);

  // Entry 7 has no alarm yet, so there is nothing to replace and both the file and the list grow
  // by one.
  SetDataAlarm(list, paths, "仕事", OpenDataAlarm(list, 7, "仕事"), 7, 20050323, "0", kWaveOnly, "a.wav");
  EXPECT_EQ(ReadTextLines(file).back(), "20050323,0,1,a.wav,7,1,0,仕事");
  EXPECT_EQ(list.size(), 3u);

  CancelDataAlarm(list, paths, "仕事", 5);
  EXPECT_FALSE(HasActiveEntryAlarm(list, 5, "仕事"));
  EXPECT_EQ(ReadTextLines(file),
            (std::vector<std::string>{"20050321,800,0,a.wav,6,1,0,仕事", "20050323,0,1,a.wav,7,1,0,仕事"}));
}

}  // namespace
}  // namespace tesma
