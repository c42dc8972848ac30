/*
 * Reads, writes and filters alarm lines in text files and answers questions about the alarms in
 * memory. A line is split into items by position and becomes an ArarmType; the reverse step writes
 * the items in the same order, so both must change together. Loading goes through the simple file
 * and then the data folders, drops the lines that are due or past, writes shortened files back and
 * turns the rest into the list. Dates and times are plain numbers, yyyymmdd and hhmm, and are
 * compared as such.
 */
#include "alarms/alarm_list.h"

#include <algorithm>
#include <system_error>

#include "common/paths.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"

namespace tesma {

namespace {

// Items are read as numbers from their digits; a line that holds none reads as 0.
std::int32_t DigitsOf(const std::string& item) {
  std::int64_t n = 0;
  for (char c : item) {
    // Other characters are skipped, so "12a5" reads as 125 and "-5" as 5. Once nine digits are
    // taken the rest are ignored; the largest result, 999999999, still fits the 32-bit return
    // type.
    if (c >= '0' && c <= '9' && n < 100000000) n = n * 10 + (c - '0');
  }
  return static_cast<std::int32_t>(n);
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The entry of folder whose name is name without regard to ASCII letter case; the exact name first.
std::filesystem::path EntryNamed(const std::filesystem::path& folder, std::string_view name, bool wantFolder) {
  std::error_code ec;
  const std::filesystem::path exact = folder / std::string(name);
  // On a case-sensitive file system two names may differ only in case, and then the exact one must
  // win over whichever the folder lists first.
  if (wantFolder ? std::filesystem::is_directory(exact, ec) : std::filesystem::is_regular_file(exact, ec)) return exact;
  const std::string wanted = AsciiLower(name);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (AsciiLower(it->path().filename().string()) != wanted) continue;
    if (wantFolder ? it->is_directory(ec) : it->is_regular_file(ec)) return it->path();
  }
  return {};
}

std::vector<std::string> FutureLines(const std::vector<std::string>& lines, std::int32_t today, std::int32_t now) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (AlarmLineIsFuture(line, today, now)) kept.push_back(line);
  }
  return kept;
}

}  // namespace

bool HasActiveEntryAlarm(const AlarmList& list, std::int32_t entryId, const std::string& dataName) {
  for (const ArarmType& a : list) {
    // Simple alarms belong to no entry, so they are passed over whatever id they carry.
    if (a.active && !a.simple && a.entryId == entryId && a.dataName == dataName) return true;
  }
  return false;
}

void DeactivateEntryAlarm(AlarmList& list, std::int32_t entryId, const std::string& dataName) {
  // An alarm of the entry that already fired may stand before the one set later.
  for (ArarmType& a : list) {
    if (a.active && a.entryId == entryId && a.dataName == dataName) {
      a.active = false;
      return;
    }
  }
}

void RemoveEntryAlarmLine(std::int32_t entryId, const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return;
  std::vector<std::string> lines = ReadTextLines(file);
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    // Only the id is compared, not the date or time. A fifth item without digits counts as 0 and
    // so matches entry id 0.
    if (DigitsOf(FieldOf(*it, 5)) == entryId) {
      lines.erase(it);
      break;
    }
  }
  WriteTextLines(file, lines);
}

bool AlarmExistsAt(const AlarmList& list, std::int32_t date, std::int32_t time) {
  return std::any_of(list.begin(), list.end(), [&](const ArarmType& a) { return a.date == date && a.time == time; });
}

ArarmType AlarmOfLine(std::string_view line, std::string dataName) {
  ArarmType a;
  a.date = DigitsOf(FieldOf(line, 1));
  a.time = DigitsOf(FieldOf(line, 2));
  a.kind = DigitsOf(FieldOf(line, 3));
  a.sound = FieldOf(line, 4);
  a.entryId = DigitsOf(FieldOf(line, 5));
  // Just the exact text "1" sets a flag; anything else, such as "01", leaves it off.
  a.active = FieldOf(line, 6) == "1";
  a.simple = FieldOf(line, 7) == "1";
  // The name comes from the caller, not from the eighth item of the line, so the folder decides
  // even when the line names another data set.
  a.dataName = std::move(dataName);
  return a;
}

