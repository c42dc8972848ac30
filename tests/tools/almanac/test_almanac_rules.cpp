// The generator's own machinery: overrides, the fragile-date report, the month builder's refusals and
// the strict reading of the file format.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "almanac.h"
#include "calender_file.h"
#include "common/tesma_error.h"

namespace tesma::almanac {
namespace {

// Computed once and shared by the tests as a constant. A test that changes events works on its own
// copy, so the order of tests does not matter.
const Ephemeris& Ephemeris2017() {
  static const Ephemeris e = ComputeEphemeris(2017, 2017);
  return e;
}

// The result refers into blocks, so blocks must outlive it. A missing day throws, which ends the
// test instead of letting it read a wrong day.
const Day& DayOf(const std::vector<YearBlock>& blocks, int y, int m, int d) {
  for (const auto& b : blocks)
    for (const auto& day : b.days)
      if (day.date.year == y && day.date.month == m && day.date.day == d) return day;
  throw TesmaError("no such day");
}

// Only part of the message is compared, so its wording may change around that part. An exception
// of another type is not caught here and fails the test by itself.
void ExpectErrorMentions(const std::function<void()>& f, const std::string& text) {
  try {
    f();
    ADD_FAILURE() << "no error; expected one mentioning " << text;
  } catch (const TesmaError& e) {
    EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
  }
}

TEST(Dates, ReadDateTakesOnlyRealDates) {
  int n = 0;
  EXPECT_TRUE(ReadDate("2016-02-29", n));
  EXPECT_EQ(DateText(n), "2016-02-29");
  // In turn: 29 February in a common year, month 13, no dashes, a one-digit month, a letter in the
  // day, and empty text.
  for (const char* bad : {"2017-02-29", "2017-13-01", "20170226", "2017-2-26", "2017-02-2x", ""})
    EXPECT_FALSE(ReadDate(bad, n)) << bad;
}

TEST(Overrides, LinesAreReadWithTheirSource) {
  // Runs of spaces separate the first three fields, while the source is the rest of the line,
  // spaces and comma included. A lone "-" stands for an empty value.
  const auto o = ParseOverrides(
      {"# comment", "", "2017-02-26  朔  2017-02-27  the published table, p. 12", "2024-03-15 雑節 - an empty item"});
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(DateText(o[0].dayNumber), "2017-02-26");
  EXPECT_EQ(o[0].field, "朔");
  EXPECT_EQ(o[0].value, "2017-02-27");
  EXPECT_EQ(o[0].source, "the published table, p. 12");
  EXPECT_EQ(o[0].line, 3);
  EXPECT_EQ(o[1].value, "");
}

TEST(Overrides, BadLinesAreRefusedWithTheirLineNumber) {
  const char* const bad[] = {
      "2017-02-30 朔 2017-02-27 source",  // no such date
      "2017-02-26 朔 2017-02-27",         // no source
      "2017-02-26 月齢 3 source",         // not a field that can be overridden
      "2017-02-26 朔 tomorrow source",    // an event is moved to a date
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    // The comment placed ahead puts the bad line second, so the message has to count the comment
    // to name the right line.
    ExpectErrorMentions([&] { ParseOverrides({"# first", line}); }, "2 行目");
  }
}

TEST(Overrides, MovingANewMoonMovesTheWholeMonth) {
  Ephemeris e = Ephemeris2017();
  const auto before = BuildAlmanac(e, 2017, 2017);
  // Item 2 is the lunar month and item 3 the day in it: 26 February starts the second month here.
  EXPECT_EQ(DayOf(before, 2017, 2, 26).items[2], "2");
  EXPECT_EQ(DayOf(before, 2017, 2, 26).items[3], "1");

  // Event overrides change the instants, so they come before BuildAlmanac; the blocks in before
  // keep their old values. The day that loses the new moon becomes day 30 of the first month.
  ApplyEventOverrides(e, ParseOverrides({"2017-02-26 朔 2017-02-27 test"}));
  const auto after = BuildAlmanac(e, 2017, 2017);
  const Day& lastOfJanuary = DayOf(after, 2017, 2, 26);
  EXPECT_EQ(lastOfJanuary.items[2], "1");
  EXPECT_EQ(lastOfJanuary.items[3], "30");
  const Day& first = DayOf(after, 2017, 2, 27);
  EXPECT_EQ(first.items[3], "1");
  EXPECT_EQ(first.items[1], "友引");                    // 2月1日
  // Counted from 27 February as day 1, 28 February is day 2, 1 March day 3 and 27 March day 29.
  EXPECT_EQ(DayOf(after, 2017, 3, 27).items[3], "29");  // the month is now a day shorter
}

TEST(Overrides, ALineNamingNoComputedEventIsAnError) {
  Ephemeris e = Ephemeris2017();
  // The event must fall on exactly the day the line names. An override that no longer matches the
  // computation is refused instead of being silently ignored.
  ExpectErrorMentions([&] { ApplyEventOverrides(e, ParseOverrides({"2017-02-25 朔 2017-02-26 stale"})); }, "1 行目");
  ExpectErrorMentions([&] { ApplyEventOverrides(e, ParseOverrides({"2017-02-03 立春 2017-02-04 stale"})); }, "立春");
  // Outside the computed range a line is simply not this run's business.
  EXPECT_NO_THROW(ApplyEventOverrides(e, ParseOverrides({"2090-01-01 朔 2090-01-02 elsewhere"})));
}

TEST(Overrides, ItemOverridesReplaceOneItemOfOneDay) {
  auto blocks = BuildAlmanac(Ephemeris2017(), 2017, 2017);
  const std::string untouched = DayOf(blocks, 2017, 3, 2).items[5];
  // Item overrides work on finished blocks, unlike event overrides, so they replace text and shift
  // no other day. The "-" empties item 5, and the neighbouring day shows that the change stays
  // local.
  ApplyItemOverrides(blocks, ParseOverrides({"2017-03-01 選日 - test", "2017-03-01 雑節 社日 test"}));
  EXPECT_EQ(DayOf(blocks, 2017, 3, 1).items[5], "");
  EXPECT_EQ(DayOf(blocks, 2017, 3, 1).items[0], "社日");
  EXPECT_EQ(DayOf(blocks, 2017, 3, 2).items[5], untouched);
}

TEST(FragileEvents, TheReportNamesTheEventAndWhatMovingItChanges) {
  const auto events = FindFragileEvents(Ephemeris2017(), 2017, 2017);
  auto it = std::find_if(events.begin(), events.end(), [](const FragileEvent& f) { return f.what == "朔"; });
  ASSERT_NE(it, events.end());
  EXPECT_EQ(DateText(it->dayNumber), "2017-02-26");
  EXPECT_EQ(DateText(it->otherDay), "2017-02-27");
  // Negative seconds lie before the boundary: 101 seconds short of midnight is about 23:58:19 on
  // the 26th, so a small error in the instant would move the new moon to the 27th.
  EXPECT_NEAR(it->secondsToBoundary, -101.0, 5.0);
  // Taken a day later, 2月 would start on 02-27 and every day of the month would read differently.
  EXPECT_EQ(it->changedDays.size(), 30u);
  EXPECT_EQ(DateText(it->changedDays.front()), "2017-02-26");
  EXPECT_FALSE(it->overridden);

  // The 2024 case is a tie: 15 and 25 March lie five days either side of the equinox on 20 March,
  // so noon is the boundary. 380 seconds after it is about 12:06:20, and the positive sign marks
  // the later side.
  const auto tie = FindFragileEvents(ComputeEphemeris(2024, 2024), 2024, 2024);
  auto shanichi = std::find_if(tie.begin(), tie.end(), [](const FragileEvent& f) { return f.what == "社日"; });
  ASSERT_NE(shanichi, tie.end());
  EXPECT_EQ(DateText(shanichi->dayNumber), "2024-03-25");  // 春分 12:06, after noon: the later 戊
  EXPECT_EQ(DateText(shanichi->otherDay), "2024-03-15");
  EXPECT_NEAR(shanichi->secondsToBoundary, 380.0, 30.0);
}

TEST(LunarMonths, InstantsThatBreakTheCalendarAreRefused) {
  Ephemeris missingNewMoon = Ephemeris2017();
  // Without one new moon, two months of 29 or 30 days run together into one of about 59, and the
  // error reports the length in days.
  missingNewMoon.newMoons.erase(missingNewMoon.newMoons.begin() + 5);
  ExpectErrorMentions([&] { BuildLunarMonths(missingNewMoon); }, "日になります");

  Ephemeris missingSolstice = Ephemeris2017();
  // 270 degrees is the winter solstice. With that of 2017 gone, the span to the next solstice
  // holds too many months, and the error reports their number.
  std::erase_if(missingSolstice.solar, [](const Event& ev) { return ev.degrees == 270 && ev.year == 2017; });
  ExpectErrorMentions([&] { BuildLunarMonths(missingSolstice); }, "か月になります");
}

TEST(CalenderFile, StrictReadingNamesTheFirstFaultyLine) {
  const auto good = CalenderLines(BuildAlmanac(Ephemeris2017(), 2017, 2017));
  // One header, one year line and 365 days make 367 lines.
  ASSERT_EQ(good.size(), 367u);
  EXPECT_EQ(good[0], "[2017]");
  EXPECT_EQ(good[1], "干支=丁酉");
  ASSERT_EQ(ParseCalender(good).size(), 1u);
  EXPECT_EQ(ParseCalender(good)[0].days[0].items.size(), 6u);

  struct Broken {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    const char* mentions;
  };
  const Broken cases[] = {
      {"short header", [](auto& l) { l[0] = "[17]"; }, "1 行目"},
      {"no year line", [](auto& l) { l.erase(l.begin() + 1); }, "2 行目"},
      {"five items", [](auto& l) { l[5] = "0104=,先勝,12,7,丙子"; }, "6 行目"},
      {"a missing day", [](auto& l) { l.erase(l.begin() + 40); }, "41 行目"},
      {"an empty line", [](auto& l) { l.insert(l.begin() + 100, ""); }, "101 行目"},
      {"a cut-off year", [](auto& l) { l.resize(300); }, "300 行目"},
      {"not a day line", [](auto& l) { l[10] = "0109,先勝"; }, "11 行目"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case breaks a fresh copy, so the faults do not add up.
    auto lines = good;
    c.change(lines);
    ExpectErrorMentions([&] { ParseCalender(lines); }, c.mentions);
  }
  // Spaces around the part after "=" do not count; an empty item is an item.
  auto spaced = good;
  spaced[2] = "0101=  ,先勝,12,4,丙子,  ";
  // The commas alone decide the number of items, so blanks at either end still leave six.
  EXPECT_EQ(ParseCalender(spaced)[0].days[0].items, (std::vector<std::string>{"", "先勝", "12", "4", "丙子", ""}));
}

}  // namespace
}  // namespace tesma::almanac
