#pragma once

// Installing one setup item: its Program folder copied into the install folder (a file only over an
// older one, the dic folder as a whole when its own date is newer, never a name of the exclusion list),
// the user's files made writable, the shortcuts made as .desktop files, and the mark that keeps the
// installed program's user files beside it.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/shortcut_ini.h"

namespace tesma {
class Dialogs;
}

namespace tesma::setup {

// Where the three shortcut places are on this desktop.
struct ShortcutFolders {
  std::filesystem::path desktop;       // the XDG desktop folder
  std::filesystem::path applications;  // the user's applications folder (the start menu)
  std::filesystem::path programs;      // its subfolder for the programs place
};
// The running user's folders (XDG).
ShortcutFolders UserShortcutFolders();

// What the installer needs besides the item: the folder of the setup program (with setupteigi.dat
// and Halvex.ini, which holds the exclusion list's key), the user's home folder and the shortcut places.
struct SetupEnvironment {
  std::filesystem::path setupFolder;
  std::filesystem::path home;
  ShortcutFolders shortcuts;
};

// The standard install folder: the home folder joined with the [AppPh] line "0", or with the whole
// AppFolderPath when there is none.
std::filesystem::path StandardInstallFolder(const ShortcutIni& ini, const std::filesystem::path& home);

// The day (yyyymmdd, local time) of the last change of a file or folder; -1 when it is missing.
int FileDay(const std::filesystem::path& file);
// [郵便番号] hizuke of dic/ver.ini in folder: 0 when missing or no number, missingFile when the file is missing.
int DictionaryDate(const std::filesystem::path& folder, int missingFile);

// Copies source (the item's Program folder) into the existing folder target. Errors of single copies and
// deletions are shown through dialogs and the rest goes on.
void CopyProgramFiles(const std::filesystem::path& source, const std::filesystem::path& target,
                      const std::vector<std::string>& excluded, Dialogs& dialogs);
// The owner's write bit on the *.ini, *.dat and *.txt files directly in folder.
void MakeUserFilesWritable(const std::filesystem::path& folder);
// The shortcuts of each place whose box is checked; each a .desktop file running install folder + target.
// Returns the files made.
std::vector<std::filesystem::path> MakeShortcuts(const ShortcutIni& ini,
                                                 const std::array<bool, kShortcutPlaces>& checked,
                                                 const ShortcutFolders& places,
                                                 const std::filesystem::path& installFolder);
// The freedesktop entry of one shortcut.
std::string DesktopEntryText(const std::string& name, const std::filesystem::path& program,
                             const std::filesystem::path& workingFolder);

// The whole installation into folder, after the questions: creates the folder, reads the exclusion
// list (throws TesmaError when setupteigi.dat is missing or unreadable, before anything is copied),
// copies, writes the file "portable", makes the user's files writable and the shortcuts.
void InstallItem(const std::filesystem::path& itemFolder, const ShortcutIni& ini,
                 const std::array<bool, kShortcutPlaces>& checked, const SetupEnvironment& environment,
                 const std::filesystem::path& folder, Dialogs& dialogs);

}  // namespace tesma::setup
