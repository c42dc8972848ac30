#pragma once

// The almanac of the zodiac calendar window: Calender.txt beside the program, one block per year
// ("[2005]", the year's 干支 line, then one "MMDD=雑節,六曜,旧月,旧日,干支,選日" line per day), and the
// texts the window shows, copies and reads aloud. The window computes no almanac value itself.
//
// The file holds two centuries (about 74,000 lines), so it is kept as bytes with a line index, and
// only the year lines and the chosen year's block are decoded.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

inline constexpr char kAlmanacFile[] = "Calender.txt";

// One year block.
struct NenkanType {
  int year = 0;
  std::string yearText;  // the year's 干支
};

// One day line of the chosen year.
struct CanType {
  std::int32_t date = 0;  // year * 10000 + MMDD
  int month = 0;
  int day = 0;
  std::string zatu;     // 雑節
  std::string roku;     // 六曜
  std::string kyureki;  // 旧暦: lunar month + "月" + lunar day + "日"
  std::string eto;      // 干支
  std::string sen;      // 選日
};

inline constexpr int kCalendarColumns = 7;
using CalendarRow = std::array<std::string, kCalendarColumns>;

// The grid's header row: 日 曜 雑節 六曜 旧暦 干支 選日.
const CalendarRow& CalendarHeader();

class AlmanacFile {
 public:
  // Reads the whole file (CP932 bytes). Throws TesmaError when it cannot be read.
  static AlmanacFile Load(const std::filesystem::path& file);
  // The same from bytes already in memory; name is what messages call the file.
  static AlmanacFile FromBytes(std::string bytes, std::string name = kAlmanacFile);

  // NenkanComboSet: every line that begins with "[" is a year; the line after it gives the year's
  // text (what follows its first "="). The year is all digits of the header line read as one number.
  // Throws TesmaError for a year line that is no Shift-JIS.
  std::vector<NenkanType> Years() const;
  // NenkanDataSet: the day lines of the block "[" + year + "]", which start two lines below the header
  // and end at the next "[" line, an empty line or the end of the file. Empty when there is no such
  // block. Throws TesmaError (file, line and what is wrong) for a day line that cannot be read.
  std::vector<CanType> YearDays(int year) const;

 private:
  std::string_view Line(std::size_t n) const;
  std::string TextOfLine(std::size_t n) const;

  std::string name_;
  std::string bytes_;
  // Start offset and length of each line, line ends excluded.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines_;
};

// One day line "MMDD=..." of a year, or TesmaError naming what is wrong with it.
CanType DayLineOf(std::string_view line, int year);

// The year list index the window starts on: the block of currentYear, else the first block (0).
int StartYearIndex(const std::vector<NenkanType>& years, int currentYear);

// HibetuJyoho: the days of one month, in file order; the walk stops at the first day of a later month.
std::vector<CanType> MonthDays(const std::vector<CanType>& days, int month);

// The grid row of a day: day number, one-letter weekday, 雑節, 六曜, 旧暦, 干支, 選日.
CalendarRow CalendarRowOf(const CanType& day);

// The data rows the grid shows for a month; a month without day lines keeps one empty row.
std::vector<CalendarRow> CalendarRowsOf(const std::vector<CanType>& monthDays);

// The clipboard text of the shown month: the header row and each data row, cells joined by " ",
// lines by CR LF.
std::string CalendarCopyText(const std::vector<CalendarRow>& rows);

// In the readings below, rows are the data rows (the header not included) and row counts from 0.

// YomiHenkan: how a header is read ("干支" えと, "選日" せんじつ, the others as written).
std::string YomiHenkan(std::string_view header);
// A cell read aloud: "19日" and "土曜" for the first two columns, "えと 甲子" for the others.
std::string CalendarCellReading(const std::vector<CalendarRow>& rows, int row, int column);
// Up and Down: the lead-in and, for each column from column to the last, a blank and its reading.
std::string CalendarRowReading(std::string_view leadIn, const std::vector<CalendarRow>& rows, int row, int column);
// Home and End: with ctrl the first or last row, otherwise the current one.
std::string CalendarHomeReading(const std::vector<CalendarRow>& rows, int row, bool ctrl);
std::string CalendarEndReading(const std::vector<CalendarRow>& rows, int row, bool ctrl);

}  // namespace tesma
