#pragma once

// What the main window shows for a period, as plain functions: the period arithmetic, the texts of
// cells and titles, what is read aloud for a cell, and the date-move menu captions of each view.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/entry_record.h"

namespace tesma {

enum ViewKindValue { kDayView = 1, kWeekView = 2, kMonthView = 3, kYearView = 4 };

struct ViewRange {
  std::int32_t first = 0;
  std::int32_t last = 0;
  bool operator==(const ViewRange&) const = default;
};

// The latest day on or before date whose weekday (1 Sunday .. 7 Saturday) is weekStartDay.
std::int32_t WeekStartOf(std::int32_t date, int weekStartDay);
// The period of a view anchored at a date.
ViewRange PeriodStart(int viewKind, std::int32_t anchor, int weekStartDay, int yearStartMonth);
// PageUp/PageDown: the current first day moved by one period (or the large step), no re-anchoring.
ViewRange PeriodStep(int viewKind, std::int32_t first, int direction, bool large);
// The year period holding a date for a year base month.
ViewRange YearPeriodOf(std::int32_t date, int yearStartMonth);
int WeekOfMonth(std::int32_t firstOfWeek);

// "2005年 3月19日"
std::string LongDateText(std::int32_t date);
// The title text of the shown period. myCalendarText is the personal-calendar text of the day
// (a single blank when there is none); only the day view uses it.
std::string CaptionHyojiStr(int viewKind, const ViewRange& range, int count, std::string_view myCalendarText);
// " 3月19日 土曜 2件 " + personal calendar: the day view's lead-in after a step within today's year.
std::string DayStepLeadIn(std::int32_t day, int count, std::string_view myCalendarText);
std::string WindowTitle(std::string_view titleText, std::string_view dataName);

// Whether a definition's field becomes a grid column in a view.
bool ColumnShown(std::string_view field, bool displayFlag, int viewKind);

// The text of a choice at a position of choice list 1..3; empty when outside the list.
using ChoiceTextFn = std::function<std::string(int list, int position)>;
// The grid text of a field's cell ("timeline" as 3/19(土), times as stored, choices as their text).
std::string CellText(std::string_view field, const ItiranType& entry, const ChoiceTextFn& choiceText);
// Text as long as a field's cells usually are, for a column's width where the user has set none
// ("no" is the number column, with its mark and alarm letters).
std::string TypicalCellText(std::string_view field);
// "3月19日", followed by a full-width blank, the weekday and "曜" when simple reading is off.
std::string DateReading(std::int32_t date, bool simpleReading);
// A stored time spoken: "9時 5分"; empty when it is not a valid time.
std::string SpokenTime(std::string_view storedTime);
// What is read aloud for a cell of a data column: header + " " + its reading.
std::string CellReading(std::string_view header, std::string_view field, std::string_view cellText,
                        const ItiranType& entry, bool simpleReading);

enum class CellAlignment { Left, Center, Right };
CellAlignment AlignmentOf(std::string_view field);

// The captions of the date-move menu items of a view.
struct MoveMenuCaptions {
  std::string hizukehen3, j1, j2, j3, j4, j5, j6;
  bool j3j4Visible = true;
  bool hizukehen1Visible = false;
};
MoveMenuCaptions HyojiYosik(int viewKind);

// "ニッカン表示 " and the others: the lead-in word of a view change.
std::string ViewChangeWord(int viewKind);

// Sorting: every key must name a sortable field and the first must not be empty.
bool SortKeysValid(std::string_view sortKeys, const std::vector<std::string>& sortableFields);
// The sub sort list: the sortable fields without the main one.
std::vector<std::string> SubSortFields(const std::vector<std::string>& sortableFields, std::string_view mainField);

}  // namespace tesma
