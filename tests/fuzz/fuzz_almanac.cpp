// Calender.txt as the calendar window reads it: the year list, each year's days, the month rows, the
// copy text and every reading of the grid. Errors must be TesmaError; nothing may crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "calendars/almanac.h"
#include "common/tesma_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tesma;
  AlmanacFile file = AlmanacFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<NenkanType> years;
  try {
    years = file.Years();
  } catch (const TesmaError&) {
    return 0;
  }
  StartYearIndex(years, 2026);
  int tried = 0;
  for (const auto& y : years) {
    if (++tried > 8) break;
    std::vector<CanType> days;
    try {
      days = file.YearDays(y.year);
    } catch (const TesmaError&) {
      continue;
    }
    for (int month = 1; month <= 12; ++month) {
      std::vector<CalendarRow> rows = CalendarRowsOf(MonthDays(days, month));
      CalendarCopyText(rows);
      int last = static_cast<int>(rows.size()) - 1;
      for (int r = 0; r <= last; ++r) {
        CalendarRowReading("", rows, r, 0);
        CalendarHomeReading(rows, r, r == last);
        CalendarEndReading(rows, r, r == 0);
      }
    }
  }
  return 0;
}
