/*
 * Turns almanac blocks into the lines of Calender.txt and reads such lines back under strict
 * checks. CalenderLines only joins strings and checks nothing. ParseCalender walks the lines with
 * one index that passes from header to year line to day lines, and holds each date against a
 * running day number. A fault ends the parse with an exception, so no partial result comes back.
 */
#include "calender_file.h"

#include <cstdio>

#include "common/tesma_error.h"

namespace tesma::almanac {
namespace {

std::string Trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The size test comes first, so that substr and line[4] stay within a short line.
bool IsDayLine(const std::string& line) { return line.size() >= 5 && AllDigits(line.substr(0, 4)) && line[4] == '='; }

}  // namespace

std::vector<std::string> CalenderLines(const std::vector<YearBlock>& blocks) {
  std::vector<std::string> lines;
  for (const auto& b : blocks) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "[" + std::to_string(…) at -O2.
    std::string header = "[";
    header += std::to_string(b.year);
    header += ']';
    lines.push_back(std::move(header));
    lines.push_back("干支=" + b.kanshi);
    for (const auto& d : b.days) {
      char mmdd[8];
      std::snprintf(mmdd, sizeof mmdd, "%02d%02d", d.date.month, d.date.day);
      std::string line = std::string(mmdd) + "=";
      // An empty item keeps its comma, so a day with nothing in a field still parses as six items.
      for (int i = 0; i < 6; ++i) line += (i ? "," : "") + d.items[i];
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::vector<ParsedYear> ParseCalender(const std::vector<std::string>& lines) {
  std::vector<ParsedYear> years;
  auto fail = [](std::size_t i, const std::string& what) {
    throw TesmaError("Calender.txt " + std::to_string(i + 1) + " 行目: " + what);
  };
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string& header = lines[i];
    if (header.size() != 6 || header[0] != '[' || header[5] != ']' || !AllDigits(header.substr(1, 4)))
      fail(i, "年の見出し [YYYY] ではありません: " + header);
    ParsedYear y;
    y.year = std::stoi(header.substr(1, 4));
    y.headerLine = static_cast<int>(i + 1);
    if (!years.empty() && y.year != years.back().year + 1) fail(i, "年が続いていません");
    // The order matters: front() needs a non-empty line, which the search for '=' has ensured.
    // When the lines end after a header, i equals lines.size() and the message names the line
    // after the last.
    if (++i >= lines.size() || lines[i].find('=') == std::string::npos || lines[i].front() == '[' ||
        IsDayLine(lines[i]))
      fail(i, "年の行 (キー=干支) がありません");
    y.text = lines[i].substr(lines[i].find('=') + 1);
    ++i;
    int expected = DayNumber(y.year, 1, 1);
    for (; i < lines.size() && !lines[i].empty() && lines[i][0] != '['; ++i, ++expected) {
      const std::string& line = lines[i];
      if (!IsDayLine(line)) fail(i, "日の行 MMDD= ではありません");
      ParsedDay d;
      d.month = std::stoi(line.substr(0, 2));
      d.day = std::stoi(line.substr(2, 2));
      CivilDate want = CivilOf(expected);
      if (want.year != y.year || want.month != d.month || want.day != d.day)
        fail(i, "日付が暦の順ではありません (" + DateText(expected) + " のはず)");
      std::string rest = Trimmed(line.substr(5));
      std::size_t from = 0;
      // Splits at each comma and keeps empty pieces: "a,,b" gives "a", "" and "b".
      while (true) {
        std::size_t comma = rest.find(',', from);
        d.items.push_back(rest.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      if (d.items.size() != 6) fail(i, "項目が6つではありません");
      y.days.push_back(std::move(d));
    }
    // A complete year leaves expected on the next 1 January; a block that stops at 30 December
    // leaves it one short.
    if (expected != DayNumber(y.year + 1, 1, 1))
      fail(i < lines.size() ? i : i - 1, std::to_string(y.year) + " 年の日の行が12月31日まで続いていません");
    if (i < lines.size() && lines[i].empty()) fail(i, "空行があります");
    years.push_back(std::move(y));
  }
  return years;
}

}  // namespace tesma::almanac
