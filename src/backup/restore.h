#pragma once

// Restore: the whole dat folder replaced by one backup. The backup is copied into a hidden folder beside
// dat and every data set is checked there; only then does the copy change places with dat, and the old
// dat is removed after that. A copy that fails at any point leaves dat as it was.

#include <filesystem>
#include <string>

#include "backup/backup.h"

namespace tesma {

// Where the restore window lists backups: 1 the automatic backups, anything else the manual
// destination of Haset.ini (empty when none is set).
std::filesystem::path RestoreSourceFolder(const Paths& paths, int tag);

enum class RestoreOutcome {
  Restored,
  // The name is no backup of the source folder.
  NothingToRestore,
  // A data set of the backup fails the check: nothing was changed.
  Broken,
  Declined,
  // The copy or its check failed: dat is as it was.
  Failed,
};

// The restore window's 実行 for the backup name of sourceFolder: the check, the question, the swap and
// the messages. Restored means the program is to end; on every other outcome m1db points at the current
// data set again.
RestoreOutcome RestoreCon(BackupServices& services, const std::filesystem::path& sourceFolder, const std::string& name);

// Replaces dat by the backup folder, showing the progress; GridSize.dat goes with
// the old data (the column widths it holds belong to it), the default kihon.dat stays. No data set
// under dat is open afterwards. Throws TesmaError with dat left as it was.
void RestoreDat(BackupServices& services, const std::filesystem::path& backup);

}  // namespace tesma