std::string AlarmLineText(const ArarmType& a) {
  // A comma would shift every later item; the sound lists never hold one, earlier tables might.
  std::string sound = FieldOf(a.sound, 1);
  // A data alarm gives for example 20050319,905,0,bell.wav,12,1,0,仕事. The sixth item is written as
  // 1 whatever the active flag holds.
  return std::to_string(a.date) + "," + std::to_string(a.time) + "," + std::to_string(a.kind) + "," + sound + "," +
         std::to_string(a.entryId) + ",1," + (a.simple ? "1," : "0,") + (a.simple ? std::string() : a.dataName);
}

bool AlarmLineIsFuture(std::string_view line, std::int32_t today, std::int32_t now) {
  const std::int32_t date = DigitsOf(FieldOf(line, 1));
  // At 20050319 and 905, a line for 905 of that day is out, 906 stays, and 20050320 stays at any
  // time. A date without digits reads as 0 and is out as well.
  return date > today || (date == today && DigitsOf(FieldOf(line, 2)) > now);
}

std::filesystem::path AlarmFileOf(const Paths& paths, const ArarmType& alarm) {
  return alarm.simple ? paths.File(kAlarmFile) : paths.DataFolder(alarm.dataName) / kAlarmFile;
}

std::vector<std::string> PurgeAlarmFile(const std::filesystem::path& file, std::int32_t today, std::int32_t now) {
  const std::vector<std::string> lines = ReadTextLines(file);
  std::vector<std::string> kept = FutureLines(lines, today, now);
  // Filtering only drops lines and keeps their order, so an equal count means equal content and
  // the file is left untouched.
  if (kept.size() != lines.size()) WriteTextLines(file, kept);
  return kept;
}

void AppendAlarmLine(const std::filesystem::path& file, const std::string& line) {
  std::vector<std::string> lines;
  if (std::filesystem::exists(file)) lines = ReadTextLines(file);
  lines.push_back(line);
  WriteTextLines(file, lines);
}

AlarmList LoadAlarmFiles(const Paths& paths, std::int32_t today, std::int32_t now, std::vector<std::string>& problems) {
  std::vector<std::pair<std::filesystem::path, std::string>> files{{paths.File(kAlarmFile), {}}};
  std::error_code ec;
  // A data root that cannot be opened ends the loop at once, and just the simple file is loaded.
  // Entries that hold no alarm file are passed over further down.
  for (std::filesystem::directory_iterator it(paths.DataRoot(), ec), end; !ec && it != end; it.increment(ec)) {
    files.emplace_back(it->path() / kAlarmFile, it->path().filename().string());
  }
  AlarmList list;
  for (const auto& [file, dataName] : files) {
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    std::vector<std::string> lines;
    try {
      lines = ReadTextLines(file);
    } catch (const TesmaError& e) {
      problems.push_back("アラームファイル " + file.string() + " を読めません。\r\n" + e.what());
      continue;
    }
    std::vector<std::string> kept = FutureLines(lines, today, now);
    // Reading and writing are caught separately, which PurgeAlarmFile could not offer: after a
    // failed write the kept lines are known and still go into the list.
    if (kept.size() != lines.size()) {
      try {
        WriteTextLines(file, kept);
      } catch (const TesmaError& e) {
        problems.push_back(e.what());
      }
    }
    for (const std::string& line : kept) list.push_back(AlarmOfLine(line, dataName));
  }
  return list;
}

std::filesystem::path FindWaveFile(const std::filesystem::path& programFolder, std::string_view soundName) {
  if (soundName.empty() || soundName == "." || soundName == ".." ||
      soundName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return {};
  }
  const std::filesystem::path folder = EntryNamed(programFolder, "Wave", true);
  return folder.empty() ? folder : EntryNamed(folder, soundName, false);
}

}  // namespace tesma
