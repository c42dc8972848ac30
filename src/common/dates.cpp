/*
 * Computes with dates held as yyyymmdd numbers, formats them in Japanese and reads typed dates and
 * times. The arithmetic turns a number into a chrono day through DateOf, calculates there and
 * turns the result back, so eight digits that name no day throw, while a number without eight
 * digits counts as 30 December 1899. The readers of typed text report bad input by their return
 * value instead of an exception. Some formatters work on the digits alone and so skip the calendar
 * check.
 */
#include "common/dates.h"

#include <algorithm>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"

namespace tesma {
namespace {

using namespace std::chrono;

// A minus sign counts as a character, so -1234567 passes too; DateOf and IsCalendarDate test the
// sign themselves.
bool HasEightDigits(std::int32_t dateNumber) { return std::to_string(dateNumber).size() == 8; }

// m must be 1 to 12; callers test that earlier in the same condition.
int DaysIn(int y, int m) {
  return static_cast<int>(static_cast<unsigned>((year{y} / month{static_cast<unsigned>(m)} / last).day()));
}

year_month_day Ymd(std::int32_t dateNumber) { return year_month_day{DateOf(dateNumber)}; }

std::int32_t NumberOfYmd(const year_month_day& ymd) {
  return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// "2012年 1月 5日": month and day right-aligned in two bytes.
std::string Aligned(int number, const char* unit) { return PadNumber(number, " ", 2) + unit; }

// A part of a typed date: leading blanks are allowed, anything else but digits makes it no number.
bool ReadPart(std::string_view acc, int& value) {
  std::size_t first = acc.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  acc.remove_prefix(first);
  if (!IsAllDigits(acc)) return false;
  value = NumberOf(acc);
  return true;
}

// Digits and blanks gather in acc and any other character closes the part, so "2012/1/5" and
// "2012年 1月 5日" both give 20120105. Eight digits without a separator are split 4-2-2. Text after
// the day's closing character is ignored, and a missing part gives 0.
std::int32_t ReadDateText(std::string_view text) {
  int parts[3] = {0, 0, 0};  // year, month, day
  int part = 0;
  bool separatorSeen = false;
  std::string acc;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = NextCodePoint(text, i);
    if ((c >= U'0' && c <= U'9') || c == U' ') {
      acc += static_cast<char>(c);
      // The day needs no closing separator: it is whatever follows the month.
      if (part == 2) parts[2] = NumberOf(acc);
      continue;
    }
    separatorSeen = true;
    if (acc.size() > 4) return 0;
    if (!ReadPart(acc, parts[part])) return 0;
    if (part == 2) break;
    acc.clear();
    ++part;
  }
  if (!separatorSeen && acc.size() == 8) {
    std::string_view all = acc;
    if (!ReadPart(all.substr(0, 4), parts[0]) || !ReadPart(all.substr(4, 2), parts[1]) ||
        !ReadPart(all.substr(6, 2), parts[2])) {
      return 0;
    }
  }
  auto [y, m, d] = parts;
  if (y <= 1800 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m)) return 0;
  return y * 10000 + m * 100 + d;
}

}  // namespace

DateValue DateOf(std::int32_t dateNumber) {
  if (!HasEightDigits(dateNumber)) return kEmptyDate;
  year_month_day ymd{year{dateNumber / 10000}, month{static_cast<unsigned>(dateNumber / 100 % 100)},
                     day{static_cast<unsigned>(dateNumber % 100)}};
  if (dateNumber < 0 || !ymd.ok()) {
    throw TesmaError("'" + std::to_string(dateNumber) + "' は正しい日付ではありません");
  }
  return sys_days{ymd};
}

// The same test as in DateOf without the exception, but false for numbers that lack eight digits,
// which DateOf turns into the empty date.
bool IsCalendarDate(std::int32_t dateNumber) {
  if (dateNumber < 0 || !HasEightDigits(dateNumber)) return false;
  return year_month_day{year{dateNumber / 10000}, month{static_cast<unsigned>(dateNumber / 100 % 100)},
                        day{static_cast<unsigned>(dateNumber % 100)}}
      .ok();
}

