/*
 * Checks the user's own calendar file: how its entries become the title of a day, how it is
 * created for editing and which encodings it may have. Write puts the explanation text and a
 * test's lines into a file in a temporary folder. Title then loads the common entries with
 * MyCalendarLoad and passes them, together with the file, to MyCalendarTitle, which adds the text
 * of the day's year. The result is the year text, one blank and the common text, and the blank
 * stays when either is empty.
 */
#include <gtest/gtest.h>

#include "calendars/my_calendar.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "recording_shell.h"
#include "test_support.h"

namespace tesma {
namespace {

class MyCalendarTest : public ::testing::Test {
 protected:
  // The explanation goes in front of the lines, so each test that writes this way also shows that
  // its text is not taken for entries.
  std::filesystem::path Write(const std::vector<std::string>& lines) {
    std::vector<std::string> all = MyCalendarExplanation();
    all.insert(all.end(), lines.begin(), lines.end());
    WriteTextLines(file_, all);
    return file_;
  }
  std::string Title(std::int32_t day, bool on = true) { return MyCalendarTitle(file_, MyCalendarLoad(file_), on, day); }
  // Declared before file_, whose initializer uses it; members are initialized in the order they
  // are declared.
  test::TempFolder dir_;
  std::filesystem::path file_ = dir_ / kMyCalendarFile;
};

TEST_F(MyCalendarTest, ExplanationAloneGivesASingleBlank) {
  Write({});
  EXPECT_EQ(Title(20050319), " ");
  EXPECT_TRUE(MyCalendarLoad(file_).empty());
}

TEST_F(MyCalendarTest, MissingFileGivesASingleBlank) { EXPECT_EQ(Title(20050319), " "); }

TEST_F(MyCalendarTest, YearAndCommonTextsMeetInTheTitle) {
  // Blanks around key and text are dropped, and the first of two entries for one day wins. A line
  // without an equals sign is passed over, and nothing after [END] counts, so 2 January has no
  // text. In 2006 there is no year section, so the 19th of March gives a blank and 誕生日.
  Write({"[2005]", " 0319 = 結婚記念日 ", "0319=二度目は無視", "[共通]", "0101=元日", "0319=誕生日", "ゴミ行", "[END]",
         "0102=ENDの後"});
  struct Case {
    std::int32_t day;
    const char* title;
  } cases[] = {
      {20050319, "結婚記念日 誕生日"}, {20060319, " 誕生日"}, {20050101, " 元日"}, {20300101, " 元日"}, {20050102, " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(Title(c.day), c.title);
  }
  EXPECT_EQ(Title(20050319, false), " ");
}

TEST_F(MyCalendarTest, CommonSectionRunsToTheEndOfTheFileWithoutEnd) {
  Write({"[共通]", "1225=クリスマス", "[2005]", "0319=x"});
  // Every line with "=" after [共通] counts, even one that looks like a year entry.
  auto common = MyCalendarLoad(file_);
  ASSERT_EQ(common.size(), 2u);
  EXPECT_EQ(common[0].key, 1225);
  // The key is a number, so 0319 loses its leading zero.
  EXPECT_EQ(common[1].key, 319);
  EXPECT_EQ(common[1].text, "x");
}

TEST_F(MyCalendarTest, TextsAreCutTo50BytesOnWholeCharacters) {
  std::string fifty(50, 'a');
  std::string split = std::string(49, 'a') + "あいう";  // the 50th byte would split あ
  // The first text is 52 bytes and loses bc. In the second, あ needs more than the one byte left
  // after 49, so it is dropped whole and the text ends at 49.
  Write({"[2005]", "0319=" + fifty + "bc", "0320=" + split});
  EXPECT_EQ(Title(20050319), fifty + " ");
  EXPECT_EQ(Title(20050320), std::string(49, 'a') + " ");
}

TEST_F(MyCalendarTest, EditCreatesTheExplanationOnceAndOpensTheFile) {
  test::RecordingShell shell;
  MyCalendarEdit(file_, shell);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0], file_.string());
  // In UTF-8, as the desktop's editors read and save it.
  std::string expected;
  for (const auto& line : MyCalendarExplanation()) expected += line + "\n";
  EXPECT_EQ(test::ReadBytes(file_), expected);

  // A file the user already wrote is never touched.
  test::WriteBytes(file_, "[2005]\r\n0319=x\r\n");
  MyCalendarEdit(file_, shell);
  EXPECT_EQ(test::ReadBytes(file_), "[2005]\r\n0319=x\r\n");
}

TEST_F(MyCalendarTest, AFileTheDesktopEditorSavedReadsTheSameInEitherEncoding) {
  const std::string text = "[2005]\n0319=結婚記念日\n[共通]\n0319=誕生日\n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"Shift-JIS", Cp932Encode(text)},
      // Its Japanese also decodes as valid Shift-JIS: the title would read 邨仙ｩ夊ｨ伜ｿｵ譌･.
      {"UTF-8", text},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(file_, c.bytes);
    EXPECT_EQ(Title(20050319), "結婚記念日 誕生日");
  }
}

TEST_F(MyCalendarTest, AFileThatIsNoShiftJisIsReportedNotMisread) {
  test::WriteBytes(file_, "0101=\x85\x40\r\n");  // 8540 is no character in CP932
  EXPECT_THROW(MyCalendarLoad(file_), TesmaError);
}

}  // namespace
}  // namespace tesma
