/*
 * Works out day, week, month and year periods as yyyymmdd integers and turns dates, entries and
 * menu items into the Japanese text shown or read aloud. PeriodStart lays a period around an
 * anchor; PeriodStep then takes that period's first day to a neighbouring one, and the range from
 * either can go to CaptionHyojiStr. CellText makes a cell's grid text, and CellReading builds the
 * spoken form from such a text and the entry itself. Nothing is kept between calls, so each result
 * depends on the arguments alone.
 */
#include "main/view_logic.h"

#include "common/dates.h"
#include "common/text.h"

namespace tesma {

std::int32_t WeekStartOf(std::int32_t date, int weekStartDay) {
  int w = WeekdayOf(date);
  if (w == weekStartDay) return date;
  // The start day has already passed this week: on a Wednesday (4) with weeks starting Monday (2)
  // this goes back 4 - 2 = 2 days.
  if (weekStartDay < w) return AddDays(date, -(w - weekStartDay));
  // The start day comes later in the Sunday-based numbering, so the week began before the last
  // Sunday: on a Sunday (1) with start Monday (2) this goes back 7 - (2 - 1) = 6 days.
  return AddDays(date, -(7 - (weekStartDay - w)));
}

ViewRange YearPeriodOf(std::int32_t date, int yearStartMonth) {
  int year = YearOf(date);
  // Months before the base month belong to the period begun in the previous calendar year. With
  // base month 4, 20050319 gives year 2004 and the period 20040401 to 20050331.
  if (MonthOf(date) < yearStartMonth) --year;
  std::int32_t first = year * 10000 + yearStartMonth * 100 + 1;
  return {first, DayBeforeMonthsLater(first, 12)};
}

ViewRange PeriodStart(int viewKind, std::int32_t anchor, int weekStartDay, int yearStartMonth) {
  switch (viewKind) {
    case kWeekView: {
      std::int32_t first = WeekStartOf(anchor, weekStartDay);
      return {first, AddDays(first, 6)};
    }
    case kMonthView: {
      // Integer division cuts off the day: 20050319 becomes 200503, then 20050300, then 20050301.
      std::int32_t first = anchor / 100 * 100 + 1;
      return {first, DayBeforeMonthsLater(first, 1)};
    }
    case kYearView: {
      // The base month of the anchor's own calendar year, even when the anchor lies before it.
      std::int32_t first = YearOf(anchor) * 10000 + yearStartMonth * 100 + 1;
      // Here this differs from YearPeriodOf: for 20050210 and base month 4 the range starts at
      // 20050401 and does not contain the anchor, while YearPeriodOf would start at 20040401.
      return {first, DayBeforeMonthsLater(first, 12)};
    }
    default:
      // The day view, and also a view kind outside the enum, gets a range of one day.
      return {anchor, anchor};
  }
}

// direction is a factor, -1 for back and 1 for forward. The first day must come from an earlier
// period, because it is moved as it stands and not aligned to a week, month or year start again.
ViewRange PeriodStep(int viewKind, std::int32_t first, int direction, bool large) {
  switch (viewKind) {
    case kWeekView: {
      // Both steps are whole weeks, so the new first day keeps the weekday the week view starts
      // on.
      std::int32_t f = AddDays(first, direction * (large ? 28 : 7));
      return {f, AddDays(f, 6)};
    }
    case kMonthView: {
      std::int32_t f = AddMonths(first, direction * (large ? 12 : 1));
      return {f, DayBeforeMonthsLater(f, 1)};
    }
    case kYearView: {
      // large has no effect on years; HyojiYosik hides the large-step items of the year view to
      // match.
      std::int32_t f = AddYears(first, direction);
      return {f, DayBeforeYearsLater(f, 1)};
    }
    default: {
      std::int32_t f = AddDays(first, direction * (large ? 7 : 1));
      return {f, f};
    }
  }
}

// Counts by the day of the month on which the week starts: days 1 to 7 give 1, days 8 to 14 give
// 2. A week starting on March 30 is (30 - 1) / 7 + 1 = 5, even though it runs into April.
int WeekOfMonth(std::int32_t firstOfWeek) { return (DayOf(firstOfWeek) - 1) / 7 + 1; }

std::string LongDateText(std::int32_t date) { return DateText(date, "年月日"); }

namespace {
std::string WithWeekday(std::int32_t date) { return LongDateText(date) + " " + WeekdayText(date) + "曜"; }
}  // namespace

std::string CaptionHyojiStr(int viewKind, const ViewRange& range, int count, std::string_view myCalendarText) {
  // The count carries its own trailing blank, so the day view can append the personal-calendar
  // text directly.
  std::string n = std::to_string(count) + "件 ";
  switch (viewKind) {
    case kWeekView:
      return std::to_string(WeekOfMonth(range.first)) + "週目 " + WithWeekday(range.first) + " ～ " +
             WithWeekday(range.last) + " " + n;
    case kMonthView:
      // Dividing by 100 leaves year and month, 20050301 to 200503, which is the number the
      // two-part pattern takes.
      return DateText(range.first / 100, "年月") + "度 " + n;
    case kYearView:
      return WithWeekday(range.first) + " ～ " + WithWeekday(range.last) + " " + n;
    default:
      return WithWeekday(range.first) + " " + n + std::string(myCalendarText);
  }
}

std::string DayStepLeadIn(std::int32_t day, int count, std::string_view myCalendarText) {
  return DateText(day, "月日") + " " + WeekdayText(day) + "曜 " + std::to_string(count) + "件 " +
         std::string(myCalendarText);
}

std::string WindowTitle(std::string_view titleText, std::string_view dataName) {
  return std::string(titleText) + "  - [" + std::string(dataName) + "] テスマ2";
}

// displayFlag does not count for timeline and memo. The date column depends on the view alone, as
// the day view covers a single date, and memo is never a column although CellText can supply its
// text.
bool ColumnShown(std::string_view field, bool displayFlag, int viewKind) {
  if (field == "timeline") return viewKind != kDayView;
  if (field == "memo") return false;
  return displayFlag;
}

std::string CellText(std::string_view field, const ItiranType& e, const ChoiceTextFn& choiceText) {
  if (field == "idno") return std::to_string(e.idNo);
  // A stored number that names no day (a hand-made or damaged row) shows as no date, never as a day.
  if (field == "timeline") {
    return IsCalendarDate(e.timeline) ? MonthDayText(e.timeline) + "(" + WeekdayText(e.timeline) + ")" : std::string();
  }
  if (field == "time1") return e.time1;
  if (field == "time2") return e.time2;
  if (field == "url") return e.URL;
  if (field == "memo") return e.Memo;
  // Requiring more than 7 characters guarantees something after the prefix and lets two digits
  // through, so "koumoku10" reads koumoku[9]. Numbers outside 1 to 10 must not reach the array and
  // give an empty text.
  if (field.size() > 7 && field.substr(0, 7) == "koumoku") {
    int n = ToInt(field.substr(7));
    return n >= 1 && n <= 10 ? e.koumoku[n - 1] : std::string();
  }
  // The exact length allows one character after the prefix; a character that is no digit falls
  // outside 1 to 3 below.
  if (field.size() == 7 && field.substr(0, 6) == "select") {
    int n = field[6] - '0';
    // Calling an empty std::function would throw, so a missing choiceText gives an empty cell
    // instead.
    if (n < 1 || n > 3 || !choiceText) return {};
    return choiceText(n, e.select[n - 1]);
  }
  return {};
}

std::string TypicalCellText(std::string_view field) {
  if (field == "no") return "999CA";
  if (field == "idno") return "999999";
  if (field == "timeline") return "12/31(水)";
  if (field == "time1" || field == "time2") return "2359";
  if (field.size() == 7 && field.substr(0, 6) == "select") return "登録なし";
  if (field == "url") return "https://www.example.jp/";
  // A subject, a place or a line of text: a few words.
  return "会議室で打合せ";
}

std::string DateReading(std::int32_t date, bool simpleReading) {
  // An invalid date is read as nothing, in step with the empty cell CellText shows for it.
  if (!IsCalendarDate(date)) return {};
  std::string text = std::to_string(MonthOf(date)) + "月" + std::to_string(DayOf(date)) + "日";
  if (!simpleReading) text += "　" + WeekdayText(date) + "曜";
  return text;
}

std::string SpokenTime(std::string_view stored) {
  if (stored.empty() || stored.size() > 4 || !IsAllDigits(stored)) return {};
  // Stored times may lack leading zeros, and padding to four digits fixes where hour and minute
  // split: "905" becomes "0905", hour 9 and minute 5, and "5" becomes "0005", hour 0 and minute 5.
  std::string t = PadNumber(ToInt(stored), "0", 4);
  int hh = ToInt(t.substr(0, 2));
  int mm = ToInt(t.substr(2, 2));
  // Digits alone do not make a time: "2359" passes, "2400" and "1260" give an empty text.
  if (hh >= 24 || mm >= 60) return {};
  return std::to_string(hh) + "時" + PadNumber(mm, " ", 2) + "分";
}

std::string CellReading(std::string_view header, std::string_view field, std::string_view cellText,
                        const ItiranType& entry, bool simpleReading) {
  std::string h = std::string(header) + " ";
  // The date is taken from the entry because the grid text is the short form with the weekday in
  // brackets. Times can use cellText, which holds the stored digits.
  if (field == "timeline") return h + DateReading(entry.timeline, simpleReading);
  if (field == "time1" || field == "time2") return h + SpokenTime(cellText);
  return h + std::string(cellText);
}

CellAlignment AlignmentOf(std::string_view field) {
  if (field == "time1" || field == "time2" || field == "timeline") return CellAlignment::Center;
  if (field == "no" || field == "idno") return CellAlignment::Right;
  return CellAlignment::Left;
}

MoveMenuCaptions HyojiYosik(int viewKind) {
  static const char* const back[] = {"本日", "本週", "本月", "本年"};
  static const char* const unit[] = {"１日", "１週間", "１ヶ月", "１年"};
  static const char* const large[] = {"１週間", "４週間", "１年", "１年"};
  static const char* const reg[] = {"日", "週", "月", "年"};
  // View kinds count from 1 and the tables from 0, so the week view (2) uses row 1. An unknown
  // kind uses the day row, as in PeriodStart.
  int i = (viewKind >= 1 && viewKind <= 4) ? viewKind - 1 : 0;
  MoveMenuCaptions c;
  c.hizukehen3 = std::string(back[i]) + "へ戻る(&H)  Ctrl+Shift+Home";
  c.j1 = std::string(unit[i]) + "前へ(&E)　　　　PageUp";
  c.j2 = std::string(unit[i]) + "後へ(&L)　　　　PageDown";
  // The month view's large-step captions carry their own spacing.
  if (i == 2) {
    c.j3 = "１年前へ(&U)　　  　Ctrl+PageUp";
    c.j4 = "１年後へ(&D)　　　  Ctrl+PageDown";
  } else {
    c.j3 = std::string(large[i]) + "前へ(&U)　　　Ctrl+PageUp";
    c.j4 = std::string(large[i]) + "後へ(&D)　　　Ctrl+PageDown";
  }
  c.j5 = std::string("前のデータ登録") + reg[i] + "へ(&B)    Ctrl+上矢印キー";
  c.j6 = std::string("次のデータ登録") + reg[i] + "へ(&T)    Ctrl+下矢印キー";
  c.j3j4Visible = i != 3;
  c.hizukehen1Visible = i == 0;
  return c;
}

std::string ViewChangeWord(int viewKind) {
  // FieldOf counts from 1, so the view kind serves directly as the field number.
  std::string word = FieldOf("ニッカン,週間,月間,年間", viewKind);
  return word + "表示 ";
}

bool SortKeysValid(std::string_view sortKeys, const std::vector<std::string>& sortableFields) {
  int n = FieldCount(sortKeys);
  if (n == 0 || FieldOf(sortKeys, 1).empty()) return false;
  // Later keys are checked like the first, so an unknown name anywhere rejects the whole list. A
  // key given twice is accepted.
  for (int i = 1; i <= n; ++i) {
    std::string key = FieldOf(sortKeys, i);
    bool found = false;
    for (const auto& f : sortableFields) found = found || f == key;
    if (!found) return false;
  }
  return true;
}

// Keeps the order of sortableFields; a mainField that is not in the list removes nothing.
std::vector<std::string> SubSortFields(const std::vector<std::string>& sortableFields, std::string_view mainField) {
  std::vector<std::string> out;
  for (const auto& f : sortableFields) {
    if (f != mainField) out.push_back(f);
  }
  return out;
}

}  // namespace tesma