std::int32_t DateNumber(DateValue date) { return NumberOfYmd(year_month_day{date}); }

std::int32_t AddDays(std::int32_t dateNumber, int n) { return DateNumber(DateOf(dateNumber) + days{n}); }

std::int32_t AddMonths(std::int32_t dateNumber, int n) {
  year_month_day from = Ymd(dateNumber);
  year_month target = year_month{from.year(), from.month()} + months{n};
  day lastDay = (target.year() / target.month() / last).day();
  // A day the target month lacks becomes its last day: 20120131 plus one month is 20120229.
  return NumberOfYmd(year_month_day{target.year(), target.month(), std::min(from.day(), lastDay)});
}

std::int32_t AddYears(std::int32_t dateNumber, int n) { return AddMonths(dateNumber, n * 12); }

// The last day of an n-month period that begins on the date: 20120401 and 1 give 20120430.
std::int32_t DayBeforeMonthsLater(std::int32_t dateNumber, int n) { return AddDays(AddMonths(dateNumber, n), -1); }

std::int32_t DayBeforeYearsLater(std::int32_t dateNumber, int n) { return AddDays(AddYears(dateNumber, n), -1); }

// Negative when b is before a; from 20120228 to 20120301 it is 2.
int DaysBetween(std::int32_t a, std::int32_t b) { return static_cast<int>((DateOf(b) - DateOf(a)).count()); }

int LastDayOfMonth(std::int32_t dateNumber) {
  year_month_day ymd = Ymd(dateNumber);
  return static_cast<int>(static_cast<unsigned>((ymd.year() / ymd.month() / last).day()));
}

// weekday runs from 1 Sunday to 7 Saturday; a value outside that gives the 8th of the month.
std::int32_t FirstWeekdayOfMonth(std::int32_t dateNumber, int weekday) {
  year_month_day ymd = Ymd(dateNumber);
  year_month_day first{ymd.year(), ymd.month(), day{1}};
  if (weekday < 1 || weekday > 7) return NumberOfYmd(year_month_day{ymd.year(), ymd.month(), day{8}});
  unsigned firstWeekday = std::chrono::weekday{sys_days{first}}.c_encoding();  // 0 Sunday
  // The added 7 keeps the unsigned difference from going below zero. March 2012 begins on a
  // Thursday (4), so for Monday (2) this is (1 + 7 - 4) % 7 = 4, which leads to the 5th.
  unsigned offset = (static_cast<unsigned>(weekday - 1) + 7 - firstWeekday) % 7;
  return NumberOfYmd(year_month_day{sys_days{first} + days{offset}});
}

int WeekdayOf(std::int32_t dateNumber) {
  return static_cast<int>(std::chrono::weekday{DateOf(dateNumber)}.c_encoding()) + 1;
}

// Cuts the digits without a calendar check: 20120105 gives 201201, and a number that is already
// yyyymm comes back unchanged.
std::int32_t YearMonthOf(std::int32_t dateNumber) {
  std::string digits = std::to_string(dateNumber);
  return NumberOf(std::string_view(digits).substr(0, 6));
}

// A number without eight digits gives 0, but eight digits that name no day throw from DateOf.
// MonthOf and DayOf behave the same.
int YearOf(std::int32_t dateNumber) {
  return HasEightDigits(dateNumber) ? static_cast<int>(Ymd(dateNumber).year()) : 0;
}

int MonthOf(std::int32_t dateNumber) {
  return HasEightDigits(dateNumber) ? static_cast<int>(static_cast<unsigned>(Ymd(dateNumber).month())) : 0;
}

int DayOf(std::int32_t dateNumber) {
  return HasEightDigits(dateNumber) ? static_cast<int>(static_cast<unsigned>(Ymd(dateNumber).day())) : 0;
}

