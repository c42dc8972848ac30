/*
 * Indexes the almanac's raw bytes by line and turns the lines asked for into grid rows and spoken
 * or copied text. Load reads the file and FromBytes builds the index that Years and YearDays walk.
 * From there the data passes through free functions that keep no state: MonthDays picks a month
 * out of a year's days, CalendarRowsOf makes the rows, and the copy and reading functions take
 * those rows.
 */
#include "calendars/almanac.h"

#include <fstream>

#include "common/dates.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"

namespace tesma {
namespace {

// Folds only A to Z, so bytes of 0x80 and above must match exactly and the locale plays no part.
bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const CalendarRow& CalendarHeader() {
  static const CalendarRow header = {"日", "曜", "雑節", "六曜", "旧暦", "干支", "選日"};
  return header;
}

AlmanacFile AlmanacFile::Load(const std::filesystem::path& file) {
  // One read of the known size: the stream iterator of the general reader costs more than everything
  // else of the window's opening together.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw TesmaError(file.string() + " を読み込めません");
  std::streamoff size = in.tellg();
  // tellg answers -1 on failure, which would turn into an enormous length in the cast below.
  if (size < 0) throw TesmaError(file.string() + " を読み込めません");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  // A file that has become shorter since its size was taken fails here rather than leaving zero
  // bytes at the end. An empty file passes and gives an almanac without lines.
  if (!in.read(bytes.data(), size)) throw TesmaError(file.string() + " を読み込めません");
  return FromBytes(std::move(bytes), file.filename().string());
}

AlmanacFile AlmanacFile::FromBytes(std::string bytes, std::string name) {
  // lines_ keeps offsets and lengths in 32 bits; this limit is what makes the narrowing casts
  // below lossless.
  if (bytes.size() > UINT32_MAX) throw TesmaError(name + " が大きすぎます");
  AlmanacFile a;
  a.name_ = std::move(name);
  a.bytes_ = std::move(bytes);
  // CR and LF are never the second byte of a CP932 character, so the bytes split into lines as the
  // decoded text would.
  const char* data = a.bytes_.data();
  std::size_t size = a.bytes_.size();
  // A rough guess at the line length that saves reallocations; a wrong guess costs only memory or
  // time.
  a.lines_.reserve(size / 32);
  std::size_t start = 0;
  // A CR LF pair, a lone CR and a lone LF each end one line. "ab", CR LF, CR LF, "cd" gives (0,2),
  // (4,0) and (6,2): the empty line is kept, since YearDays ends a block on it. A line end at the
  // very end of the file adds no further line.
  while (start < size) {
    std::size_t end = start;
    while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
    a.lines_.emplace_back(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start));
    if (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return a;
}

// The view points into bytes_ and must not outlive this object. n is not checked and has to be
// below lines_.size().
std::string_view AlmanacFile::Line(std::size_t n) const {
  return std::string_view(bytes_).substr(lines_[n].first, lines_[n].second);
}

std::string AlmanacFile::TextOfLine(std::size_t n) const {
  try {
    return Cp932Decode(Line(n));
  } catch (const TesmaError& e) {
    throw TesmaError(name_ + " の " + std::to_string(n + 1) + " 行目が Shift-JIS として読めません (" + e.what() + ")");
  }
}

std::vector<NenkanType> AlmanacFile::Years() const {
  std::vector<NenkanType> years;
  for (std::size_t n = 0; n < lines_.size(); ++n) {
    std::string_view line = Line(n);
    if (line.empty() || line.front() != '[') continue;
    NenkanType y;
    // "[2005]" grows through 2, 20 and 200 to 2005, the brackets being skipped. A header without
    // digits gives year 0.
    for (char c : line) {
      // The cap keeps a header full of digits from overflowing; no real year comes near it.
      if (c >= '0' && c <= '9' && y.year < 100000) y.year = y.year * 10 + (c - '0');
    }
    // A header on the last line, or one followed by a line without "=", still counts as a year,
    // with an empty yearText.
    if (n + 1 < lines_.size()) {
      std::string text = TextOfLine(n + 1);
      std::size_t eq = text.find('=');
      if (eq != std::string::npos) y.yearText = text.substr(eq + 1);
    }
    years.push_back(std::move(y));
  }
  return years;
}

// The four leading digits are checked before number reads them, as number itself checks neither
// bounds nor characters. For 2005, "0119=..." gives month 1, day 19 and date 2005 * 10000 + 119 =
// 20050119.
CanType DayLineOf(std::string_view line, int year) {
  auto digit = [&](std::size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  if (!digit(0) || !digit(1) || !digit(2) || !digit(3)) throw TesmaError("日付 (4桁の月日) で始まっていません");
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) throw TesmaError("「=」がありません");
  auto number = [&](std::size_t from, std::size_t count) {
    int n = 0;
    for (std::size_t i = from; i < from + count; ++i) n = n * 10 + (line[i] - '0');
    return n;
  };
  CanType d;
  d.month = number(0, 2);
  d.day = number(2, 2);
  d.date = year * 10000 + number(0, 4);
  std::string items = Trim(line.substr(eq + 1));
  d.zatu = FieldOf(items, 1);
  d.roku = FieldOf(items, 2);
  // The lunar date takes up two fields of the line, so 干支 is field 5 although it follows directly
  // in the grid.
  d.kyureki = FieldOf(items, 3) + "月" + FieldOf(items, 4) + "日";
  d.eto = FieldOf(items, 5);
  d.sen = FieldOf(items, 6);
  return d;
}

std::vector<CanType> AlmanacFile::YearDays(int year) const {
  std::vector<CanType> days;
  std::string header = "[" + std::to_string(year) + "]";
  std::size_t n = 0;
  while (n < lines_.size() && !EqualsAsciiIgnoringCase(Line(n), header)) ++n;
  // Skips the header and the year's 干支 line. When no header matched, n is already lines_.size()
  // and the loop does not run.
  for (n += 2; n < lines_.size(); ++n) {
    std::string_view raw = Line(n);
    if (raw.empty() || raw.front() == '[') break;
    // Decoded outside the try because TextOfLine's own error already names the file and line;
    // DayLineOf knows neither, so they are added to its message below.
    std::string line = TextOfLine(n);
    try {
      days.push_back(DayLineOf(line, year));
    } catch (const TesmaError& e) {
      throw TesmaError(name_ + " の " + std::to_string(n + 1) + " 行目「" + line + "」が読めません: " + e.what());
    }
  }
  return days;
}

int StartYearIndex(const std::vector<NenkanType>& years, int currentYear) {
  for (std::size_t i = 0; i < years.size(); ++i) {
    if (years[i].year == currentYear) return static_cast<int>(i);
  }
  // Also the answer for an empty list, so the caller has to check that there is a year at all.
  return 0;
}

// Relies on the days being in ascending month order: a day of month 6 standing before those of
// month 5 would end the walk for 5 with nothing found.
std::vector<CanType> MonthDays(const std::vector<CanType>& days, int month) {
  std::vector<CanType> result;
  for (const auto& d : days) {
    if (d.month > month) break;
    if (d.month == month) result.push_back(d);
  }
  return result;
}

CalendarRow CalendarRowOf(const CanType& day) {
  return {std::to_string(day.day), WeekdayText(day.date), day.zatu, day.roku, day.kyureki, day.eto, day.sen};
}

std::vector<CalendarRow> CalendarRowsOf(const std::vector<CanType>& monthDays) {
  std::vector<CalendarRow> rows;
  rows.reserve(monthDays.size());
  for (const auto& d : monthDays) rows.push_back(CalendarRowOf(d));
  // The seven empty cells give the grid a cell to stand on and let the reading functions use row 0
  // in a month without days.
  if (rows.empty()) rows.emplace_back();
  return rows;
}

// No line end follows the last row. A month without days gives the header and a line of six
// blanks.
std::string CalendarCopyText(const std::vector<CalendarRow>& rows) {
  auto join = [](const CalendarRow& row) {
    std::string line = row[0];
    for (int c = 1; c < kCalendarColumns; ++c) line += " " + row[static_cast<std::size_t>(c)];
    return line;
  };
  std::string text = join(CalendarHeader());
  for (const auto& row : rows) text += "\r\n" + join(row);
  return text;
}

std::string YomiHenkan(std::string_view header) {
  if (header == "干支") return "えと";
  if (header == "選日") return "せんじつ";
  return std::string(header);
}

namespace {

// at() makes a row or column outside the grid throw instead of reading foreign memory.
const std::string& Cell(const std::vector<CalendarRow>& rows, int row, int column) {
  return rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

const std::string& HeaderOf(int column) { return CalendarHeader().at(static_cast<std::size_t>(column)); }

}  // namespace

// The first two headers act as suffixes, "19" + "日" and "土" + "曜"; from column 2 on the header
// comes first.
std::string CalendarCellReading(const std::vector<CalendarRow>& rows, int row, int column) {
  if (column <= 1) return Cell(rows, row, column) + HeaderOf(column);
  return YomiHenkan(HeaderOf(column)) + " " + Cell(rows, row, column);
}

std::string CalendarRowReading(std::string_view leadIn, const std::vector<CalendarRow>& rows, int row, int column) {
  std::string text(leadIn);
  for (int c = column; c < kCalendarColumns; ++c) text += " " + CalendarCellReading(rows, row, c);
  return text;
}

// Row 0 is read without the column header, and so is any row with ctrl, as that leads to row 0.
// From row 3 the text holds "日" and the day, from row 0 the day alone.
std::string CalendarHomeReading(const std::vector<CalendarRow>& rows, int row, bool ctrl) {
  if (ctrl || row == 0) return "ﾋﾀﾞﾘﾊｼ " + Cell(rows, 0, 0);
  return "ﾋﾀﾞﾘﾊｼ " + HeaderOf(0) + " " + Cell(rows, row, 0);
}

// rows must not be empty: with ctrl the target would become -1, and Cell would throw.
std::string CalendarEndReading(const std::vector<CalendarRow>& rows, int row, bool ctrl) {
  int target = ctrl ? static_cast<int>(rows.size()) - 1 : row;
  return "ﾐｷﾞﾊｼ " + HeaderOf(kCalendarColumns - 1) + " " + Cell(rows, target, kCalendarColumns - 1);
}

}  // namespace tesma
