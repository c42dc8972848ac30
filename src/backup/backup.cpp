/*
 * Copies the whole dat folder into a folder named by the minute, then deletes the oldest backups
 * beyond the number kept. MakeBackup does the work in a fixed order: check the source, copy into a
 * hidden folder, check the copy, rename it, prune. AutoBackup and ManualBackup pick the
 * destination and turn the returned BackupOutcome into messages, while failures travel as
 * TesmaError. The table checks move the shared m1db connection to other folders, so a PointBack
 * guard returns it to the current data set at the end.
 */
#include "backup/backup.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "backup/data_copy.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "store/data_module.h"

namespace tesma {
namespace fs = std::filesystem;
namespace {

// A backup being copied: hidden, so no list offers it and no destination check counts it.
constexpr char kStagingPrefix[] = ".tesma-backup-";

// Keeps stamps the same width, so that sorting them as text sorts them by time: 7 gives "07", 12
// stays "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::vector<std::string> Names(const std::string& commaList) {
  std::vector<std::string> names;
  for (int n = 1; n <= FieldCount(commaList); ++n) names.push_back(FieldOf(commaList, n));
  return names;
}

// Sorts as text, which for stamps of equal length is oldest first; the pruning in MakeBackup
// depends on that. The status is taken without following links, so a link to a folder is left out,
// as is an entry whose status cannot be read.
std::vector<std::string> SortedFolders(const fs::path& folder, bool (*accept)(std::string_view)) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const std::string& name : Names(FolderEntries(folder))) {
    if (accept(name) && fs::is_directory(fs::symlink_status(folder / name, ec))) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An eight-digit date such as "20240506" is too short, a twelve-digit stamp passes; the ban on "."
// also shuts out the staging folders.
bool IsListedName(std::string_view name) { return CharCount(name) > 8 && name.find('.') == std::string_view::npos; }
bool IsStampName(std::string_view name) { return !name.empty() && IsAllDigits(name); }

// Whether path is folder or lies inside it.
bool Within(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  // Both paths are resolved first, so links and ".." do not make one place look like two; the weak
  // form also accepts a destination that does not exist yet.
  fs::path p = fs::weakly_canonical(path, ec);
  fs::path f = fs::weakly_canonical(folder, ec);
  // Compares whole path parts: "/a/dat2" differs from "/a/dat" in its last part and is outside,
  // where comparing strings would call it inside. Giving both ends also copes with a path shorter
  // than folder.
  auto [end, unused] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return end == f.end();
}

void MakeFolder(const fs::path& folder) {
  std::error_code ec;
  // An existing folder is no error here, so callers need not test for it first.
  fs::create_directories(folder, ec);
  if (ec) throw TesmaError(folder.string() + " を作成できません (" + ec.message() + ")");
}

// m1db back on the current data set on every way out.
class PointBack {
 public:
  explicit PointBack(DataModule& store) : store_(store) {}
  // Runs during unwinding too, where a second exception would end the program; hence the catch of
  // everything.
  ~PointBack() {
    try {
      store_.M1db().PointAt(store_.DataFolder());
    } catch (...) {
      // The connection opens again on its next use.
    }
  }
  PointBack(const PointBack&) = delete;
  PointBack& operator=(const PointBack&) = delete;

 private:
  DataModule& store_;
};

}  // namespace

std::string DateStamp(Clock::TimePoint when) {
  LocalDateTime t = ToLocal(when);
  return std::to_string(t.year) + TwoDigits(t.month) + TwoDigits(t.day) + TwoDigits(t.hour) + TwoDigits(t.minute);
}

std::string StampReading(std::string_view name) {
  std::string reading = CharCopy(name, 1, 4) + "年";
  static const char* const kUnits[] = {"月", "日", "時", "分"};
  // The parts after the year start at characters 5, 7, 9 and 11, counted from 1: in "202405060907"
  // the first pass takes "05", turns it into 5 and adds " 5月".
  for (int i = 0; i < 4; ++i) {
    std::int32_t number = 0;
    try {
      number = NumberOf(CharCopy(name, 5 + 2 * i, 2));
    } catch (const TesmaError&) {
      // Not a number: read as 0, as an empty part is.
    }
    std::string digits = std::to_string(number);
    if (digits.size() < 2) digits = " " + digits;
    reading += digits + kUnits[i];
  }
  return reading;
}

std::string BackupNameReading(std::string_view name, std::string_view mode) {
  // Any mode but "2", an empty setting included, gives the spoken date.
  return mode == "2" ? std::string(name) : StampReading(name);
}

std::vector<std::string> BackupList(const fs::path& destination) { return SortedFolders(destination, IsListedName); }

std::vector<std::string> StampFolders(const fs::path& destination) { return SortedFolders(destination, IsStampName); }

std::string CheckAllDataSets(DataModule& store, const fs::path& folder) {
  std::string broken;
  std::error_code ec;
  for (const std::string& name : Names(FolderEntries(folder))) {
    // A file lying in dat is copied with the rest but is no data set: checked as one it would fail,
    // and no backup could ever be made again.
    if (!fs::is_directory(folder / name, ec)) continue;
    // The loop goes on after a failure, so that one message can name every failing set: "a" and
    // "b" give "a,b".
    if (!store.CheckDataSet(folder, name)) broken += (broken.empty() ? "" : ",") + name;
  }
  return broken;
}

