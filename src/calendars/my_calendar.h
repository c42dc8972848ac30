#pragma once

// The personal calendar: short texts for one day of one year ([2005] 0319=...) or for a day of every
// year (the [共通] section), kept in mycalender.txt beside the program and edited by the user.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tesma {

class Shell;

struct MyCalenderType {
  int key = 0;  // MMDD as a number (0319 gives 319)
  std::string text;
};

inline constexpr char kMyCalendarFile[] = "mycalender.txt";

// The common entries of the file; empty when it does not exist. The file is UTF-8 or Shift-JIS, as the
// desktop editor saved it (common/editor_text). Throws TesmaError for a file that reads as neither.
std::vector<MyCalenderType> MyCalendarLoad(const std::filesystem::path& file);

// The title text of a day: year text + " " + common text, each cut to 50 bytes; a single blank when
// the option is off.
std::string MyCalendarTitle(const std::filesystem::path& file, const std::vector<MyCalenderType>& common, bool inTitle,
                            std::int32_t day);

// Creates the file with its explanation (in UTF-8, for the desktop's editor) when it is missing, then
// hands it to the desktop's handler.
void MyCalendarEdit(const std::filesystem::path& file, Shell& shell);

// The explanation lines a new file holds.
const std::vector<std::string>& MyCalendarExplanation();

}  // namespace tesma
