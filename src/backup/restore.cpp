#include "backup/restore.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "backup/data_copy.h"
#include "common/dialogs.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "store/data_module.h"

namespace tesma {
namespace fs = std::filesystem;
namespace {

// The backup being laid out beside dat; after the swap, the old dat until it is deleted.
constexpr char kStagingPrefix[] = ".tesma-restore-";

void PointBack(DataModule& store) {
  try {
    store.M1db().PointAt(store.DataFolder());
  } catch (...) {
    // The connection opens again on its next use.
  }
}

}  // namespace

fs::path RestoreSourceFolder(const Paths& paths, int tag) {
  if (tag == 1) return paths.AutoBackupFolder();
  return fs::path(ReadSetting(paths.HasetIni(), haset::kBackupFolder));
}

RestoreOutcome RestoreCon(BackupServices& services, const fs::path& sourceFolder, const std::string& name) {
  DataModule& store = services.store;
  const std::vector<std::string> backups = sourceFolder.empty() ? std::vector<std::string>() : BackupList(sourceFolder);
  if (std::find(backups.begin(), backups.end(), name) == backups.end()) {
    services.dialogs.Message("復元するデータがありません");
    return RestoreOutcome::NothingToRestore;
  }
  const fs::path source = sourceFolder / name;
  if (std::string broken = CheckAllDataSets(store, source); !broken.empty()) {
    PointBack(store);
    services.dialogs.Message("復元の" + broken + "テータが破損していますので復元できません。");
    return RestoreOutcome::Broken;
  }
  // Nothing of the backup stays open while the question waits.
  PointBack(store);
  if (!services.dialogs.YesNo("データ" + name + "から復元しますか\n復元が完了するとテスマを終了します", "復元確認")) {
    return RestoreOutcome::Declined;
  }
  try {
    RestoreDat(services, source);
  } catch (const std::exception& e) {
    PointBack(store);
    services.dialogs.Message(std::string("復元できませんでした。\n") + e.what() + "\n元のデータはそのままです。");
    return RestoreOutcome::Failed;
  }
  return RestoreOutcome::Restored;
}

void RestoreDat(BackupServices& services, const fs::path& backup) {
  DataModule& store = services.store;
  const Paths& paths = services.paths;
  const fs::path dat = paths.DataRoot();
  store.M1db().Disconnect();
  store.M2db().Disconnect();
  RemoveLeftovers(paths.UserFolder(), kStagingPrefix);
  const fs::path staging = paths.UserFolder() / (kStagingPrefix + std::to_string(getpid()));
  std::unique_ptr<CopyProgress> progress = services.dialogs.ShowCopyProgress("復元中");
  try {
    CopyDataTree(backup, staging, progress.get());
    std::string broken = CheckAllDataSets(store, staging);
    store.M1db().Disconnect();
    if (!broken.empty()) throw TesmaError("写した " + broken + " のデータが正しくありません");
    PutInPlace(staging, dat);
  } catch (...) {
    store.M1db().Disconnect();
    ShellDelete(staging);
    throw;
  }
  // The old dat, now that the restored one is in its place; what cannot be deleted now goes with the next
  // restore.
  std::error_code ec;
  if (fs::exists(fs::symlink_status(staging, ec))) ShellDelete(staging, progress.get());
  fs::remove(paths.GridSizeDat(), ec);
}

}  // namespace tesma
