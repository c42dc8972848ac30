#include <gtest/gtest.h>

#include "alarms/alarm_list.h"
#include "common/text_file.h"
#include "test_support.h"

namespace tesma {
namespace {

TEST(EntryAlarms, OnlyTheFirstLineOfTheEntryLeavesTheFile) {
  test::TempFolder dir;
  const auto file = dir / kAlarmFile;
  WriteTextLines(file, {"20050319,930,0,chime.wav,17,1,0,仕事", "20050320,1000,2,WAVEファイルなし,170,1,0,仕事",
                        "20050321,800,0,chime.wav,17,1,0,仕事", "20050319,1330,1,chime.wav,0,1,1,"});
  RemoveEntryAlarmLine(17, file);
  EXPECT_EQ(ReadTextLines(file),
            (std::vector<std::string>{"20050320,1000,2,WAVEファイルなし,170,1,0,仕事",
                                      "20050321,800,0,chime.wav,17,1,0,仕事", "20050319,1330,1,chime.wav,0,1,1,"}));
  RemoveEntryAlarmLine(99, file);
  EXPECT_EQ(ReadTextLines(file).size(), 3u);
  RemoveEntryAlarmLine(17, dir / "missing.ini");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));
}

TEST(EntryAlarms, DeactivationTouchesTheFirstAlarmOfThatDataSetOnly) {
  AlarmList list = {{20050319, 930, 0, true, "a.wav", 17, "趣味", false},
                    {20050319, 930, 0, true, "a.wav", 17, "仕事", false},
                    {20050320, 930, 0, true, "a.wav", 17, "仕事", false}};
  EXPECT_TRUE(HasActiveEntryAlarm(list, 17, "仕事"));
  DeactivateEntryAlarm(list, 17, "仕事");
  EXPECT_TRUE(list[0].active);
  EXPECT_FALSE(list[1].active);
  EXPECT_TRUE(list[2].active);
  EXPECT_TRUE(HasActiveEntryAlarm(list, 17, "仕事"));
  EXPECT_FALSE(HasActiveEntryAlarm(list, 18, "仕事"));
}

}  // namespace
}  // namespace tesma
