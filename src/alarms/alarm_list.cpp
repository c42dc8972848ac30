#include "alarms/alarm_list.h"

#include "common/text.h"
#include "common/text_file.h"

namespace tesma {

namespace {

// Items are read as numbers from their digits; a line that holds none reads as 0.
std::int32_t DigitsOf(const std::string& item) {
  std::int64_t n = 0;
  for (char c : item) {
    if (c >= '0' && c <= '9' && n < 100000000) n = n * 10 + (c - '0');
  }
  return static_cast<std::int32_t>(n);
}

}  // namespace

bool HasActiveEntryAlarm(const AlarmList& list, std::int32_t entryId, const std::string& dataName) {
  for (const ArarmType& a : list) {
    if (a.active && !a.simple && a.entryId == entryId && a.dataName == dataName) return true;
  }
  return false;
}

void DeactivateEntryAlarm(AlarmList& list, std::int32_t entryId, const std::string& dataName) {
  for (ArarmType& a : list) {
    if (a.entryId == entryId && a.dataName == dataName) {
      a.active = false;
      return;
    }
  }
}

void RemoveEntryAlarmLine(std::int32_t entryId, const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return;
  std::vector<std::string> lines = ReadTextLines(file);
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (DigitsOf(FieldOf(*it, 5)) == entryId) {
      lines.erase(it);
      break;
    }
  }
  WriteTextLines(file, lines);
}

}  // namespace tesma
