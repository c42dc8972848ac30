#pragma once

// What the two alarm setting windows do to the files and the list once their fields are read: the
// sound list, the checks of "セット", and setting and cancelling an alarm.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "alarms/alarm_list.h"

namespace tesma {

class Paths;

inline constexpr char kSameTimeMessage[] = "同じ日付と設定時間があります";
inline constexpr char kNoWaveForWaveOnlyMessage[] = "WAVEファイルがないのでWAVEのみには出来ません";

// The sounds of the Wave folder in name order, or the single item "WAVEファイルなし" when it holds no
// .wav file. Names are kept whole; a name that an alarm line could not hold (a comma, a character
// Shift-JIS has not) is left out.
std::vector<std::string> WaveList(const std::filesystem::path& programFolder);

// Why a simple alarm for today at time cannot be set; empty when it can.
std::string SimpleAlarmRefusal(const AlarmList& list, std::int32_t today, std::int32_t time, int kind,
                               const std::string& sound);
// Appends the simple alarm to the simple file and to the list. timeText is the time field as shown.
void AddSimpleAlarm(AlarmList& list, const Paths& paths, std::int32_t today, const std::string& timeText, int kind,
                    const std::string& sound);

// The alarm an entry's setting window opened with (entryId 0: the entry had none).
struct OpenedDataAlarm {
  std::int32_t entryId = 0;
  std::int32_t date = 0;
  std::int32_t time = 0;
  int kind = 0;
  std::string sound;
};
// The entry's active alarm of the data set, as the window shows it.
OpenedDataAlarm OpenDataAlarm(const AlarmList& list, std::int32_t entryId, const std::string& dataName);
// Why the entry's alarm cannot be set for date and time. "" when it can. An alarm at that minute
// refuses it, unless it is the entry's own alarm and the kind or the sound changes.
std::string DataAlarmRefusal(const AlarmList& list, const OpenedDataAlarm& opened, const std::string& dataName,
                             std::int32_t date, std::int32_t time, int kind, const std::string& sound);
// Sets (or moves) the entry's alarm in the data set's file and in the list.
void SetDataAlarm(AlarmList& list, const Paths& paths, const std::string& dataName, const OpenedDataAlarm& opened,
                  std::int32_t entryId, std::int32_t date, const std::string& timeText, int kind,
                  const std::string& sound);
// Takes the entry's alarm out of the list and its line out of the data set's file.
void CancelDataAlarm(AlarmList& list, const Paths& paths, const std::string& dataName, std::int32_t entryId);

}  // namespace tesma