BackupResult MakeBackup(BackupServices& services, const fs::path& destination, bool replaceSameMinute) {
  DataModule& store = services.store;
  const fs::path dat = services.paths.DataRoot();
  if (FolderEntries(dat).empty()) return {BackupOutcome::NoData, {}, {}};
  if (Within(destination, dat)) throw TesmaError("バックアップ先に " + dat.string() + " の中は使えません");
  const std::string stamp = DateStamp(services.clock.Now());
  const fs::path target = destination / stamp;
  std::error_code ec;
  // Looks at the name itself without following a link, so even a link leading nowhere counts as
  // taken.
  if (fs::exists(fs::symlink_status(target, ec)) && !replaceSameMinute) return {BackupOutcome::SameMinute, {}, {}};

  // Set up before the first check, because CheckAllDataSets may leave m1db on another data set and
  // the early return below must restore it as well.
  PointBack pointBack(store);
  if (std::string broken = CheckAllDataSets(store, dat); !broken.empty()) {
    return {BackupOutcome::Broken, broken, {}};
  }
  MakeFolder(destination);
  RemoveLeftovers(destination, kStagingPrefix);
  // Lies in the destination itself, so that PutInPlace only has to rename within one folder.
  const fs::path staging = destination / (kStagingPrefix + stamp + "-" + std::to_string(getpid()));
  try {
    std::unique_ptr<CopyProgress> progress = services.dialogs.ShowCopyProgress("バックアップ中");
    CopyDataTree(dat, staging, progress.get());
    // Points m1db into the staging folder: the check that passed the source now judges the copy.
    std::string broken = CheckAllDataSets(store, staging);
    // The copy's files must be closed before it is renamed.
    store.M1db().PointAt(store.DataFolder());
    if (!broken.empty()) throw TesmaError("バックアップの写し (" + broken + ") が正しくありません");
    PutInPlace(staging, target);
  } catch (...) {
    // A failed check may have left files of the copy open, so the connection is dropped before
    // they are deleted. PointBack then points it at the current data set while the exception
    // passes on.
    store.M1db().Disconnect();
    ShellDelete(staging);
    throw;
  }
  // A backup of the same minute that was replaced.
  if (fs::exists(fs::symlink_status(staging, ec))) ShellDelete(staging);

  std::vector<std::string> kept = StampFolders(destination);
  // The new backup is counted too: with four stamps and kBackupsKept at 3, excess is 1 and the
  // first name, the oldest, goes.
  int excess = static_cast<int>(kept.size()) - kBackupsKept;
  for (const std::string& name : kept) {
    if (excess <= 0) break;
    if (name == stamp) continue;  // a clock set back must not cost the backup just made
    // One that cannot be deleted now is tried again after the next backup.
    ShellDelete(destination / name);
    // Counted down even when the deletion failed, so a newer backup is not deleted in place of one
    // that is stuck.
    --excess;
  }
  return {BackupOutcome::Made, {}, target};
}

// Stays silent when a backup of this minute exists or there is no data; a TesmaError passes to the
// caller.
void AutoBackup(BackupServices& services) {
  BackupResult result = MakeBackup(services, services.paths.AutoBackupFolder(), false);
  if (result.outcome == BackupOutcome::Broken) {
    services.dialogs.Message("(" + result.brokenNames +
                             ")のデータが破損してますのでオートバックアップができませんでした。");
  }
}

fs::path LoadBackupFolder(BackupServices& services) {
  const fs::path haset = services.paths.HasetIni();
  std::string folder = ReadSetting(haset, haset::kBackupFolder);
  if (!folder.empty()) return folder;
  const fs::path made = services.paths.File(kBackUpPh);
  MakeFolder(made);
  // Once stored, the folder is returned by the early exit above, so the announcement is not
  // repeated.
  WriteSetting(haset, haset::kBackupFolder, made.string());
  services.dialogs.Message("プログラムのあるフォルダにBackUpPh\nというバックアップ先のフォルダを作成します");
  return made;
}

bool HoldsOtherEntries(const fs::path& destination) {
  const std::vector<std::string> names = Names(FolderEntries(destination));
  // Judges by name alone: "202405060907" passes, while a single "notes.txt" makes the answer true.
  return std::any_of(names.begin(), names.end(), [](const std::string& name) { return !IsStampName(name); });
}

fs::path ManualBackup(BackupServices& services) {
  fs::path folder = LoadBackupFolder(services);
  if (HoldsOtherEntries(folder)) {
    services.dialogs.Message("バックアップ先フォルダに不必要なファイルがありますので BackUpPhフォルダを作成します");
    folder /= kBackUpPh;
    MakeFolder(folder);
    // Stored at once, so the next run starts in the subfolder instead of meeting the same foreign
    // entries again.
    WriteSetting(services.paths.HasetIni(), haset::kBackupFolder, folder.string());
  }
  BackupResult result = MakeBackup(services, folder, false);
  if (result.outcome == BackupOutcome::SameMinute &&
      services.dialogs.YesNo("同じ時刻のバックアップがあります。置き換えますか", "バックアップ確認")) {
    // The clock is read again here: if the minute turned while the question was open, the backup
    // goes under the new stamp and the old one is not replaced.
    result = MakeBackup(services, folder, true);
  }
  // Tested after the second try, whose checks run afresh and may end in another outcome than the
  // first.
  if (result.outcome == BackupOutcome::Broken) {
    services.dialogs.Message("(" + result.brokenNames + ")のデータが破損してますのでバックアップができませんでした。");
  } else if (result.outcome == BackupOutcome::NoData) {
    services.dialogs.Message("バックアップするデータがありません");
  }
  return folder;
}

}  // namespace tesma
