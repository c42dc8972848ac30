/*
 * Checks dates held as eight-digit numbers, year, month, day, and the text forms read from and
 * written to them. There are two ways to fail: a number without eight digits mostly counts as no
 * date and gives an empty value or zero, while eight digits that name no calendar day raise
 * TesmaError in most functions. The readers of typed text raise nothing in these tests and answer
 * 0 or kBadTime. The tests are tables of cases without shared state, so a case can be added alone.
 */
#include <gtest/gtest.h>

#include "common/dates.h"
#include "common/tesma_error.h"

namespace tesma {
namespace {

using std::chrono::January;

TEST(Dates, DateOfTakesEightDigitsOnlyAndRefusesImpossibleDays) {
  EXPECT_EQ(DateOf(20120105), std::chrono::sys_days{std::chrono::year{2012} / January / 5});
  EXPECT_EQ(DateOf(0), kEmptyDate);
  EXPECT_EQ(DateOf(201201), kEmptyDate);
  EXPECT_EQ(DateOf(120120105), kEmptyDate);
  // The empty date is a real day, 30 December 1899. A 0 sent through DateOf and back therefore
  // comes out as 18991230, not as 0.
  EXPECT_EQ(DateNumber(kEmptyDate), 18991230);
  EXPECT_EQ(DateNumber(DateOf(20120229)), 20120229);
  // Each of these is refused by the year and month readers too, not only by the conversion.
  // -1234567 has eight characters with its sign and must raise the error, not pass as an empty
  // date.
  for (std::int32_t bad : {20120230, 20130229, 20121301, 20120100, 20120001, -1234567}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DateOf(bad), TesmaError);
    EXPECT_THROW(YearOf(bad), TesmaError);
    EXPECT_THROW(MonthOf(bad), TesmaError);
  }
  try {
    DateOf(20120230);
    FAIL();
  } catch (const TesmaError& e) {
    EXPECT_STREQ(e.what(), "'20120230' は正しい日付ではありません");
  }
}

TEST(Dates, PartsAreZeroUnlessTheNumberHasEightDigits) {
  EXPECT_EQ(YearOf(20120105), 2012);
  EXPECT_EQ(MonthOf(20121105), 11);
  EXPECT_EQ(DayOf(20121105), 5);
  EXPECT_EQ(YearOf(201201), 0);
  EXPECT_EQ(MonthOf(0), 0);
  EXPECT_EQ(YearMonthOf(20120105), 201201);
  // YearMonthOf takes a six-digit number as it is, where YearOf gives 0 for the same input.
  EXPECT_EQ(YearMonthOf(201201), 201201);
}

// The functions share one signature, so a pointer to each lets a single loop run the table; what
// only labels a failure.
struct ArithmeticCase {
  const char* what;
  std::int32_t (*f)(std::int32_t, int);
  std::int32_t date;
  int n;
  std::int32_t result;
};

TEST(Dates, ArithmeticKeepsMonthEndsAndLeapDays) {
  // When the target month is shorter, the day is cut to its last one: 31 January 2012 plus one
  // month is 29 February. The DayBefore functions cut first and then step back a day, so the same
  // start gives 28 February, and 29 February 2012 plus one year gives 27 February 2013. Going back
  // 13 months from January 2012 crosses two year ends to December 2010.
  const ArithmeticCase cases[] = {
      {"AddDays", AddDays, 20121231, 1, 20130101},
      {"AddDays", AddDays, 20120301, -1, 20120229},
      {"AddDays", AddDays, 20120105, 0, 20120105},
      {"AddMonths", AddMonths, 20120131, 1, 20120229},
      {"AddMonths", AddMonths, 20130131, 1, 20130228},
      {"AddMonths", AddMonths, 20120331, -1, 20120229},
      {"AddMonths", AddMonths, 20121130, 3, 20130228},
      {"AddMonths", AddMonths, 20120131, -13, 20101231},
      {"AddMonths", AddMonths, 20120115, 12, 20130115},
      {"AddYears", AddYears, 20120229, 1, 20130228},
      {"AddYears", AddYears, 20120229, 4, 20160229},
      {"AddYears", AddYears, 20120229, -1, 20110228},
      {"DayBeforeMonthsLater", DayBeforeMonthsLater, 20120101, 1, 20120131},
      {"DayBeforeMonthsLater", DayBeforeMonthsLater, 20120131, 1, 20120228},
      {"DayBeforeYearsLater", DayBeforeYearsLater, 20120229, 1, 20130227},
      {"DayBeforeYearsLater", DayBeforeYearsLater, 20120401, 1, 20130331},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.date) + " " + std::to_string(c.n));
    EXPECT_EQ(c.f(c.date, c.n), c.result);
  }
  // The first date is not counted, and 2012 has its leap day, hence 366. The result is negative
  // when the second date is the earlier one.
  EXPECT_EQ(DaysBetween(20120101, 20130101), 366);
  EXPECT_EQ(DaysBetween(20120105, 20120101), -4);
  EXPECT_THROW(AddDays(20120230, 1), TesmaError);
}

