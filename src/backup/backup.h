#pragma once

// Backups: a backup is a copy of everything inside the dat folder (every data set at once) in a folder
// of its destination named by the minute it was made (DateStamp). A backup is first copied into a
// hidden folder beside where it goes, checked there, and given its name only when it is whole and
// every data set in it passes the table check; older backups are deleted only after that, so a failing
// copy never costs a backup that was good.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"

namespace tesma {

class DataModule;
class Dialogs;
class Paths;

// Backups kept in each destination.
inline constexpr int kBackupsKept = 3;
inline constexpr char kBackUpPh[] = "BackUpPh";

// What the backup and restore commands work with.
struct BackupServices {
  DataModule& store;
  const Paths& paths;
  Dialogs& dialogs;
  const Clock& clock;
};

// "yyyymmddhhnn" of a local time.
std::string DateStamp(Clock::TimePoint when);
// How a backup name is spoken: "2024年 5月 6日 9時 7分" (the year as written, the other four parts as
// numbers right-aligned in two places).
std::string StampReading(std::string_view name);
// A backup name as a list speaks it: its StampReading in reading mode "1", the name itself in "2".
std::string BackupNameReading(std::string_view name, std::string_view mode);
// The names a backup list offers: folders whose names are longer than 8 characters and hold no ".",
// sorted by name.
std::vector<std::string> BackupList(const std::filesystem::path& destination);
// The backups that count for keeping the newest three: folders named by digits only, sorted by name.
std::vector<std::string> StampFolders(const std::filesystem::path& destination);

// Checks every folder in folder as a data set, in file system order; the comma list of those that fail
// ("" when all pass). Which data set m1db points at afterwards is the caller's business.
std::string CheckAllDataSets(DataModule& store, const std::filesystem::path& folder);

enum class BackupOutcome {
  Made,
  // Some data set fails the check: nothing was created, copied or deleted.
  Broken,
  // A backup of this minute is there already and was not to be replaced: nothing happened.
  SameMinute,
  // The dat folder holds no data set: nothing to back up.
  NoData,
};
struct BackupResult {
  BackupOutcome outcome = BackupOutcome::Made;
  // Broken: the comma list of the failing data sets.
  std::string brokenNames;
  // Made: the new backup.
  std::filesystem::path folder;
};

// Backs up dat into destination (created when missing), showing the copy's progress, keeps the newest
// three backups there, and points m1db at the current data set again. Throws TesmaError (a file that
// cannot be copied, a full disk, a copy stopped by the user or failing its check, a destination inside
// dat) having left the destination's backups as they were.
BackupResult MakeBackup(BackupServices& services, const std::filesystem::path& destination, bool replaceSameMinute);

// The backup the main window makes when it closes: into AutoBackUp, at most one a minute; a broken data
// set is reported with its name.
void AutoBackup(BackupServices& services);

// The manual destination from Haset.ini; when none is set, the folder BackUpPh in the user folder is
// made, stored and announced.
std::filesystem::path LoadBackupFolder(BackupServices& services);
// Whether a destination holds anything but backups (hidden entries aside).
bool HoldsOtherEntries(const std::filesystem::path& destination);
// The backup window's 実行 after its question: a destination holding other entries gives way to its
// subfolder BackUpPh (made and stored), a backup of the same minute is replaced only when the user says
// so, and a broken data set is reported with its name. Returns the destination used.
std::filesystem::path ManualBackup(BackupServices& services);

}  // namespace tesma
