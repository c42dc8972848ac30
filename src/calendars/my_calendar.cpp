/*
 * Reads short personal texts for a day from a file the user edits and joins them into that day's
 * title. The entries under [共通] are loaded into a list that the caller hands back with each title
 * request, while the text for the exact year is looked up in the file anew each time. An edit to a
 * year's section therefore shows in the next title, but an edit to the common entries only after
 * another load.
 */
#include "calendars/my_calendar.h"

#include "common/editor_text.h"
#include "common/shell.h"
#include "common/tesma_error.h"
#include "common/text.h"

namespace tesma {

const std::vector<std::string>& MyCalendarExplanation() {
  // The leading * keeps the sample from being taken for data: "*[2005]" does not begin with '[',
  // so YearTextOf sees no section there.
  static const std::vector<std::string> lines = {
      "*マイカレンダーは日間表示の時のみ動作します。",
      "*マイカレンダーの書き方",
      "*例　2005年3月19日結婚記念日の場合",
      "*[2005]",
      "*0319=結婚記念日",
      "*※例では行頭に*(アスタリスク)を記述していますが、実際には記述は不要です。",
      "*[2005]　や　0319=　などは半角で記述してください。",
      "*また、同じ年に複数の同じ日付を記述しないようにしてください。",
      "この説明文の次の行から入力してください(説明文は消去してもかまいません)",
  };
  return lines;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The "mmdd=text" of the first "[yyyy]" section, matched as a settings file is. The file may be UTF-8
// or Shift-JIS (a desktop editor saved it), so it is decoded whole rather than read as settings.
std::string YearTextOf(const std::filesystem::path& file, std::string_view year, std::string_view monthDay) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  std::vector<std::string> lines;
  try {
    lines = ReadEditorTextLines(file);
  } catch (const TesmaError&) {
    // Loading the file at start-up has told the user; every title after it goes without the text.
    return {};
  }
  bool inYear = false;
  for (const std::string& raw : lines) {
    std::string_view line = TrimBlanks(raw);
    if (!line.empty() && line.front() == '[') {
      if (inYear) break;
      // In "[2005]" the closing bracket is at 5, so four characters from 1 give "2005"; without
      // that bracket the rest of the line is the name.
      std::string_view name = line.substr(1, line.find(']') == std::string_view::npos ? line.npos : line.find(']') - 1);
      inYear = TrimBlanks(name) == year;
      continue;
    }
    std::size_t eq = line.find('=');
    if (!inYear || eq == std::string_view::npos || TrimBlanks(line.substr(0, eq)) != monthDay) continue;
    std::string_view value = TrimBlanks(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

}  // namespace

std::vector<MyCalenderType> MyCalendarLoad(const std::filesystem::path& file) {
  std::vector<MyCalenderType> common;
  if (!std::filesystem::exists(file)) return common;
  bool inCommon = false;
  for (const std::string& line : ReadEditorTextLines(file)) {
    if (!inCommon) {
      inCommon = line == "[共通]";
      continue;
    }
    if (line == "[END]") break;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    int key = 0;
    for (char c : std::string_view(line).substr(0, eq)) {
      // Only digits count, so "0319" gives 319, and the bound stops key at six digits, long before
      // it could overflow.
      if (c >= '0' && c <= '9' && key < 100000) key = key * 10 + (c - '0');
    }
    common.push_back({key, line.substr(eq + 1)});
  }
  return common;
}

// For 20050319 the file is searched for section "2005" and key "0319", while the common list is
// matched by the number 319. The first match wins in both.
std::string MyCalendarTitle(const std::filesystem::path& file, const std::vector<MyCalenderType>& common, bool inTitle,
                            std::int32_t day) {
  if (!inTitle) return " ";
  std::string digits = PadNumber(day, "0", 8);
  std::string yearText = YearTextOf(file, digits.substr(0, 4), digits.substr(4, 4));
  int monthDay = day % 10000;
  std::string commonText;
  for (const auto& entry : common) {
    if (entry.key == monthDay) {
      commonText = entry.text;
      break;
    }
  }
  return CutToBytes(yearText, 50) + " " + CutToBytes(commonText, 50);
}

void MyCalendarEdit(const std::filesystem::path& file, Shell& shell) {
  // Written only when missing, so the user's own entries are not replaced by the explanation.
  if (!std::filesystem::exists(file)) WriteEditorTextLines(file, MyCalendarExplanation());
  shell.Open(file.string());
}

}  // namespace tesma