TEST(Dates, LastDayAndWeekdays) {
  EXPECT_EQ(LastDayOfMonth(20120215), 29);
  EXPECT_EQ(LastDayOfMonth(20130215), 28);
  EXPECT_EQ(LastDayOfMonth(21000215), 28);  // a century that is no leap year
  EXPECT_EQ(LastDayOfMonth(20000215), 29);
  EXPECT_EQ(LastDayOfMonth(20120415), 30);
  EXPECT_EQ(LastDayOfMonth(20121215), 31);

  struct Case {
    std::int32_t date;
    int weekday;
    std::int32_t first;
  };
  // Weekdays run from 1 for Sunday to 7 for Saturday. February 2012 begins on a Wednesday, so
  // weekday 4 gives the 1st and weekday 3 has to wait until the 7th. Values outside that range
  // raise no error: 0 and 8 both give the 8th of January 2012.
  const Case cases[] = {
      {20120115, 1, 20120101},  // the month begins on a Sunday
      {20120115, 2, 20120102}, {20120115, 7, 20120107}, {20120215, 4, 20120201}, {20120215, 3, 20120207},
      {20120229, 1, 20120205}, {20120115, 0, 20120108}, {20120115, 8, 20120108},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.date) + " weekday " + std::to_string(c.weekday));
    EXPECT_EQ(FirstWeekdayOfMonth(c.date, c.weekday), c.first);
  }

  EXPECT_EQ(WeekdayOf(20120101), 1);
  EXPECT_EQ(WeekdayOf(20120107), 7);
  EXPECT_EQ(WeekdayText(20120101), "日");
  EXPECT_EQ(WeekdayText(20120105), "木");
  EXPECT_EQ(WeekdayText(20120107), "土");
  EXPECT_EQ(WeekdayText(201201), "");
  EXPECT_EQ(WeekdayText(20120230), "");  // no calendar day: no weekday, no error
  EXPECT_EQ(MonthDayText(20120401), "4/1");
  EXPECT_EQ(MonthDayText(20121231), "12/31");
}

TEST(DateText, WritesEachStyle) {
  struct Case {
    std::int32_t date;
    const char* style;
    const char* text;
  };
  // The styles with 月 pad month and day to two places with a blank, so texts line up; the slash
  // style does not pad. 年月 takes six or eight digits. An unknown style and the number 0 give an
  // empty text.
  const Case cases[] = {
      {20120105, "/", "2012/1/5"},
      {20121231, "/", "2012/12/31"},
      {20120105, "年月日", "2012年 1月 5日"},
      {20121231, "年月日", "2012年12月31日"},
      {20120105, "月日", " 1月 5日"},
      {201201, "年月", "2012年 1月"},
      {201212, "年月", "2012年12月"},
      {20120105, "年月", "2012年 1月"},  // the first six digits
      {20120105, "曜日", ""},
      {0, "年月日", ""},
      {0, "年月", ""},
      {0, "/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.date) + " " + c.style);
    EXPECT_EQ(DateText(c.date, c.style), c.text);
  }
  EXPECT_THROW(DateText(20120230, "/"), TesmaError);
  EXPECT_THROW(DateText(20120230, "年月日"), TesmaError);
  // Four digits are neither a year with a month nor a full date, so this is an error, unlike 0.
  EXPECT_THROW(DateText(2012, "年月"), TesmaError);
}

TEST(TimeText, HoursUnder24AndMinutesUnder60Only) {
  struct Case {
    const char* text;
    const char* result;
  };
  // The last two digits are the minutes and what is in front of them the hour: 905 is 9 and 5, and
  // 960 fails because 60 is no minute. Minutes are padded with a blank, hours are not. A colon is
  // accepted.
  const Case cases[] = {
      {"930", "9時30分"},  {"905", "9時 5分"}, {"0", "0時 0分"}, {"0930", "9時30分"}, {"2359", "23時59分"},
      {"9:30", "9時30分"}, {"2400", ""},       {"12345", ""},    {"960", ""},         {"", ""},
      {"-5", ""},  // a negative number has no time of day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimeText(c.text), c.result);
  }
  // Text that is no number raises the error; numbers out of range only give an empty text.
  EXPECT_THROW(TimeText("1-2"), TesmaError);
}

TEST(TimeInputOf, MarksImpossibleTimes) {
  struct Case {
    const char* text;
    std::int32_t time;
  };
  // Digits that form no time of day give kBadTime, among them a number too large for 32 bits. Text
  // with other characters gives 0, the same as empty input and midnight, so a caller cannot tell
  // these apart. 9:30 is therefore 0 here, although TimeText reads it.
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"0930", 930},
      {"930", 930},
      {"2359", 2359},
      {"2400", kBadTime},
      {"975", kBadTime},
      {"12345", kBadTime},
      {"99999999999", kBadTime},
      {"9:30", 0},
      {"-1", 0},
      {"１２", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimeInputOf(c.text), c.time);
  }
}

