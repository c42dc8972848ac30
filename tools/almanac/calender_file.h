#pragma once

// Calender.txt, the almanac file the calendar window reads: per year a header "[YYYY]", the year line
// "干支=" + the year's 干支, then one line per day "MMDD=雑節,六曜,旧暦月,旧暦日,干支,選日".

#include <string>
#include <vector>

#include "almanac.h"

namespace tesma::almanac {

inline constexpr const char* kItemSeparator = "・";  // between several 雑節 or 選日 of one day

std::vector<std::string> CalenderLines(const std::vector<YearBlock>& blocks);

struct ParsedDay {
  int month = 0, day = 0;
  std::vector<std::string> items;  // always six
};
struct ParsedYear {
  int year = 0;
  std::string text;  // the year line after its first "="
  std::vector<ParsedDay> days;
  int headerLine = 0;  // 1-based
};

// Reads the lines by the file's rules and checks them strictly: a header of four digits in brackets, a
// year line holding "=", day lines of four digits, "=" and exactly six items, the dates of each block
// in calendar order without gaps from 1 January to 31 December. Throws TesmaError naming the line of
// the first fault.
std::vector<ParsedYear> ParseCalender(const std::vector<std::string>& lines);

}  // namespace tesma::almanac
