// Checks of the committed almanac file: it parses by the file's rules, it holds the published cases, it
// keeps the calendar's invariants over the whole range, and the generator still writes it line for line.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "almanac.h"
#include "calender_file.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "test_support.h"

namespace tesma::almanac {
namespace {

struct Committed {
  std::vector<std::string> lines;
  std::vector<ParsedYear> years;
  std::map<int, const ParsedDay*> byDay;
};

const Committed& TheFile() {
  static const Committed file = [] {
    Committed c;
    c.lines = SplitLines(ReadFileBytes(test::Resource("Calender.txt")));
    c.years = ParseCalender(c.lines);
    for (const auto& y : c.years)
      for (const auto& d : y.days) c.byDay[DayNumber(y.year, d.month, d.day)] = &d;
    return c;
  }();
  return file;
}

const std::vector<std::string>& ItemsOn(int y, int m, int d) {
  static const std::vector<std::string> none(6);
  auto it = TheFile().byDay.find(DayNumber(y, m, d));
  return it == TheFile().byDay.end() ? none : it->second->items;
}

std::vector<std::string> Split(const std::string& item) {
  std::vector<std::string> out;
  const std::string sep = kItemSeparator;
  std::size_t from = 0;
  while (!item.empty()) {
    std::size_t at = item.find(sep, from);
    out.push_back(item.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + sep.size();
  }
  return out;
}

bool Has(const std::string& item, const std::string& name) {
  auto parts = Split(item);
  return std::find(parts.begin(), parts.end(), name) != parts.end();
}

enum Item { kZassetsu, kRokuyo, kLunarMonth, kLunarDay, kKanshi, kSenjitsu };

TEST(CalenderFile, TheCommittedFileParsesForEveryYearAndCp932HoldsIt) {
  const auto& f = TheFile();
  ASSERT_EQ(f.years.size(), 201u);
  EXPECT_EQ(f.years.front().year, 1900);
  EXPECT_EQ(f.years.back().year, 2100);
  for (const auto& y : f.years) {
    SCOPED_TRACE(y.year);
    EXPECT_EQ(f.lines[y.headerLine], "干支=" + y.text);  // the year line right after the header
    EXPECT_EQ(y.text, KanshiName(YearKanshiIndex(y.year)));
    bool leapYear = (y.year % 4 == 0 && y.year % 100 != 0) || y.year % 400 == 0;
    EXPECT_EQ(y.days.size(), leapYear ? 366u : 365u);
  }
  for (const auto& line : f.lines) ASSERT_TRUE(CanCp932Hold(line)) << line;
}

// --- Published cases -------------------------------------------------------------------------------

struct LunarCase {
  int y, m, d;
  const char* month;
  int day;
  const char* rokuyo;  // nullptr where the source gives none
  const char* kanshi;  // likewise
};

TEST(PublishedCases, LunarDatesRokuyoAndKanshi) {
  const LunarCase cases[] = {
      // The 2033 sequence under the 閏11月案 (suikawiki 閏11月案; the go-qreki test table agrees on 12-21 .. 01-20).
      {2033, 7, 26, "7", 1, nullptr, nullptr},
      {2033, 8, 25, "8", 1, nullptr, nullptr},
      {2033, 9, 23, "9", 1, nullptr, nullptr},
      {2033, 10, 23, "10", 1, nullptr, nullptr},
      {2033, 11, 22, "11", 1, nullptr, nullptr},
      {2033, 12, 21, "11", 30, nullptr, nullptr},
      {2033, 12, 22, "閏11", 1, nullptr, nullptr},
      {2034, 1, 19, "閏11", 29, nullptr, nullptr},
      {2034, 1, 20, "12", 1, nullptr, nullptr},
      {2034, 2, 19, "1", 1, nullptr, nullptr},
      {2034, 3, 20, "2", 1, nullptr, nullptr},
      // go-qreki's test table for 2015-2017, 2020 and 2030.
      {2015, 12, 31, "11", 21, nullptr, nullptr},
      {2016, 1, 1, "11", 22, nullptr, nullptr},
      {2016, 2, 7, "12", 29, nullptr, nullptr},
      {2016, 2, 8, "1", 1, nullptr, nullptr},
      {2016, 3, 8, "1", 30, nullptr, nullptr},
      {2016, 3, 9, "2", 1, nullptr, nullptr},
      {2016, 4, 6, "2", 29, nullptr, nullptr},
      {2016, 4, 7, "3", 1, nullptr, nullptr},
      {2016, 5, 6, "3", 30, nullptr, nullptr},
      {2016, 5, 7, "4", 1, nullptr, nullptr},
      {2016, 6, 4, "4", 29, nullptr, nullptr},
      {2016, 6, 5, "5", 1, nullptr, nullptr},
      {2016, 7, 3, "5", 29, nullptr, nullptr},
      {2016, 7, 4, "6", 1, nullptr, nullptr},
      {2016, 8, 2, "6", 30, nullptr, nullptr},
      {2016, 8, 3, "7", 1, nullptr, nullptr},
      {2016, 8, 31, "7", 29, nullptr, nullptr},
      {2016, 9, 1, "8", 1, nullptr, nullptr},
      {2016, 9, 30, "8", 30, nullptr, nullptr},
      {2016, 10, 1, "9", 1, nullptr, nullptr},
      {2016, 10, 30, "9", 30, nullptr, nullptr},
      {2016, 10, 31, "10", 1, nullptr, nullptr},
      {2016, 11, 28, "10", 29, nullptr, nullptr},
      {2016, 11, 29, "11", 1, nullptr, nullptr},
      {2016, 12, 28, "11", 30, nullptr, nullptr},
      {2016, 12, 29, "12", 1, nullptr, nullptr},
      {2017, 1, 1, "12", 4, nullptr, nullptr},
      {2017, 1, 27, "12", 30, nullptr, nullptr},
      {2017, 1, 28, "1", 1, nullptr, nullptr},
      {2017, 6, 23, "5", 29, nullptr, nullptr},
      {2017, 6, 24, "閏5", 1, nullptr, nullptr},
      {2017, 7, 22, "閏5", 29, nullptr, nullptr},
      {2017, 7, 23, "6", 1, nullptr, nullptr},
      {2020, 1, 1, "12", 7, nullptr, nullptr},
      {2030, 1, 1, "11", 28, nullptr, nullptr},
      // The new moon of 2017-02-26 23:58 JST opens 2月 on that day.
      {2017, 2, 26, "2", 1, nullptr, nullptr},
      {2017, 2, 25, "1", 29, nullptr, nullptr},
      // 1997: new moon 02-08 00:06 JST, so 旧正月 was 02-08 in Japan (02-07 in China).
      {1997, 2, 8, "1", 1, nullptr, nullptr},
      // 正月 after the month that holds two 中気 (1984-12-22).
      {1985, 2, 20, "1", 1, nullptr, nullptr},
      // A leap month counts as its plain number for 六曜: 閏5月1日 is 大安.
      {2028, 6, 23, "閏5", 1, "大安", nullptr},
      // A lunar table for 2026-2027 (edo-time-jp lunar_2026_2028.csv).
      {2026, 1, 19, "12", 1, "赤口", "癸巳"},
      {2026, 2, 17, "1", 1, "先勝", "壬戌"},
      {2026, 3, 19, "2", 1, "友引", "壬辰"},
      {2026, 6, 15, "5", 1, "大安", "庚申"},
      {2026, 9, 11, "8", 1, "友引", "戊子"},
      {2026, 12, 9, "11", 1, "大安", "丁巳"},
      {2027, 2, 7, "1", 1, "先勝", "丁巳"},
      {2026, 8, 12, "6", 30, "大安", "戊午"},
      // Day pages (koyominote; brown.velvet's 2023-10 table).
      {2022, 10, 22, "9", 27, "大安", "戊申"},
      {1917, 9, 24, "8", 9, "仏滅", nullptr},
      {2023, 10, 1, nullptr, 0, "赤口", "壬辰"},
      {2023, 10, 15, nullptr, 0, "先負", "丙午"},
      {2023, 10, 17, nullptr, 0, "大安", "戊申"},
      {2033, 1, 13, nullptr, 0, "赤口", nullptr},
      {2080, 11, 23, nullptr, 0, "先負", nullptr},
      // koyomi8's daily pages (and koyominote's for 1908).
      {2008, 9, 6, "8", 7, "友引", "己酉"},
      {2008, 9, 10, "8", 11, "赤口", nullptr},
      {2009, 8, 26, "7", 7, "先勝", "癸卯"},
      {2009, 9, 26, "8", 8, "先負", "甲戌"},
      {2010, 8, 7, "6", 27, "友引", "己丑"},
      {2020, 9, 13, "7", 26, "友引", nullptr},
      {1908, 11, 4, "10", 11, "友引", "癸亥"},
      // Day 干支 anchors.
      {2026, 2, 19, nullptr, 0, nullptr, "甲子"},
      {1990, 5, 7, nullptr, 0, nullptr, "壬申"},
      {2000, 1, 1, nullptr, 0, nullptr, "戊午"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DateText(DayNumber(c.y, c.m, c.d)));
    const auto& items = ItemsOn(c.y, c.m, c.d);
    if (c.month) {
      EXPECT_EQ(items[kLunarMonth], c.month);
      EXPECT_EQ(items[kLunarDay], std::to_string(c.day));
    }
    if (c.rokuyo) {
      EXPECT_EQ(items[kRokuyo], c.rokuyo);
    }
    if (c.kanshi) {
      EXPECT_EQ(items[kKanshi], c.kanshi);
    }
  }
}

TEST(PublishedCases, LeapMonthsOf1900To2041) {
  // The published leap months (a public table for 1900-1987; the observatory's calendars from 1990;
  // 2033 by the 閏11月案).
  const std::map<int, std::string> published = {
      {1900, "閏8"},  {1903, "閏5"}, {1906, "閏4"}, {1909, "閏2"},  {1911, "閏6"}, {1914, "閏5"}, {1917, "閏2"},
      {1919, "閏7"},  {1922, "閏5"}, {1925, "閏4"}, {1928, "閏2"},  {1930, "閏6"}, {1933, "閏5"}, {1936, "閏3"},
      {1938, "閏7"},  {1941, "閏6"}, {1944, "閏4"}, {1947, "閏2"},  {1949, "閏7"}, {1952, "閏5"}, {1955, "閏3"},
      {1957, "閏8"},  {1960, "閏6"}, {1963, "閏4"}, {1966, "閏3"},  {1968, "閏7"}, {1971, "閏5"}, {1974, "閏4"},
      {1976, "閏8"},  {1979, "閏6"}, {1982, "閏4"}, {1984, "閏10"}, {1987, "閏6"}, {1990, "閏5"}, {1993, "閏3"},
      {1995, "閏8"},  {1998, "閏5"}, {2001, "閏4"}, {2004, "閏2"},  {2006, "閏7"}, {2009, "閏5"}, {2012, "閏3"},
      {2014, "閏9"},  {2017, "閏5"}, {2020, "閏4"}, {2023, "閏2"},  {2025, "閏6"}, {2028, "閏5"}, {2031, "閏3"},
      {2033, "閏11"}, {2036, "閏6"}, {2039, "閏5"},
  };
  std::map<int, std::string> found;
  for (const auto& y : TheFile().years)
    for (const auto& d : y.days)
      if (y.year <= 2041 && d.items[kLunarDay] == "1" && d.items[kLunarMonth].starts_with("閏"))
        found[y.year] = d.items[kLunarMonth];
  EXPECT_EQ(found, published);
}

struct NamedDays {
  int year;
  const char* name;
  std::vector<std::pair<int, int>> days;  // month, day
};

// Every day of the year that carries the name, as the source lists it.
void ExpectExactly(int item, const NamedDays& c) {
  SCOPED_TRACE(std::to_string(c.year) + " " + c.name);
  std::vector<std::pair<int, int>> found;
  for (const auto& y : TheFile().years)
    if (y.year == c.year)
      for (const auto& d : y.days)
        if (Has(d.items[item], c.name)) found.push_back({d.month, d.day});
  EXPECT_EQ(found, c.days);
}

TEST(PublishedCases, Zassetsu) {
  const NamedDays cases[] = {
      // xc-90's 2005 table: 社日(春) is the later 戊 (春分 21:33, after noon).
      {2005, "彼岸入り", {{3, 17}, {9, 20}}},
      {2005, "彼岸中日", {{3, 20}, {9, 23}}},
      {2005, "彼岸明け", {{3, 23}, {9, 26}}},
      {2005, "八十八夜", {{5, 2}}},
      // 2021: 立春 02-03 23:59, so 節分 fell on 02-02 for the first time in 124 years.
      {2021, "節分", {{2, 2}}},
      // 2024 (9rando's table): 春分 12:06, just after noon, takes the later 戊.
      {2024, "社日", {{3, 25}, {9, 21}}},
      {2024, "土用の丑", {{7, 24}, {8, 5}}},
      {2024, "八十八夜", {{5, 1}}},
      {2024, "入梅", {{6, 10}}},
      {2024, "半夏生", {{7, 1}}},
      {2024, "二百十日", {{8, 31}}},
      {2024, "二百二十日", {{9, 10}}},
      // tomoiki 2022: 春分 00:33, before noon, takes the earlier 戊.
      {2022, "社日", {{3, 16}, {9, 22}}},
      // s10s05's 2025 table.
      {2025, "節分", {{2, 2}}},
      {2025, "入梅", {{6, 11}}},
      {2025, "半夏生", {{7, 1}}},
      // rekichu's 1919 table.
      {1919, "節分", {{2, 4}}},
      {1919, "八十八夜", {{5, 3}}},
      {1919, "入梅", {{6, 12}}},
      {1919, "半夏生", {{7, 3}}},
  };
  for (const auto& c : cases) ExpectExactly(kZassetsu, c);
  // Years without a tie (good-luck-day's table, 2011-2025; its 2019 秋 and 2024 春 follow "always the
  // earlier", which the noon rule does not).
  const std::map<int, std::pair<std::pair<int, int>, std::pair<int, int>>> shanichi = {
      {2011, {{3, 24}, {9, 20}}}, {2012, {{3, 18}, {9, 24}}}, {2013, {{3, 23}, {9, 19}}}, {2014, {{3, 18}, {9, 24}}},
      {2015, {{3, 23}, {9, 19}}}, {2016, {{3, 17}, {9, 23}}}, {2017, {{3, 22}, {9, 18}}}, {2018, {{3, 17}, {9, 23}}},
      {2020, {{3, 16}, {9, 22}}}, {2021, {{3, 21}, {9, 27}}}, {2023, {{3, 21}, {9, 27}}}, {2025, {{3, 20}, {9, 26}}},
  };
  for (const auto& [year, days] : shanichi) ExpectExactly(kZassetsu, {year, "社日", {days.first, days.second}});
  EXPECT_EQ(ItemsOn(2009, 9, 26)[kZassetsu], "彼岸明け");  // koyomi8
  EXPECT_EQ(ItemsOn(2008, 9, 10)[kZassetsu], "二百二十日");
  // Summer 土用 starting on its 丑 day: both 丑 days are named.
  EXPECT_EQ(ItemsOn(2025, 7, 19)[kZassetsu], "土用入り・土用の丑");
  // The winter 土用 ends on 節分.
  EXPECT_EQ(ItemsOn(2021, 2, 2)[kZassetsu], "節分・土用明け");
}

TEST(PublishedCases, Senjitsu) {
  // 2022: six 天赦日, in January, March, June, August, October and November (alfanoblog; 10-22 koyominote).
  auto tenshaDays = [](int year) {
    std::vector<CivilDate> out;
    for (const auto& [n, day] : TheFile().byDay)
      if (CivilOf(n).year == year && Has(day->items[kSenjitsu], "天赦日")) out.push_back(CivilOf(n));
    return out;
  };
  std::vector<int> months;
  for (const auto& c : tenshaDays(2022)) months.push_back(c.month);
  EXPECT_EQ(months, (std::vector<int>{1, 3, 6, 8, 10, 11}));
  // 2020 had seven (kanmuri), 11-01 among them.
  EXPECT_EQ(tenshaDays(2020).size(), 7u);
  EXPECT_TRUE(Has(ItemsOn(2020, 11, 1)[kSenjitsu], "天赦日"));

  // brown.velvet's October 2023: 一粒万倍日 on 5, 15, 18, 27 and 30; 天赦日 on 17.
  std::vector<int> ichiryu, tensha;
  for (int d = 1; d <= 31; ++d) {
    if (Has(ItemsOn(2023, 10, d)[kSenjitsu], "一粒万倍日")) ichiryu.push_back(d);
    if (Has(ItemsOn(2023, 10, d)[kSenjitsu], "天赦日")) tensha.push_back(d);
  }
  EXPECT_EQ(ichiryu, (std::vector<int>{5, 15, 18, 27, 30}));
  EXPECT_EQ(tensha, (std::vector<int>{17}));

  struct DayCase {
    int y, m, d;
    std::vector<const char*> names;
  };
  const DayCase days[] = {
      {2020, 1, 22, {"天赦日", "一粒万倍日"}},
      {2020, 6, 20, {"天赦日", "一粒万倍日"}},
      {2021, 1, 16, {"天赦日", "一粒万倍日"}},
      {2025, 5, 25, {"天赦日", "不成就日"}},
      {2022, 10, 22, {"天赦日", "天一天上"}},
      {2033, 1, 13, {"一粒万倍日", "天赦日"}},
      {1908, 11, 4, {"八専"}},
      {2080, 11, 23, {"一粒万倍日", "不成就日", "十方暮"}},
      {1995, 9, 5, {"三隣亡"}},
      {1995, 1, 9, {"一粒万倍日"}},
      {2033, 11, 30, {"一粒万倍日"}},
      {2025, 12, 21, {"一粒万倍日"}},
  };
  for (const auto& c : days)
    for (const char* name : c.names)
      EXPECT_TRUE(Has(ItemsOn(c.y, c.m, c.d)[kSenjitsu], name)) << DateText(DayNumber(c.y, c.m, c.d)) << " " << name;
}

// --- Invariants over 1900-2100 ---------------------------------------------------------------------

struct Walked {
  int dayNumber;
  const ParsedDay* day;
};

std::vector<Walked> AllDays() {
  std::vector<Walked> out;
  for (const auto& [n, d] : TheFile().byDay) out.push_back({n, d});
  return out;
}

int MonthNumber(const std::string& text) { return std::stoi(text.starts_with("閏") ? text.substr(3) : text); }

TEST(Invariants, DayKanshiLunarDaysAndRokuyoStepEveryDay) {
  const auto days = AllDays();
  ASSERT_FALSE(days.empty());
  const char* const rokuyo[6] = {"先勝", "友引", "先負", "仏滅", "大安", "赤口"};
  // The 1st of months 1/7 is 先勝, of 2/8 友引, … of 6/12 赤口; then the names repeat.
  auto rokuyoIndex = [&](const std::string& name) {
    return static_cast<int>(std::find(std::begin(rokuyo), std::end(rokuyo), name) - std::begin(rokuyo));
  };
  for (std::size_t i = 0; i < days.size(); ++i) {
    const auto& items = days[i].day->items;
    SCOPED_TRACE(DateText(days[i].dayNumber));
    ASSERT_LT(rokuyoIndex(items[kRokuyo]), 6);
    const int month = MonthNumber(items[kLunarMonth]);
    const int day = std::stoi(items[kLunarDay]);
    ASSERT_GE(month, 1);
    ASSERT_LE(month, 12);
    if (day == 1) {
      EXPECT_EQ(rokuyoIndex(items[kRokuyo]), (month - 1) % 6);
    }
    if (i == 0) {
      EXPECT_EQ(items[kKanshi], KanshiName(DayKanshiIndex(days[i].dayNumber)));
      continue;
    }
    const auto& prev = days[i - 1].day->items;
    ASSERT_EQ(days[i].dayNumber, days[i - 1].dayNumber + 1);
    EXPECT_EQ(KanshiIndexOf(items[kKanshi]), (KanshiIndexOf(prev[kKanshi]) + 1) % 60);
    if (day == 1) {
      const int lastDay = std::stoi(prev[kLunarDay]);
      EXPECT_TRUE(lastDay == 29 || lastDay == 30) << lastDay;
      const int prevMonth = MonthNumber(prev[kLunarMonth]);
      if (items[kLunarMonth].starts_with("閏")) {
        EXPECT_EQ(month, prevMonth);
        EXPECT_FALSE(prev[kLunarMonth].starts_with("閏"));
      } else {
        EXPECT_EQ(month, prevMonth % 12 + 1);
      }
    } else {
      EXPECT_EQ(day, std::stoi(prev[kLunarDay]) + 1);
      EXPECT_EQ(items[kLunarMonth], prev[kLunarMonth]);
      EXPECT_EQ(rokuyoIndex(items[kRokuyo]), (rokuyoIndex(prev[kRokuyo]) + 1) % 6);
    }
  }
}

std::set<int> Cycle(std::initializer_list<const char*> names) {
  std::set<int> out;
  for (const char* n : names) out.insert(KanshiIndexOf(n));
  return out;
}

std::set<int> CycleRange(const char* first, const char* last) {
  std::set<int> out;
  for (int k = KanshiIndexOf(first); k <= KanshiIndexOf(last); ++k) out.insert(k);
  return out;
}

// 節月 where the date alone settles it: each 節 falls within two days of its nominal date in 1900-2100.
int SekkiMonthByDate(int month, int day) {
  static const int nominal[13] = {0, 6, 4, 6, 5, 6, 6, 7, 8, 8, 8, 7, 7};  // the 節 day of each month
  if (std::abs(day - nominal[month]) <= 2) return 0;
  int sekki = (month + 10) % 12 + 1;  // January (from 小寒) is 節月 12, February 1, …
  if (day < nominal[month]) sekki = (sekki + 10) % 12 + 1;
  return sekki;
}

TEST(Invariants, SenjitsuFollowTheirRules) {
  const std::map<std::string, std::set<int>> byCycle = {
      {"八専", Cycle({"壬子", "甲寅", "乙卯", "丁巳", "己未", "庚申", "辛酉", "癸亥"})},
      {"十方暮", CycleRange("甲申", "癸巳")},
      {"天一天上", CycleRange("癸巳", "戊申")},
      {"大犯土", CycleRange("庚午", "丙子")},
      {"小犯土", CycleRange("戊寅", "甲申")},
      {"大明日", Cycle({"辛未", "壬申", "癸酉", "丁丑", "己卯", "壬午", "甲申", "丁亥", "壬辰", "乙未", "壬寅", "甲辰",
                        "乙巳", "丙午", "己酉", "庚戌", "辛亥"})},
  };
  // 不成就日 by the 旧暦 month (leap months by their plain number).
  const std::map<int, std::set<int>> fujoju = {{1, {3, 11, 19, 27}}, {2, {2, 10, 18, 26}}, {3, {1, 9, 17, 25}},
                                               {4, {4, 12, 20, 28}}, {5, {5, 13, 21, 29}}, {0, {6, 14, 22, 30}}};
  const char* const branches[12] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
  const std::map<int, std::string> ichiryu = {{1, "丑午"}, {2, "酉寅"},  {3, "子卯"},  {4, "卯辰"},
                                              {5, "巳午"}, {6, "酉午"},  {7, "子未"},  {8, "卯申"},
                                              {9, "酉午"}, {10, "酉戌"}, {11, "亥子"}, {12, "卯子"}};
  const std::string sanrinbo[3] = {"午", "亥", "寅"};  // 節月 mod 3
  const std::string tensha[4] = {"戊寅", "甲午", "戊申", "甲子"};
  std::map<int, int> tenshaPerYear;
  for (const auto& [n, day] : TheFile().byDay) {
    const auto& items = day->items;
    SCOPED_TRACE(DateText(n) + " " + items[kKanshi] + " " + items[kSenjitsu]);
    const int k = KanshiIndexOf(items[kKanshi]);
    for (const auto& [name, cycle] : byCycle) EXPECT_EQ(Has(items[kSenjitsu], name), cycle.count(k) == 1) << name;
    const int lunarMonth = MonthNumber(items[kLunarMonth]) % 6;
    EXPECT_EQ(Has(items[kSenjitsu], "不成就日"), fujoju.at(lunarMonth).count(std::stoi(items[kLunarDay])) == 1);
    const std::string branch = branches[k % 12];
    CivilDate c = CivilOf(n);
    if (Has(items[kSenjitsu], "天赦日")) ++tenshaPerYear[c.year];
    if (int sekki = SekkiMonthByDate(c.month, c.day)) {
      EXPECT_EQ(Has(items[kSenjitsu], "一粒万倍日"), ichiryu.at(sekki).find(branch) != std::string::npos);
      EXPECT_EQ(Has(items[kSenjitsu], "三隣亡"), sanrinbo[sekki % 3] == branch);
      EXPECT_EQ(Has(items[kSenjitsu], "天赦日"), items[kKanshi] == tensha[(sekki - 1) / 3]);
    }
  }
  for (const auto& [year, count] : tenshaPerYear) {
    EXPECT_GE(count, 5) << year;
    EXPECT_LE(count, 7) << year;
  }
  EXPECT_EQ(tenshaPerYear.size(), 201u);
}

TEST(Invariants, ZassetsuOfEveryYear) {
  for (const auto& y : TheFile().years) {
    SCOPED_TRACE(y.year);
    std::map<std::string, std::vector<int>> on;
    for (const auto& d : y.days)
      for (const auto& name : Split(d.items[kZassetsu])) on[name].push_back(DayNumber(y.year, d.month, d.day));
    const std::map<std::string, std::size_t> counts = {
        {"節分", 1}, {"彼岸入り", 2}, {"彼岸中日", 2}, {"彼岸明け", 2}, {"社日", 2},     {"八十八夜", 1},
        {"入梅", 1}, {"半夏生", 1},   {"土用入り", 4}, {"土用明け", 4}, {"二百十日", 1}, {"二百二十日", 1}};
    for (const auto& [name, count] : counts) ASSERT_EQ(on[name].size(), count) << name;
    const int setsubun = on["節分"][0];
    EXPECT_EQ(on["八十八夜"][0], setsubun + 88);
    EXPECT_EQ(on["二百十日"][0], setsubun + 210);
    EXPECT_EQ(on["二百二十日"][0], setsubun + 220);
    EXPECT_EQ(on["土用明け"][0], setsubun);
    for (int i = 0; i < 2; ++i) {
      const int middle = on["彼岸中日"][i];
      EXPECT_EQ(on["彼岸入り"][i], middle - 3);
      EXPECT_EQ(on["彼岸明け"][i], middle + 3);
      const int shanichi = on["社日"][i];
      EXPECT_LE(std::abs(shanichi - middle), 5);
      EXPECT_EQ(DayKanshiIndex(shanichi) % 10, 4);  // a 戊 day
    }
    // Each 土用 lasts 17 to 19 days (entry to the day before the next 立 term; the winter one is the shortest).
    for (int i = 0; i < 4; ++i) {
      int length = on["土用明け"][i] - on["土用入り"][i] + 1;
      EXPECT_TRUE(length >= 17 && length <= 19) << i << " " << length;
    }
    ASSERT_GE(on["土用の丑"].size(), 1u);
    ASSERT_LE(on["土用の丑"].size(), 2u);
    for (int d : on["土用の丑"]) {
      EXPECT_EQ(DayKanshiIndex(d) % 12, 1);  // 丑
      EXPECT_GE(d, on["土用入り"][2]);
      EXPECT_LE(d, on["土用明け"][2]);
    }
  }
}

// --- The generator writes the committed lines ------------------------------------------------------

std::vector<std::string> CommittedBlock(int year) {
  for (const auto& y : TheFile().years)
    if (y.year == year) {
      auto from = TheFile().lines.begin() + (y.headerLine - 1);
      return std::vector<std::string>(from, from + 2 + static_cast<long>(y.days.size()));
    }
  return {};
}

TEST(Regenerate, YearsComeOutLineForLineAsCommitted) {
  const auto overrides = ReadOverrides(std::filesystem::path(TESMA_SOURCE_DIR) / "tools/almanac/overrides.txt");
  // The ends of the range, the 閏11月案 year and a year with a new moon two minutes before midnight.
  for (int year : {1900, 2017, 2033, 2100}) {
    SCOPED_TRACE(year);
    const auto lines = CalenderLines(GenerateAlmanac(year, year, overrides));
    const auto committed = CommittedBlock(year);
    ASSERT_EQ(lines.size(), committed.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], committed[i]);
  }
}

}  // namespace
}  // namespace tesma::almanac