std::string WeekdayText(std::int32_t dateNumber) {
  static const char* const kNames[] = {"日", "月", "火", "水", "木", "金", "土"};
  // Without this test 0 would count as the empty date, a Saturday, and show 土.
  if (!HasEightDigits(dateNumber)) return {};
  try {
    return kNames[WeekdayOf(dateNumber) - 1];
  } catch (const TesmaError&) {
    return {};
  }
}

std::string MonthDayText(std::int32_t dateNumber) {
  if (!HasEightDigits(dateNumber)) return {};
  std::string digits = std::to_string(dateNumber);
  return std::to_string(NumberOf(digits.substr(4, 2))) + "/" + std::to_string(NumberOf(digits.substr(6, 2)));
}

std::string DateText(std::int32_t dateNumber, std::string_view style) {
  if (dateNumber == 0) return {};
  if (style == "年月") {
    // The month is taken from digits 5 and 6, so 201201 and 20120105 both give "2012年 1月".
    std::string digits = std::to_string(dateNumber);
    if (digits.size() < 5 || dateNumber < 0) {
      throw TesmaError("'" + digits + "' は年月 (yyyymm) ではありません");
    }
    return digits.substr(0, 4) + "年" + Aligned(NumberOf(digits.substr(4, 2)), "月");
  }
  std::string t = PadNumber(dateNumber, "0", 8);
  // The remaining styles throw here for an impossible date. A short number passes: 105 is padded
  // to 00000105, and 月日 shows " 1月 5日".
  DateValue date = DateOf(dateNumber);
  if (style == "/") {
    year_month_day ymd{date};
    return PadNumber(static_cast<int>(ymd.year()), "0", 4) + "/" + std::to_string(static_cast<unsigned>(ymd.month())) +
           "/" + std::to_string(static_cast<unsigned>(ymd.day()));
  }
  if (style != "年月日" && style != "月日") return {};
  // Digits, not the date value: only these two styles show what the number itself holds.
  std::string monthDay = Aligned(ToInt(t.substr(4, 2)), "月") + Aligned(ToInt(t.substr(6, 2)), "日");
  return style == "月日" ? monthDay : t.substr(0, 4) + "年" + monthDay;
}

std::string TimeText(std::string_view text) {
  if (text.empty()) return {};
  std::int32_t n = NumberOf(text);
  // A negative number has no reading as a time of day.
  if (n < 0 || n > 9999) return {};
  // Padding puts the minutes in the last two digits: 905 becomes "0905" and then "9時 5分".
  std::string t = PadNumber(n, "0", 4);
  int hh = NumberOf(t.substr(0, 2));
  int mm = NumberOf(t.substr(2, 2));
  if (hh >= 24 || mm >= 60) return {};
  return std::to_string(hh) + "時" + Aligned(mm, "分");
}

std::int32_t DateTextToNumber(std::string_view text) {
  try {
    return ReadDateText(text);
  } catch (const TesmaError&) {
    return 0;
  }
}

std::int32_t DateInputOf(std::string_view text, int currentYear) {
  if (!IsAllDigits(text) || text.size() >= 5) return DateTextToNumber(text);
  std::int32_t n = NumberOf(text);
  // A coarse range before the exact check; "105" passes and with currentYear 2012 becomes
  // 20120105.
  if (n <= 100 || n >= 1232) return 0;
  // Callers take any non-zero result for a date, so "199" or "0230" must not get through.
  int m = n / 100, d = n % 100;
  if (m < 1 || m > 12 || d < 1 || d > DaysIn(currentYear, m)) return 0;
  return currentYear * 10000 + n;
}

std::int32_t TimeInputOf(std::string_view text) {
  if (text.empty() || !IsAllDigits(text)) return 0;
  std::int32_t n;
  try {
    n = NumberOf(text);
  } catch (const TesmaError&) {
    return kBadTime;  // too many digits for any number, so for any time
  }
  int mm = NumberOf(PadNumber(n, "0", 4).substr(2, 2));
  // 905 has minutes 05 and passes; 1260 and 2400 do not.
  return mm < 60 && n < 2400 ? n : kBadTime;
}

}  // namespace tesma
