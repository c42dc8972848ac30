#pragma once

// Alarms as the program holds them: one line per alarm in Ararm.ini (the simple alarms beside the
// program, each data set's data alarms in its folder), and the in-memory list the main window fires from.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tesma {

inline constexpr char kAlarmFile[] = "Ararm.ini";

struct ArarmType {
  std::int32_t date = 0;
  std::int32_t time = 0;
  std::int32_t kind = 0;
  bool active = false;
  std::string sound;
  std::int32_t entryId = 0;
  // The folder the line came from; empty for a simple alarm.
  std::string dataName;
  bool simple = false;
};

using AlarmList = std::vector<ArarmType>;

// Whether an active alarm of the data set belongs to the entry (the "A" of the number column).
bool HasActiveEntryAlarm(const AlarmList& list, std::int32_t entryId, const std::string& dataName);
// Clears the active flag of the first alarm with that entry id and data-set name.
void DeactivateEntryAlarm(AlarmList& list, std::int32_t entryId, const std::string& dataName);
// Removes the first line of the file whose fifth item, read as a number, is the entry id, and writes
// the file back. Nothing happens when the file is missing.
void RemoveEntryAlarmLine(std::int32_t entryId, const std::filesystem::path& file);

}  // namespace tesma
