/*
 * Checks the rules behind the calendar views as plain function calls, with no window and no store.
 * Periods are pairs of yyyymmdd numbers with both ends included: one group of cases finds the
 * period around an anchor day, another moves on from a period's first day. The remaining tests
 * turn such periods and a sample entry into titles, cell texts, spoken readings, menu captions and
 * sort fields. Texts are compared character by character, padding included, so a changed space
 * fails. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "main/view_logic.h"

namespace tesma {
namespace {

// Week starts are numbered from 1 for Sunday to 7 for Saturday. With start 2 and the Sunday
// 20050320 as anchor, the week reaches back six days to Monday the 14th. In the year view the
// range begins at the base month of the anchor's own calendar year: anchor 20050210 with base
// month 4 gives April 2005 to March 2006, a range that does not contain the anchor.
TEST(Period, EachViewAnchorsWhereTheUserExpects) {
  struct Case {
    const char* what;
    int view;
    std::int32_t anchor;
    int weekStart, yearStart;
    ViewRange range;
  } cases[] = {
      {"day", kDayView, 20050319, 1, 1, {20050319, 20050319}},
      {"week from Sunday on a Saturday", kWeekView, 20050319, 1, 1, {20050313, 20050319}},
      {"Monday start anchored on a Sunday", kWeekView, 20050320, 2, 1, {20050314, 20050320}},
      {"Saturday start on a Friday", kWeekView, 20050318, 7, 1, {20050312, 20050318}},
      {"week over a month end", kWeekView, 20050331, 3, 1, {20050329, 20050404}},
      {"leap February", kMonthView, 20080210, 1, 1, {20080201, 20080229}},
      {"common February", kMonthView, 20070228, 1, 1, {20070201, 20070228}},
      {"year base month 4, anchor in February", kYearView, 20050210, 1, 4, {20050401, 20060331}},
      {"calendar year", kYearView, 20051231, 1, 1, {20050101, 20051231}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PeriodStart(c.view, c.anchor, c.weekStart, c.yearStart), c.range);
  }
  // Weeks are counted in blocks of seven days from the 1st, whatever the weekday: the 7th is still
  // in week 1, the 8th opens week 2, and the 29th falls in week 5.
  EXPECT_EQ(WeekOfMonth(20050329), 5);
  EXPECT_EQ(WeekOfMonth(20050315), 3);
  EXPECT_EQ(WeekOfMonth(20050307), 1);
  EXPECT_EQ(WeekOfMonth(20050308), 2);
}

// The new first day is computed from the old first day alone, with no week start or base month
// passed in. A large step is a week for days, four weeks for weeks and a year for months; for
// years it equals the small step.
TEST(Period, StepsMoveTheFirstDayWithoutReanchoring) {
  struct Case {
    const char* what;
    int view;
    std::int32_t first;
    int direction;
    bool large;
    ViewRange range;
  } cases[] = {
      {"day into a new year", kDayView, 20051231, 1, false, {20060101, 20060101}},
      {"day a week back", kDayView, 20050305, -1, true, {20050226, 20050226}},
      {"four weeks", kWeekView, 20050313, 1, true, {20050410, 20050416}},
      {"month from the 31st keeps a real date", kMonthView, 20050101, 1, false, {20050201, 20050228}},
      {"month large step is a year", kMonthView, 20050301, -1, true, {20040301, 20040331}},
      {"year view has no large step", kYearView, 20050401, -1, true, {20040401, 20050331}},
      {"year from a leap day", kYearView, 20080229, 1, false, {20090228, 20100227}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PeriodStep(c.view, c.first, c.direction, c.large), c.range);
  }
  // Unlike PeriodStart, this finds the business year that contains the day: February 2005 with
  // base month 4 belongs to the year begun in April 2004, while 10 April 2005 belongs to the next.
  EXPECT_EQ(YearPeriodOf(20050210, 4), (ViewRange{20040401, 20050331}));
  EXPECT_EQ(YearPeriodOf(20050410, 4), (ViewRange{20050401, 20060331}));
  EXPECT_EQ(YearPeriodOf(20050210, 1), (ViewRange{20050101, 20051231}));
}

// Months and days are padded to two places, as in " 3月19日" and "12月 1日". The last argument appears
// in the day title alone; the x given to the other views must not show up. The week title opens
// with the week number of its first day.
TEST(Titles, NamePeriodAndCount) {
  EXPECT_EQ(CaptionHyojiStr(kDayView, {20050319, 20050319}, 2, "結婚記念日 "), "2005年 3月19日 土曜 2件 結婚記念日 ");
  EXPECT_EQ(CaptionHyojiStr(kDayView, {20051201, 20051201}, 0, " "), "2005年12月 1日 木曜 0件  ");
  EXPECT_EQ(CaptionHyojiStr(kWeekView, {20050329, 20050404}, 3, "x"),
            "5週目 2005年 3月29日 火曜 ～ 2005年 4月 4日 月曜 3件 ");
  EXPECT_EQ(CaptionHyojiStr(kMonthView, {20050301, 20050331}, 12, "x"), "2005年 3月度 12件 ");
  EXPECT_EQ(CaptionHyojiStr(kYearView, {20050401, 20060331}, 0, "x"),
            "2005年 4月 1日 金曜 ～ 2006年 3月31日 金曜 0件 ");
  // The lead-in for a day step drops the year but keeps the padding, weekday and count.
  EXPECT_EQ(DayStepLeadIn(20050101, 1, " "), " 1月 1日 土曜 1件  ");
  EXPECT_EQ(WindowTitle("2005年 3月度 0件 ", "家計"), "2005年 3月度 0件   - [家計] テスマ2");
}

TEST(Cells, TextsAndReadings) {
  ItiranType e;
  e.idNo = 42;
  e.timeline = 20050319;
  e.time1 = "930";
  e.time2 = "2460";
  e.koumoku[0] = "会議";
  e.koumoku[9] = "十";
  // The third value points past the end of the list, yet select3 is empty for an earlier reason:
  // the lambda below knows lists 1 and 2 only.
  e.select = {1, 0, 7};
  e.URL = "https://example.jp/";
  // Stands in for the stored choice lists. Positions count from 0, so 1 gives 仕事 and 0 gives 登録なし;
  // an unknown list or position gives an empty text.
  auto choices = [](int list, int position) -> std::string {
    const std::vector<std::string> items = {"登録なし", "仕事", "私用"};
    if (list != 1 && list != 2) return {};
    return position >= 0 && position < static_cast<int>(items.size()) ? items[position] : std::string();
  };
  struct Case {
    const char* field;
    const char* text;
  } cases[] = {
      {"idno", "42"},       {"timeline", "3/19(土)"},
      {"time1", "930"},     {"time2", "2460"},
      {"koumoku1", "会議"}, {"koumoku10", "十"},
      {"select1", "仕事"},  {"select2", "登録なし"},
      {"select3", ""},      {"url", "https://example.jp/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(CellText(c.field, e, choices), c.text);
  }
  // The flag decides whether the weekday is left out of a date's reading. The reading also loses
  // the padding that titles have.
  EXPECT_EQ(CellReading("日付", "timeline", "3/19(土)", e, true), "日付 3月19日");
  EXPECT_EQ(CellReading("日付", "timeline", "3/19(土)", e, false), "日付 3月19日　土曜");
  EXPECT_EQ(CellReading("開始", "time1", "930", e, true), "開始 9時30分");
  EXPECT_EQ(CellReading("開始", "time1", "905", e, true), "開始 9時 5分");
  // Cell and speech differ for a value that is no time: the cell shows 2460, while the reading
  // keeps the heading and leaves the time empty.
  EXPECT_EQ(CellReading("終了", "time2", "2460", e, true), "終了 ");
  EXPECT_EQ(CellReading("件名", "koumoku1", "会議", e, true), "件名 会議");
  // The last two digits are the minutes and what precedes them the hour, so 905 is 9 and 5, and a
  // bare 0 is midnight. Five digits or a minute of 60 give an empty text.
  EXPECT_EQ(SpokenTime("0"), "0時 0分");
  EXPECT_EQ(SpokenTime("12345"), "");
  EXPECT_EQ(SpokenTime("1360"), "");
}

// For the date column the view overrides the user's choice both ways: hidden in the day view
// although switched on, shown in the week view although switched off. The memo stays hidden even
// when switched on, and other columns follow their switch.
TEST(Columns, DateColumnFollowsTheViewAndMemoNeverShows) {
  EXPECT_FALSE(ColumnShown("timeline", true, kDayView));
  EXPECT_TRUE(ColumnShown("timeline", false, kWeekView));
  EXPECT_FALSE(ColumnShown("memo", true, kMonthView));
  EXPECT_TRUE(ColumnShown("koumoku1", true, kDayView));
  EXPECT_FALSE(ColumnShown("koumoku1", false, kYearView));
  EXPECT_EQ(AlignmentOf("timeline"), CellAlignment::Center);
  EXPECT_EQ(AlignmentOf("idno"), CellAlignment::Right);
  EXPECT_EQ(AlignmentOf("koumoku2"), CellAlignment::Left);
}

// Shortcut keys are part of the caption text and are lined up with full-width and ordinary spaces,
// so the literals must be kept exactly as they are.
TEST(Menus, DateMoveCaptionsFollowTheView) {
  MoveMenuCaptions day = HyojiYosik(kDayView);
  EXPECT_EQ(day.hizukehen3, "本日へ戻る(&H)  Ctrl+Shift+Home");
  EXPECT_EQ(day.j1, "１日前へ(&E)　　　　PageUp");
  EXPECT_EQ(day.j3, "１週間前へ(&U)　　　Ctrl+PageUp");
  EXPECT_EQ(day.j6, "次のデータ登録日へ(&T)    Ctrl+下矢印キー");
  EXPECT_TRUE(day.hizukehen1Visible);
  MoveMenuCaptions month = HyojiYosik(kMonthView);
  EXPECT_EQ(month.j2, "１ヶ月後へ(&L)　　　　PageDown");
  EXPECT_EQ(month.j3, "１年前へ(&U)　　  　Ctrl+PageUp");
  EXPECT_EQ(month.j4, "１年後へ(&D)　　　  Ctrl+PageDown");
  EXPECT_FALSE(month.hizukehen1Visible);
  MoveMenuCaptions week = HyojiYosik(kWeekView);
  EXPECT_EQ(week.j4, "４週間後へ(&D)　　　Ctrl+PageDown");
  EXPECT_EQ(week.j5, "前のデータ登録週へ(&B)    Ctrl+上矢印キー");
  MoveMenuCaptions year = HyojiYosik(kYearView);
  EXPECT_EQ(year.hizukehen3, "本年へ戻る(&H)  Ctrl+Shift+Home");
  // The year view has no separate large step, as in the period tests above, so the two entries for
  // it are hidden.
  EXPECT_FALSE(year.j3j4Visible);
  EXPECT_EQ(ViewChangeWord(kDayView), "ニッカン表示 ");
  EXPECT_EQ(ViewChangeWord(kYearView), "年間表示 ");
}

// Each stored key has to match a listed field name. An empty text or a leading comma leaves an
// empty first key, and a name with more text behind it matches nothing, so such strings are
// refused before they can become a sort order.
TEST(Sorting, StoredKeysMustNameSortableFields) {
  const std::vector<std::string> sortable = {"idno", "timeline", "time1", "koumoku1"};
  EXPECT_TRUE(SortKeysValid("timeline,time1", sortable));
  EXPECT_TRUE(SortKeysValid("koumoku1", sortable));
  EXPECT_FALSE(SortKeysValid("memo", sortable));
  EXPECT_FALSE(SortKeysValid("", sortable));
  EXPECT_FALSE(SortKeysValid(",time1", sortable));
  EXPECT_FALSE(SortKeysValid("timeline;DROP TABLE x", sortable));
  // The field already used as the main key is dropped and the others keep their order.
  EXPECT_EQ(SubSortFields(sortable, "time1"), (std::vector<std::string>{"idno", "timeline", "koumoku1"}));
}

}  // namespace
}  // namespace tesma