TEST(DateTextToNumber, ReadsTheUsualFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::int32_t date;
  };
  // 0 means refused. The year must be four digits and later than 1800: 1801 passes and 1800 does
  // not. Parts may be split by a slash, dot, hyphen or the Japanese date characters, and eight
  // digits need no separator. A day too large for an integer is refused like the 32nd.
  const Case cases[] = {
      {"2012/1/5", 20120105},
      {"2012年1月5日", 20120105},
      {"2012.1.5", 20120105},
      {"20120105", 20120105},
      {"2012-01-05", 20120105},
      {"2012/ 1/ 5", 20120105},  // blanks before a part are allowed
      {"2012/1/5 ", 20120105},   // the day is read as it is typed, digits kept
      {"2012/1/5/9", 20120105},  // reading stops after the day
      {"1801/1/1", 18010101},
      {"2012/2/29", 20120229},
      {"2012/13/1", 0},
      {"1800/1/1", 0},
      {"12345/1/1", 0},
      {" 2012/1/5", 0},  // a leading blank makes the year part five bytes long
      {"2012 /1/5", 0},
      {"2012/1 /5", 0},  // a blank after a part is no number
      {"2012/1/5 日", 0},
      {"20 12/1/5", 0},
      {"2013/2/29", 0},
      {"2012/1/32", 0},
      {"2012/1/0", 0},
      {"2012/1", 0},
      {"2012//5", 0},
      {"/1/5", 0},
      {"２０１２/1/5", 0},  // full-width digits are separators
      {"H24/1/5", 0},
      {"201201051", 0},
      {"2012/1/99999999999", 0},
      {"", 0},
      {"abc", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(DateTextToNumber(c.text), c.date);
  }
}

TEST(DateInputOf, UpToFourDigitsAreADayOfTheCurrentYear) {
  struct Case {
    const char* text;
    int year;
    std::int32_t date;
  };
  // Up to four digits are added to the year times 10000: 401 in 2012 gives 20120401. The sum must
  // then be a calendar day, so 100, with day 0, and 5, with month 0, are refused, and 229 depends
  // on the year. A text with its own year ignores the one passed in, as 20120105 does with 2030.
  const Case cases[] = {
      {"1231", 2012, 20121231},
      {"401", 2012, 20120401},
      {"0401", 2025, 20250401},
      {"101", 2012, 20120101},
      {"100", 2012, 0},
      {"1232", 2012, 0},
      {"5", 2012, 0},
      {"", 2012, 0},
      {"229", 2012, 20120229},  // a leap year has it
      {"0229", 2024, 20240229},
      {"229", 2013, 0},
      {"230", 2012, 0},
      {"199", 2012, 0},  // no calendar day of the year: refused, not 20120199
      {"1131", 2012, 0},
      {"1200", 2012, 0},
      {"20120105", 2030, 20120105},
      {"2012/1/5", 2030, 20120105},
      {"1/5", 2030, 0},  // not all digits: the general reader, which wants a year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' in " + std::to_string(c.year));
    EXPECT_EQ(DateInputOf(c.text, c.year), c.date);
  }
}

}  // namespace
}  // namespace tesma
