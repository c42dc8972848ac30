/*
 * Checks how alarms pass between text lines, the in-memory list and the files that keep them. A
 * line becomes a record and goes back to the same text, loading gathers the simple alarm file and
 * those in the data set folders while dropping lines whose minute has come, and an SQLite alarm
 * table is moved into the same files. Tests that touch files work in a temporary folder, and the
 * current date and time are passed in as numbers such as 20050319 and 1000, so results do not
 * depend on the day of the run.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "alarms/alarm_list.h"
#include "alarms/earlier_alarm_table.h"
#include "common/clock.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "test_support.h"

namespace tesma {
namespace {

TEST(EntryAlarms, OnlyTheFirstLineOfTheEntryLeavesTheFile) {
  test::TempFolder dir;
  const auto file = dir / kAlarmFile;
  // The fifth item is the entry number, so 17 matches the first and third lines and just the first
  // may go. The simple alarm at the end carries entry 0.
  WriteTextLines(file, {"20050319,930,0,chime.wav,17,1,0,仕事", "20050320,1000,2,WAVEファイルなし,170,1,0,仕事",
                        "20050321,800,0,chime.wav,17,1,0,仕事", "20050319,1330,1,chime.wav,0,1,1,"});
  RemoveEntryAlarmLine(17, file);
  EXPECT_EQ(ReadTextLines(file),
            (std::vector<std::string>{"20050320,1000,2,WAVEファイルなし,170,1,0,仕事",
                                      "20050321,800,0,chime.wav,17,1,0,仕事", "20050319,1330,1,chime.wav,0,1,1,"}));
  // No line holds entry 99, so the three remaining lines stay. A missing file is no error either,
  // and the removal must not create it.
  RemoveEntryAlarmLine(99, file);
  EXPECT_EQ(ReadTextLines(file).size(), 3u);
  RemoveEntryAlarmLine(17, dir / "missing.ini");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));
}

TEST(EntryAlarms, DeactivationTouchesTheFirstAlarmOfThatDataSetOnly) {
  // A record orders its fields differently from a line: active comes fourth here, before the
  // sound, but sixth in a line. All three records share entry 17, so the data set name has to rule
  // out the first.
  AlarmList list = {{20050319, 930, 0, true, "a.wav", 17, "趣味", false},
                    {20050319, 930, 0, true, "a.wav", 17, "仕事", false},
                    {20050320, 930, 0, true, "a.wav", 17, "仕事", false}};
  EXPECT_TRUE(HasActiveEntryAlarm(list, 17, "仕事"));
  DeactivateEntryAlarm(list, 17, "仕事");
  EXPECT_TRUE(list[0].active);
  EXPECT_FALSE(list[1].active);
  EXPECT_TRUE(list[2].active);
  // The entry still counts as having an alarm because list[2] is active. The next call has to pass
  // over list[1], which is already off, or list[2] could not be cancelled.
  EXPECT_TRUE(HasActiveEntryAlarm(list, 17, "仕事"));
  EXPECT_FALSE(HasActiveEntryAlarm(list, 18, "仕事"));
  // The alarm that already went off stands first; the one still to come is the one cancelled.
  DeactivateEntryAlarm(list, 17, "仕事");
  EXPECT_FALSE(list[2].active);
  EXPECT_TRUE(list[0].active);
}

TEST(AlarmFiles, PurgeKeepsOnlyLinesLaterThanThisMinute) {
  test::TempFolder dir;
  const auto file = dir / kAlarmFile;
  WriteTextLines(file, {"20050318,2359,0,a.wav,0,1,1,",    // yesterday
                        "20050319,959,0,a.wav,0,1,1,",     // earlier today
                        "20050319,1000,0,a.wav,0,1,1,",    // this minute
                        "20050319,1001,0,a.wav,0,1,1,",    // the next minute
                        "20050320,0,2,a.wav,17,1,0,仕事",  // tomorrow at midnight
                        "壊れた行",                        // reads as 0s
                        ""});
  // The date decides first and the time counts within the same day: 20050320 at 0 is later than
  // 20050319 at 1000, while 959 and 1000 itself go. The lines kept are returned as well as written
  // back, in their old order.
  EXPECT_EQ(PurgeAlarmFile(file, 20050319, 1000),
            (std::vector<std::string>{"20050319,1001,0,a.wav,0,1,1,", "20050320,0,2,a.wav,17,1,0,仕事"}));
  EXPECT_EQ(ReadTextLines(file),
            (std::vector<std::string>{"20050319,1001,0,a.wav,0,1,1,", "20050320,0,2,a.wav,17,1,0,仕事"}));
  // The line has 28 characters, and CR and LF make it 30. ReadTextLines gives lines without their
  // endings, so the raw bytes are compared here.
  EXPECT_EQ(test::ReadBytes(file).substr(0, 30), "20050319,1001,0,a.wav,0,1,1,\r\n");
}

TEST(AlarmFiles, LinesReadAsTheirItemsAndWriteBackTheSame) {
  const ArarmType data = AlarmOfLine("20050319,930,0,chime.wav,17,1,0,work", "仕事");
  EXPECT_EQ(data.date, 20050319);
  EXPECT_EQ(data.time, 930);
  EXPECT_EQ(data.kind, 0);
  EXPECT_EQ(data.sound, "chime.wav");
  EXPECT_EQ(data.entryId, 17);
  EXPECT_TRUE(data.active);
  EXPECT_FALSE(data.simple);
  // The folder names the data set, not item 8.
  EXPECT_EQ(data.dataName, "仕事");
  EXPECT_EQ(AlarmLineText(data), "20050319,930,0,chime.wav,17,1,0,仕事");

  const ArarmType simple = AlarmOfLine("20050319,1330,1,chime.wav,0,1,1,", "");
  EXPECT_TRUE(simple.simple);
  EXPECT_EQ(AlarmLineText(simple), "20050319,1330,1,chime.wav,0,1,1,");

  // Reading is lenient: separators inside the date and time are skipped, giving 20050319 and 930,
  // a kind that is no number becomes 0, and a missing eighth item does no harm. The sixth item, 0,
  // makes the alarm inactive.
  const ArarmType inactive = AlarmOfLine("2005/03/19,9:30,x,,0,0,1", "");
  EXPECT_EQ(inactive.date, 20050319);
  EXPECT_EQ(inactive.time, 930);
  EXPECT_EQ(inactive.kind, 0);
  EXPECT_FALSE(inactive.active);
}

TEST(AlarmFiles, ExistsAtAnyAlarmOfAnyDataSetActiveOrNot) {
  const AlarmList list = {{20050319, 930, 0, false, "a.wav", 17, "趣味", false},
                          {20050320, 1000, 1, true, "a.wav", 0, "", true}};
  EXPECT_TRUE(AlarmExistsAt(list, 20050319, 930));
  EXPECT_TRUE(AlarmExistsAt(list, 20050320, 1000));
  // The date belongs to the first alarm and the time to the second. Both have to match in one
  // record.
  EXPECT_FALSE(AlarmExistsAt(list, 20050319, 1000));
  EXPECT_FALSE(AlarmExistsAt({}, 20050319, 930));
}

TEST(AlarmFiles, LoadingPurgesEveryFileAndNamesTheFolderOfEachLine) {
  test::TempFolder dir;
  Paths paths(dir.Path());
  WriteTextLines(paths.File(kAlarmFile), {"20050318,900,0,a.wav,0,1,1,", "20050319,1100,2,a.wav,0,1,1,"});
  std::filesystem::create_directories(paths.DataFolder("仕事"));
  std::filesystem::create_directories(paths.DataFolder("空"));
  std::filesystem::create_directories(paths.DataFolder("壊れ"));
  // The first line is due this very minute and is purged. The second names 別名 in item 8, yet its
  // record must get 仕事, the folder it was found in, while the text in the file stays as written.
  WriteTextLines(paths.DataFolder("仕事") / kAlarmFile,
                 {"20050319,1000,0,b.wav,5,1,0,仕事", "20050321,800,0,b.wav,6,1,0,別名"});
  // In CP932 the byte 0x82 starts a two-byte character and a comma cannot be its second byte, so
  // the file fails to decode.
  test::WriteBytes(paths.DataFolder("壊れ") / kAlarmFile, "20050321,800,0,\x82,6,1,0,\r\n");

  std::vector<std::string> problems;
  const AlarmList list = LoadAlarmFiles(paths, 20050319, 1000, problems);
  // Simple alarms come first in the list, then those of the data sets. The size is asserted
  // because the checks below index both records.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].simple);
  EXPECT_EQ(list[0].time, 1100);
  EXPECT_EQ(list[0].dataName, "");
  EXPECT_EQ(list[1].entryId, 6);
  EXPECT_EQ(list[1].dataName, "仕事");
  EXPECT_EQ(ReadTextLines(paths.File(kAlarmFile)), (std::vector<std::string>{"20050319,1100,2,a.wav,0,1,1,"}));
  EXPECT_EQ(ReadTextLines(paths.DataFolder("仕事") / kAlarmFile),
            (std::vector<std::string>{"20050321,800,0,b.wav,6,1,0,別名"}));
  EXPECT_FALSE(std::filesystem::exists(paths.DataFolder("空") / kAlarmFile));
  // The file that does not read stays as it was, and the user is told which one it is.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find((paths.DataFolder("壊れ") / kAlarmFile).string()), std::string::npos);
  EXPECT_EQ(test::ReadBytes(paths.DataFolder("壊れ") / kAlarmFile), "20050321,800,0,\x82,6,1,0,\r\n");
}

TEST(AlarmFiles, WaveFilesAreFoundWithoutRegardToCaseAndNeverOutsideTheFolder) {
  test::TempFolder dir;
  std::filesystem::create_directories(dir / "Wave");
  test::WriteBytes(dir / "Wave" / "Chime.WAV", "RIFF");
  test::WriteBytes(dir / "secret.wav", "RIFF");
  EXPECT_EQ(FindWaveFile(dir.Path(), "Chime.WAV"), dir / "Wave" / "Chime.WAV");
  // The path returned has the spelling found on disk, not the one asked for.
  EXPECT_EQ(FindWaveFile(dir.Path(), "chime.wav"), dir / "Wave" / "Chime.WAV");
  // secret.wav does exist one level above Wave, so joining the name to the folder without a check
  // would find it. An absolute name is just as risky, since appending one to a std::filesystem
  // path replaces the whole path.
  for (const char* name : {"", kNoWaveFile, "../secret.wav", "..", "/etc/passwd", "sub\\secret.wav"}) {
    EXPECT_EQ(FindWaveFile(dir.Path(), name), std::filesystem::path()) << name;
  }
}

// The earlier version's alarm table, one SQLite table in its own file as the store keeps tables.
class EarlierAlarmTable : public ::testing::Test {
 protected:
  // Each string holds the values of one row: date, time, kind, sound, entry number, simple flag
  // and data set name. There is no active column; converted lines get 1 for it.
  void MakeTable(const std::vector<std::string>& inserts) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(paths_.File("ArarmTable.DAT").c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE ArarmTable (Hizuke INTEGER, gikoku INTEGER, ArarmSyu INTEGER, waveStr TEXT, DataidNo INTEGER, "
        "KantanChk INTEGER, Dataname TEXT);";
    for (const auto& values : inserts) sql += "INSERT INTO ArarmTable VALUES (" + values + ");";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::string ErrorLog() {
    return std::filesystem::exists(paths_.ErrorLog()) ? ReadTextFile(paths_.ErrorLog()) : std::string();
  }

  test::TempFolder dir_;
  // Built from dir_, so it must stay declared after it.
  Paths paths_{dir_.Path()};
  FixedClock clock_{FromLocal(2005, 3, 19, 10, 0)};
};

TEST_F(EarlierAlarmTable, AlarmsToComeMoveIntoTheFilesAndTheTableGoes) {
  std::filesystem::create_directories(paths_.DataFolder("仕事"));
  // Of these rows 959 has passed, entry 18 names a data set without a folder, entry 19 a name that
  // leads out of the data folder, and entry 20 is neither simple nor tied to a data set. None of
  // the four is carried over.
  MakeTable({"20050320, 800, 0, 'chime.wav', 0, 1, ''", "20050319, 1000, 2, 'a.wav', 0, 1, ''",
             "20050319, 959, 0, 'old.wav', 0, 1, ''", "20050319, 1200, 0, 'b.wav', 17, 0, '仕事'",
             "20050319, 1300, 0, 'c.wav', 18, 0, 'ない'", "20050319, 1400, 0, 'd.wav', 19, 0, '../仕事'",
             "20050319, 1500, 0, 'e.wav', 20, NULL, ''"});
  test::WriteBytes(paths_.File("ArarmTable.IDX"), "index");
  WriteTextLines(paths_.File(kAlarmFile), {"20050321,700,1,x.wav,0,1,1,"});

  EXPECT_TRUE(ConvertEarlierAlarmTable(paths_, clock_, 20050319, 1000));
  // The line already in the file stays first although its date is the latest, and the moved alarms
  // follow by date and time, not in table order. The alarm at 1000 survives here, whereas
  // PurgeAlarmFile drops one of the current minute.
  EXPECT_EQ(ReadTextLines(paths_.File(kAlarmFile)),
            (std::vector<std::string>{"20050321,700,1,x.wav,0,1,1,", "20050319,1000,2,a.wav,0,1,1,",
                                      "20050320,800,0,chime.wav,0,1,1,"}));
  EXPECT_EQ(ReadTextLines(paths_.DataFolder("仕事") / kAlarmFile),
            (std::vector<std::string>{"20050319,1200,0,b.wav,17,1,0,仕事"}));
  EXPECT_FALSE(std::filesystem::exists(paths_.File("ArarmTable.DAT")));
  EXPECT_FALSE(std::filesystem::exists(paths_.File("ArarmTable.IDX")));
  EXPECT_FALSE(std::filesystem::exists(paths_.DataFolder("ない")));
  // Rows left out are not reported as errors.
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(EarlierAlarmTable, ATableThatDoesNotReadStaysAndIsLogged) {
  const std::vector<std::string> unreadable = {"not a database at all, just some bytes that are long enough",
                                               std::string()};
  for (const std::string& bytes : unreadable) {
    SCOPED_TRACE(bytes);
    test::WriteBytes(paths_.File("ArarmTable.DAT"), bytes);
    if (bytes.empty()) {
      // A database without the alarm columns.
      std::filesystem::remove(paths_.File("ArarmTable.DAT"));
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(paths_.File("ArarmTable.DAT").c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE ArarmTable (Hizuke INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    const std::string before = test::ReadBytes(paths_.File("ArarmTable.DAT"));
    EXPECT_FALSE(ConvertEarlierAlarmTable(paths_, clock_, 20050319, 1000));
    // A failed conversion must leave the table byte for byte, so that nothing is lost and it can
    // be tried again.
    EXPECT_EQ(test::ReadBytes(paths_.File("ArarmTable.DAT")), before);
    EXPECT_NE(ErrorLog().find(paths_.File("ArarmTable.DAT").string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(paths_.File(kAlarmFile)));
    // The log is removed so that the next round has to write its own entry to pass.
    std::filesystem::remove(paths_.ErrorLog());
  }
}

TEST_F(EarlierAlarmTable, AlarmsThatCannotBeWrittenKeepTheTableAndASecondTryAddsNoCopy) {
  MakeTable({"20050320, 800, 0, 'chime.wav', 0, 1, ''"});
  // The simple file holds a byte CP932 does not read: it cannot take the alarm.
  test::WriteBytes(paths_.File(kAlarmFile), "\x82\r\n");
  EXPECT_FALSE(ConvertEarlierAlarmTable(paths_, clock_, 20050319, 1000));
  EXPECT_TRUE(std::filesystem::exists(paths_.File("ArarmTable.DAT")));
  EXPECT_NE(ErrorLog().find("ArarmTable.DAT"), std::string::npos);

  // The file now already holds the table's alarm, as after a try that wrote it but did not get to
  // remove the table. Converting again has to succeed without doubling the line.
  WriteTextLines(paths_.File(kAlarmFile), {"20050320,800,0,chime.wav,0,1,1,"});
  EXPECT_TRUE(ConvertEarlierAlarmTable(paths_, clock_, 20050319, 1000));
  EXPECT_EQ(ReadTextLines(paths_.File(kAlarmFile)), (std::vector<std::string>{"20050320,800,0,chime.wav,0,1,1,"}));
}

}  // namespace
}  // namespace tesma
