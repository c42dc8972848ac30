#pragma once

// Dates as yyyymmdd numbers and times as hours * 100 + minutes, with their Japanese texts and the
// readers of typed input.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesma {

// The platform's date value. The empty date is 30 December 1899.
using DateValue = std::chrono::sys_days;
inline constexpr DateValue kEmptyDate = std::chrono::sys_days{std::chrono::year{1899} / std::chrono::December / 30};

inline constexpr int kBadTime = 9999;

// Throws TesmaError for an eight-digit number that is no calendar date; a number with fewer or more
// digits gives kEmptyDate. The helpers below that take a date number go through DateOf.
DateValue DateOf(std::int32_t dateNumber);
// Whether the number is an eight-digit yyyymmdd that names a day of the calendar (20260230 does not).
bool IsCalendarDate(std::int32_t dateNumber);
std::int32_t DateNumber(DateValue date);
std::int32_t AddDays(std::int32_t dateNumber, int n);
std::int32_t AddMonths(std::int32_t dateNumber, int n);
std::int32_t AddYears(std::int32_t dateNumber, int n);
std::int32_t DayBeforeMonthsLater(std::int32_t dateNumber, int n);
std::int32_t DayBeforeYearsLater(std::int32_t dateNumber, int n);
int DaysBetween(std::int32_t a, std::int32_t b);
int LastDayOfMonth(std::int32_t dateNumber);
std::int32_t FirstWeekdayOfMonth(std::int32_t dateNumber, int weekday);
// 1 Sunday .. 7 Saturday.
int WeekdayOf(std::int32_t dateNumber);
std::int32_t YearMonthOf(std::int32_t dateNumber);
int YearOf(std::int32_t dateNumber);
int MonthOf(std::int32_t dateNumber);
int DayOf(std::int32_t dateNumber);
std::string WeekdayText(std::int32_t dateNumber);
std::string MonthDayText(std::int32_t dateNumber);
std::string DateText(std::int32_t dateNumber, std::string_view style);
std::string TimeText(std::string_view text);
std::int32_t DateTextToNumber(std::string_view text);
// The readers return 0 for no date. TimeInputOf returns kBadTime for digits that are no time of day.
// currentYear is the year of Today (the caller passes it, so the reader needs no clock); up to four
// digits are a month and day of that year and give 0 when that year has no such day ("0230").
std::int32_t DateInputOf(std::string_view text, int currentYear);
std::int32_t TimeInputOf(std::string_view text);

}  // namespace tesma
