#pragma once

// Alarms as the program holds them: one line per alarm in Ararm.ini (the simple alarms beside the
// program, each data set's data alarms in its folder), and the in-memory list the main window fires from.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

class Paths;

inline constexpr char kAlarmFile[] = "Ararm.ini";
inline constexpr char kNoWaveFile[] = "WAVEファイルなし";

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

// The kinds of item 3.
enum AlarmKind { kWaveAndDialog = 0, kWaveOnly = 1, kDialogOnly = 2 };

// Whether an active alarm of the data set belongs to the entry (the "A" of the number column).
bool HasActiveEntryAlarm(const AlarmList& list, std::int32_t entryId, const std::string& dataName);
// Clears the active flag of the first active alarm with that entry id and data-set name.
void DeactivateEntryAlarm(AlarmList& list, std::int32_t entryId, const std::string& dataName);
// Removes the first line of the file whose fifth item, read as a number, is the entry id, and writes
// the file back. Nothing happens when the file is missing.
void RemoveEntryAlarmLine(std::int32_t entryId, const std::filesystem::path& file);
// Whether any alarm of the list, active or not, of any data set, is set for that date and time.
bool AlarmExistsAt(const AlarmList& list, std::int32_t date, std::int32_t time);

// One line of an alarm file; items are read from their digits, so a line that does not read gives 0s.
// dataName is the folder the file lies in (empty for the simple file).
ArarmType AlarmOfLine(std::string_view line, std::string dataName);
// The line of an alarm: date,time,kind,sound,entry id,1,simple,data-set name (empty for a simple alarm).
std::string AlarmLineText(const ArarmType& alarm);
// Whether a line stays in its file at today (yyyymmdd) and now (hhmm): later than this minute.
bool AlarmLineIsFuture(std::string_view line, std::int32_t today, std::int32_t now);

// The simple file beside the program, or the data set's own file.
std::filesystem::path AlarmFileOf(const Paths& paths, const ArarmType& alarm);
// Removes every line that is not later than this minute and writes the file back when that changed
// anything; returns the lines that stay. Throws TesmaError when the file cannot be read or written.
std::vector<std::string> PurgeAlarmFile(const std::filesystem::path& file, std::int32_t today, std::int32_t now);
// Adds one line at the end of the file (made when missing). Throws TesmaError.
void AppendAlarmLine(const std::filesystem::path& file, const std::string& line);

// Every alarm to come: the simple file, then each data set's file in the order the folder lists them,
// each purged first. A file that cannot be read is left as it is and named in problems (with the
// reason); a purge that cannot be written back is named there too, and its alarms still load.
AlarmList LoadAlarmFiles(const Paths& paths, std::int32_t today, std::int32_t now, std::vector<std::string>& problems);

// The file of a sound of the Wave folder, its name compared without regard to letter case; empty when
// there is no such file (or the name is no plain file name, so a line cannot reach outside the folder).
std::filesystem::path FindWaveFile(const std::filesystem::path& programFolder, std::string_view soundName);

}  // namespace tesma
