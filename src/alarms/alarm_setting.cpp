/*
 * Gives the alarm windows their sound choices and turns a confirmed choice into a line of an alarm
 * file plus a record of the in-memory list. The refusal functions only read the list and return a
 * message; AddSimpleAlarm and SetDataAlarm do not repeat those checks, so a caller asks first.
 * Both write the file before they touch the list, so an exception from the write leaves the list
 * as it was. The snapshot from OpenDataAlarm later tells an entry's own alarm from the others.
 */
#include "alarms/alarm_setting.h"

#include <algorithm>
#include <system_error>

#include "common/paths.h"
#include "common/sjis.h"
#include "common/text_file.h"

namespace tesma {

namespace {

// Only ASCII letters are folded, so "BELL.WAV" matches whatever the locale.
bool IsWaveName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == ".wav";
}

// An entryId of 0 in opened means the entry had no alarm, so no record counts as its own. The time
// is not compared, because the alarm may be moving.
bool IsOwnAlarm(const ArarmType& a, const OpenedDataAlarm& opened, const std::string& dataName) {
  return opened.entryId > 0 && a.active && !a.simple && a.entryId == opened.entryId && a.dataName == dataName;
}

}  // namespace

std::vector<std::string> WaveList(const std::filesystem::path& programFolder) {
  std::vector<std::string> names;
  bool anyWave = false;
  std::error_code ec;
  // The error_code forms keep a missing Wave folder from throwing; the loop ends and the
  // placeholder item is returned.
  for (std::filesystem::directory_iterator it(programFolder / "Wave", ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    anyWave = anyWave || IsWaveName(name);
    if (name.find(',') != std::string::npos || !CanCp932Hold(name)) continue;
    names.push_back(std::move(name));
  }
  if (!anyWave || names.empty()) return {kNoWaveFile};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return Cp932Compare(a, b) < 0; });
  return names;
}

std::string SimpleAlarmRefusal(const AlarmList& list, std::int32_t today, std::int32_t time, int kind,
                               const std::string& sound) {
  if (AlarmExistsAt(list, today, time)) return kSameTimeMessage;
  if (sound == kNoWaveFile && kind == kWaveOnly) return kNoWaveForWaveOnlyMessage;
  return {};
}

void AddSimpleAlarm(AlarmList& list, const Paths& paths, std::int32_t today, const std::string& timeText, int kind,
                    const std::string& sound) {
  ArarmType a;
  a.date = today;
  // The leading "0," fills the date field so that the line parser can read the time, which gives
  // the record the same value as a later reading of the file.
  a.time = AlarmOfLine("0," + timeText, {}).time;
  a.kind = kind;
  a.sound = sound;
  a.active = true;
  a.simple = true;
  AppendAlarmLine(paths.File(kAlarmFile),
                  std::to_string(today) + "," + timeText + "," + std::to_string(kind) + "," + sound + ",0,1,1,");
  list.push_back(std::move(a));
}

OpenedDataAlarm OpenDataAlarm(const AlarmList& list, std::int32_t entryId, const std::string& dataName) {
  for (const ArarmType& a : list) {
    if (a.active && !a.simple && a.entryId == entryId && a.dataName == dataName) {
      return {entryId, a.date, a.time, a.kind, a.sound};
    }
  }
  return {};
}

std::string DataAlarmRefusal(const AlarmList& list, const OpenedDataAlarm& opened, const std::string& dataName,
                             std::int32_t date, std::int32_t time, int kind, const std::string& sound) {
  bool other = false, own = false;
  for (const ArarmType& a : list) {
    if (a.date != date || a.time != time) continue;
    (IsOwnAlarm(a, opened, dataName) ? own : other) = true;
  }
  // Another alarm at that minute always refuses. With only the entry's own there, an unchanged
  // kind and sound refuse, while a new sound at the same time passes.
  if (other || (own && kind == opened.kind && sound == opened.sound)) return kSameTimeMessage;
  if (sound == kNoWaveFile && kind == kWaveOnly) return kNoWaveForWaveOnlyMessage;
  return {};
}

void SetDataAlarm(AlarmList& list, const Paths& paths, const std::string& dataName, const OpenedDataAlarm& opened,
                  std::int32_t entryId, std::int32_t date, const std::string& timeText, int kind,
                  const std::string& sound) {
  const std::filesystem::path file = paths.DataFolder(dataName) / kAlarmFile;
  const std::string line = std::to_string(date) + "," + timeText + "," + std::to_string(kind) + "," + sound + "," +
                           std::to_string(entryId) + ",1,0," + dataName;
  // One rewrite of the file, so a failure leaves the old alarm in place.
  std::vector<std::string> lines;
  if (std::filesystem::exists(file)) lines = ReadTextLines(file);
  if (opened.entryId > 0) {
    // The id alone is enough here, because the file lies in the data set's own folder.
    auto old = std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return AlarmOfLine(l, {}).entryId == opened.entryId; });
    if (old != lines.end()) lines.erase(old);
  }
  lines.push_back(line);
  WriteTextLines(file, lines);

  // Parsed from the line just written, so the record and the file cannot differ in how a field is
  // read.
  ArarmType a = AlarmOfLine(line, dataName);
  auto record =
      std::find_if(list.begin(), list.end(), [&](const ArarmType& r) { return IsOwnAlarm(r, opened, dataName); });
  // The record is missing for a first alarm, or when it was deactivated after the window opened;
  // both cases append.
  if (record != list.end()) {
    *record = std::move(a);
  } else {
    list.push_back(std::move(a));
  }
}

void CancelDataAlarm(AlarmList& list, const Paths& paths, const std::string& dataName, std::int32_t entryId) {
  DeactivateEntryAlarm(list, entryId, dataName);
  RemoveEntryAlarmLine(entryId, paths.DataFolder(dataName) / kAlarmFile);
}

}  // namespace tesma
