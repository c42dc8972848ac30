/*
 * Feeds small almanac texts to the parser and checks the years, day records, table rows, copied
 * text and spoken readings that come out. A case joins its lines, encodes them as CP932 and hands
 * the bytes to AlmanacFile::FromBytes; Years and YearDays then parse them. Day records pass
 * through MonthDays to CalendarRowsOf, and the rows feed CalendarCopyText and the reading
 * functions. The last test takes the same path with the almanac kept in the repository, so it
 * needs that resource on disk.
 */
#include <gtest/gtest.h>

#include "calendars/almanac.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "test_support.h"

namespace tesma {
namespace {

// The line end also follows the last line, so a text built here ends with a terminator and not in
// the middle of a line.
AlmanacFile FromLines(const std::vector<std::string>& lines, const char* lineEnd = "\r\n") {
  std::string text;
  for (const auto& l : lines) text += l + lineEnd;
  return AlmanacFile::FromBytes(Cp932Encode(text));
}

// January of a year: one day line per day, the lunar day counting with it.
std::vector<std::string> JanuaryLines(int days) {
  std::vector<std::string> lines;
  for (int d = 1; d <= days; ++d) {
    // The key in front of the equals sign has four digits, so one-digit days are padded: day 5
    // gives 0105=,大安,1,5,甲子,.
    std::string dd = (d < 10 ? "0" : "") + std::to_string(d);
    lines.push_back("01" + dd + "=,大安,1," + std::to_string(d) + ",甲子,");
  }
  return lines;
}

TEST(AlmanacTest, YearsComeFromEveryHeaderAndTheLineAfterIt) {
  // [Y20 05] must still be read as 2005. The year text is what follows the first equals sign, so
  // x=乙=酉 gives 乙=酉; a line without one, or no text after the header, gives an empty string but
  // keeps the year.
  AlmanacFile a = FromLines(
      {"[2004]", "干支=甲申", "0101=,先勝,11,20,甲子,", "[Y20 05]", "x=乙=酉", "", "[2006]", "名前なし", "[2007]"});
  auto years = a.Years();
  // Stops on a wrong count, because the loop below indexes the four cases by years.size().
  ASSERT_EQ(years.size(), 4u);
  struct Case {
    int year;
    const char* text;
  } cases[] = {{2004, "甲申"}, {2005, "乙=酉"}, {2006, ""}, {2007, ""}};
  for (std::size_t i = 0; i < years.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(years[i].year, cases[i].year);
    EXPECT_EQ(years[i].yearText, cases[i].text);
  }
}

TEST(AlmanacTest, TheCurrentYearIsChosenElseTheFirstBlock) {
  std::vector<NenkanType> years = {{2004, ""}, {2005, ""}, {2006, ""}};
  EXPECT_EQ(StartYearIndex(years, 2006), 2);
  EXPECT_EQ(StartYearIndex(years, 2026), 0);
  // An empty list gives 0 as well, so the index alone does not tell a caller that there is an
  // element to read.
  EXPECT_EQ(StartYearIndex({}, 2026), 0);
}

TEST(AlmanacTest, DayLinesStartTwoBelowTheHeaderAndEndAtTheNextBlockAnEmptyLineOrTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int year;
    std::vector<int> dates;
  } cases[] = {
      {"next block",
       {"[2004]", "干支=甲申", "0101=a", "0102=b", "[2005]", "干支=乙酉", "0101=c"},
       2004,
       {20040101, 20040102}},
      {"empty line", {"[2004]", "干支=甲申", "0101=a", "", "0102=b"}, 2004, {20040101}},
      {"end of file", {"[2003]", "干支=癸未", "[2004]", "干支=甲申", "0101=a", "1231=b"}, 2004, {20040101, 20041231}},
      // The line after the header is the year line whatever it holds.
      {"year line skipped", {"[2004]", "0101=x", "0102=a"}, 2004, {20040102}},
      {"no block", {"[2004]", "干支=甲申", "0101=a"}, 2026, {}},
      {"header at the end", {"[2004]"}, 2004, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Dates are the block's year times 10000 plus the key: 1231 under [2004] becomes 20041231. A
    // year without a block and a header with nothing below it both give an empty list, not an
    // error.
    std::vector<int> dates;
    for (const auto& d : FromLines(c.lines).YearDays(c.year)) dates.push_back(d.date);
    EXPECT_EQ(dates, c.dates);
  }
}

// The key gives month and day, and the value is split at commas. Blanks around an item go,
// full-width ones too. The old-calendar text is put together from two items without checking them,
// so c and d give c月d日, and with both missing the bare 月日 remains. A seventh item, g, is dropped.
TEST(AlmanacTest, ADayLineGivesItsItemsTrimmedAndEmptyWhereMissing) {
  struct Case {
    const char* line;
    CanType day;
  } cases[] = {
      {"0319=,大安,2,10,壬寅,一粒万倍日・大明日",
       {20050319, 3, 19, "", "大安", "2月10日", "壬寅", "一粒万倍日・大明日"}},
      {"1222=　冬至,友引,11,1,甲子,天赦日 ", {20051222, 12, 22, "冬至", "友引", "11月1日", "甲子", "天赦日"}},
      {"0101=彼岸", {20050101, 1, 1, "彼岸", "", "月日", "", ""}},
      {"0101=a,b,c,d,e,f,g", {20050101, 1, 1, "a", "b", "c月d日", "e", "f"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CanType d = DayLineOf(c.line, 2005);
    EXPECT_EQ(d.date, c.day.date);
    EXPECT_EQ(d.month, c.day.month);
    EXPECT_EQ(d.day, c.day.day);
    EXPECT_EQ(d.zatu, c.day.zatu);
    EXPECT_EQ(d.roku, c.day.roku);
    EXPECT_EQ(d.kyureki, c.day.kyureki);
    EXPECT_EQ(d.eto, c.day.eto);
    EXPECT_EQ(d.sen, c.day.sen);
  }
}

// Line numbers count from 1 over the whole file, not within the block. The header and the year
// line are 1 and 2, so the first line a case adds is 3 and its second is 4.
TEST(AlmanacTest, AnUnreadableLineIsNamedWithItsNumber) {
  // tail is raw bytes after the encoded block start, so a broken byte stays broken.
  struct Case {
    const char* name;
    const char* lines;
    const char* tail;
    const char* expected;
  } cases[] = {
      {"no date", "0101=a\r\n3月1日=b\r\n", "", "4 行目"},
      {"no equals sign", "0101 a\r\n", "", "3 行目"},
      {"short line", "01\r\n", "", "3 行目"},
      {"not Shift-JIS", "", "0101=\x81\r\n", "3 行目"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built outside the try block: FromBytes has to accept the broken bytes, and the error is due
    // when YearDays reads the lines.
    AlmanacFile a = AlmanacFile::FromBytes(Cp932Encode(std::string("[2005]\r\n干支=乙酉\r\n") + c.lines) + c.tail);
    try {
      a.YearDays(2005);
      ADD_FAILURE() << "no error";
    } catch (const TesmaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Calender.txt"), std::string::npos) << e.what();
    }
  }
  // 0x82 opens a two-byte character and the line end cannot complete it. Here the broken byte sits
  // in the year line, so Years is the call that must refuse.
  AlmanacFile badYear = AlmanacFile::FromBytes("[2005]\r\n\x82\r\n");
  EXPECT_THROW(badYear.Years(), TesmaError);
}

// A \r\n pair has to count as one end. Taken as two, it would put an empty line after each line,
// and an empty line ends a year's block.
TEST(AlmanacTest, EveryLineEndSplitsTheFile) {
  std::vector<std::string> lines = {"[2005]", "干支=乙酉", "0101=a", "0102=b"};
  for (const char* end : {"\r\n", "\n", "\r"}) {
    auto days = FromLines(lines, end).YearDays(2005);
    ASSERT_EQ(days.size(), 2u) << end;
    EXPECT_EQ(days[1].zatu, "b");
  }
}

TEST(AlmanacTest, AMonthIsWalkedInOrderUntilALaterMonth) {
  std::vector<CanType> days;
  // The walk for month 2 takes the two entries in the middle and stops at 3, so the last 2 is not
  // picked up and the count is 2, not 3.
  for (int m : {1, 1, 2, 2, 3, 2}) {
    CanType d;
    d.month = m;
    // Month 2 gives 20050201 for each of its entries. The dates repeat, so the counts below rest
    // on the month field.
    d.date = 20050001 + m * 100;
    days.push_back(d);
  }
  EXPECT_EQ(MonthDays(days, 2).size(), 2u);
  EXPECT_TRUE(MonthDays(days, 4).empty());
  // A month without day lines keeps one empty row under the header.
  auto rows = CalendarRowsOf(MonthDays(days, 4));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], CalendarRow{});
}

TEST(AlmanacTest, AMonthOf31DaysCopiesAs32Lines) {
  std::vector<std::string> lines = {"[2005]", "干支=乙酉"};
  auto january = JanuaryLines(31);
  lines.insert(lines.end(), january.begin(), january.end());
  // A day of the next month, which must not reach the January rows.
  lines.push_back("0201=,,1,1,,");
  auto rows = CalendarRowsOf(MonthDays(FromLines(lines).YearDays(2005), 1));
  std::string text = CalendarCopyText(rows);
  std::vector<std::string> copied;
  // Splits at \r\n. The last piece has no end after it and is taken whole before the loop breaks,
  // so a terminator at the end of the copied text would show up as a 33rd, empty line.
  for (std::size_t start = 0;;) {
    std::size_t end = text.find("\r\n", start);
    copied.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  ASSERT_EQ(copied.size(), 32u);
  EXPECT_EQ(copied[0], "日 曜 雑節 六曜 旧暦 干支 選日");
  // Empty cells keep their separators: the two blanks after 土 enclose the empty 雑節 cell, and the
  // blank at the end stands before an empty 選日.
  EXPECT_EQ(copied[1], "1 土  大安 1月1日 甲子 ");
  EXPECT_EQ(copied[31], "31 月  大安 1月31日 甲子 ");
  // No days still give one row: seven empty cells joined by six blanks.
  EXPECT_EQ(CalendarCopyText(CalendarRowsOf({})), "日 曜 雑節 六曜 旧暦 干支 選日\r\n      ");
}

TEST(AlmanacTest, CellsAreReadWithTheirHeaders) {
  std::vector<CalendarRow> rows = {CalendarRowOf(DayLineOf("0318=,仏滅,2,9,辛丑,", 2005)),
                                   CalendarRowOf(DayLineOf("0319=彼岸,大安,2,10,壬寅,一粒万倍日", 2005))};
  struct Case {
    int column;
    const char* reading;
  } cases[] = {{0, "19日"},         {1, "土曜"},      {2, "雑節 彼岸"},          {3, "六曜 大安"},
               {4, "旧暦 2月10日"}, {5, "えと 壬寅"}, {6, "せんじつ 一粒万倍日"}};
  for (const auto& c : cases) EXPECT_EQ(CalendarCellReading(rows, 1, c.column), c.reading) << c.column;
  // Reads from the given column to the end of the row. The prefix brings its own blank and the
  // reading starts with another, hence two in a row; an empty prefix still leaves the one in
  // front, as the next check shows.
  EXPECT_EQ(CalendarRowReading("ｼﾀﾊｼ ", rows, 1, 4), "ｼﾀﾊｼ  旧暦 2月10日 えと 壬寅 せんじつ 一粒万倍日");
  EXPECT_EQ(CalendarRowReading("", rows, 0, 5), " えと 辛丑 せんじつ ");

  // With the flag set, Home reads the first row and End the last one, whichever row is passed: row
  // 1 gives 18, and row 0 gives 一粒万倍日. Home says the heading 日 for row 1 but leaves it out when it
  // reads the first row.
  EXPECT_EQ(CalendarHomeReading(rows, 0, false), "ﾋﾀﾞﾘﾊｼ 18");
  EXPECT_EQ(CalendarHomeReading(rows, 1, false), "ﾋﾀﾞﾘﾊｼ 日 19");
  EXPECT_EQ(CalendarHomeReading(rows, 1, true), "ﾋﾀﾞﾘﾊｼ 18");
  EXPECT_EQ(CalendarEndReading(rows, 0, false), "ﾐｷﾞﾊｼ 選日 ");
  EXPECT_EQ(CalendarEndReading(rows, 0, true), "ﾐｷﾞﾊｼ 選日 一粒万倍日");
}

TEST(AlmanacTest, TheShippedFileHoldsEveryYearWithItsDays) {
  // The repository keeps it in UTF-8; the program folder gets it in CP932.
  AlmanacFile a = AlmanacFile::FromBytes(Cp932Encode(test::ReadBytes(test::Resource(kAlmanacFile))));
  auto years = a.Years();
  // 1900 to 2100 with both ends counted is 201 years.
  ASSERT_EQ(years.size(), 201u);
  EXPECT_EQ(years.front().year, 1900);
  EXPECT_EQ(years.back().year, 2100);
  EXPECT_EQ(years[StartYearIndex(years, 2005)].yearText, "乙酉");
  EXPECT_EQ(years[StartYearIndex(years, 2024)].yearText, "甲辰");
  for (int year : {1900, 2005, 2024, 2100}) {
    auto days = a.YearDays(year);
    // The full leap rule is needed because 1900 and 2100 are in the list: both divide by 4 but
    // have 365 days, while 2024 has 366.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    EXPECT_EQ(days.size(), leap ? 366u : 365u) << year;
    EXPECT_EQ(MonthDays(days, 2).size(), leap ? 29u : 28u) << year;
    EXPECT_EQ(MonthDays(days, 12).back().date, year * 10000 + 1231);
  }
  auto march = CalendarRowsOf(MonthDays(a.YearDays(2005), 3));
  // Rows count from 0, so row 18 is the 19th, a Saturday in 2005.
  EXPECT_EQ(march[18][0], "19");
  EXPECT_EQ(march[18][1], "土");
}

}  // namespace
}  // namespace tesma
