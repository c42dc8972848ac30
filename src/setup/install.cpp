/*
 * Carries out the installation of one item. InstallItem sets the order: folder, exclusion list,
 * copying, mark file, permissions, shortcuts. CopyProgramFiles decides by dates from FileDay and
 * DictionaryDate what to replace, and sends its copies through one Copier so that they share a
 * progress display. A failed copy or deletion is reported in a dialog and the work goes on,
 * whereas an exception from another step ends the installation there.
 */
#include "setup/install.h"

#include <sys/stat.h>

#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <charconv>
#include <ctime>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "setup/exclusion_list.h"

namespace tesma::setup {
namespace fs = std::filesystem;
namespace {

// Collects the paths before the caller changes anything and sorts them, because directory
// iteration has no fixed order. A folder that cannot be opened gives an empty list, and an error
// midway gives the entries found so far.
std::vector<fs::path> EntriesByName(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  // symlink_status does not follow links, so a link to a folder does not count as a folder.
  return fs::is_directory(fs::symlink_status(path, error));
}

bool Exists(const fs::path& path) {
  std::error_code error;
  // A link whose target is gone still exists here, so it is removed before a copy takes its place.
  return fs::exists(fs::symlink_status(path, error));
}

void Report(Dialogs& dialogs, const std::string& what, const fs::path& path, int error) {
  dialogs.Message(path.string() + " を" + what + "できません (" + SystemErrorText(error) + ")");
}

void Delete(const fs::path& path, Dialogs& dialogs) {
  if (int error = ShellDelete(path)) Report(dialogs, "削除", path, error);
}

// One progress display for the whole installation.
struct Copier {
  explicit Copier(Dialogs& d) : dialogs(d) {}
  Dialogs& dialogs;
  std::unique_ptr<CopyProgress> progress;
  // Set on the first copy, so an installation with nothing to copy opens no progress display.
  // Testing this flag and not the pointer means the display is requested once even if the result
  // is null.
  bool asked = false;

  void Copy(const fs::path& source, const fs::path& target) {
    if (!asked) {
      progress = dialogs.ShowCopyProgress("インストール");
      asked = true;
    }
    if (int error = ShellCopy(source, target, progress.get())) Report(dialogs, "コピー", source, error);
  }
};

// An entry replaces the installed one only when its day is later (a missing one counts as -1).
void CopyIfNewer(const fs::path& source, const fs::path& installed, Copier& copier) {
  // Only whole days are compared: a source of 20050319 replaces 20050318 but not another file of
  // 20050319, whatever the hour.
  if (FileDay(source) <= FileDay(installed)) return;
  // If the deletion fails it is reported, and the copy is still tried.
  if (Exists(installed)) Delete(installed, copier.dialogs);
  copier.Copy(source, installed);
}

std::string QuotedExecArgument(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // These four characters keep a special meaning inside the double quotes of an Exec argument.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // The desktop entry's own escapes come on top of the quoting.
  std::string escaped;
  // Doubles each backslash of the quoted text, including those just added: $ becomes \$ and then
  // \\$, and a single backslash in the path ends up as four.
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Line breaks would start new keys of the entry.
std::string EntryValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (c == '\n' || c == '\r') continue;
    // A backslash starts an escape sequence in an entry's value, so a literal one is written
    // twice.
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

// The programs folder is also the result for a place number that matches no enumerator.
const std::filesystem::path& PlaceFolder(const ShortcutFolders& places, int place) {
  switch (static_cast<ShortcutPlace>(place)) {
    case ShortcutPlace::Desktop:
      return places.desktop;
    case ShortcutPlace::StartMenu:
      return places.applications;
    case ShortcutPlace::Programs:
      break;
  }
  return places.programs;
}

}  // namespace

ShortcutFolders UserShortcutFolders() {
  ShortcutFolders folders;
  folders.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
  folders.applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).toStdString();
  folders.programs = folders.applications / "programs";
  return folders;
}

fs::path StandardInstallFolder(const ShortcutIni& ini, const fs::path& home) {
  // RelativePathOf is applied first because joining with an absolute path would discard home.
  return home / RelativePathOf(ini.standardDestination.empty() ? ini.appFolderPath : ini.standardDestination);
}

int FileDay(const fs::path& file) {
  struct stat info {};
  // stat follows links, unlike Exists, so a link without a target has day -1 and any dated source
  // replaces it.
  if (::stat(file.c_str(), &info) != 0) return -1;
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  // tm_year counts from 1900 and tm_mon from 0: 105, 2 and 19 give 20050319.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

int DictionaryDate(const fs::path& folder, int missingFile) {
  fs::path verIni = folder / "dic" / "ver.ini";
  std::error_code error;
  if (!fs::is_regular_file(verIni, error)) return missingFile;
  std::string text = ReadSetting(verIni, "郵便番号", "hizuke", "");
  int date = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), date);
  // The whole text must be a number: "20050319" is accepted, while "2005/03/19" stops at the slash
  // and gives 0, as do an empty text and an overflow.
  return ec == std::errc() && end == text.data() + text.size() ? date : 0;
}

void CopyProgramFiles(const fs::path& source, const fs::path& target, const std::vector<std::string>& excluded,
                      Dialogs& dialogs) {
  Copier copier(dialogs);
  for (const fs::path& entry : EntriesByName(source)) {
    const std::string name = entry.filename().string();
    const fs::path installed = target / name;
    if (name == "dic" && IsFolder(entry)) {
      int installedDate = DictionaryDate(target, -1);
      // The different defaults decide the undated cases. Without an installed ver.ini it is -1 <
      // 0, so even an undated dic is copied; with one, an undated source gives 0 and does not
      // replace it.
      if (installedDate < DictionaryDate(source, 0)) {
        // The old folder goes first, so files that the new dictionary no longer has do not stay
        // behind.
        if (Exists(installed)) Delete(installed, dialogs);
        copier.Copy(entry, installed);
      }
    } else if (IsFolder(entry)) {
      // A folder not yet installed is copied whole, without comparing dates inside it.
      if (!IsFolder(installed)) {
        copier.Copy(entry, installed);
        continue;
      }
      // Only one level is compared. A subfolder found here is judged by its own day and replaced
      // as a unit.
      for (const fs::path& inner : EntriesByName(entry)) CopyIfNewer(inner, installed / inner.filename(), copier);
    } else if (std::find(excluded.begin(), excluded.end(), name) == excluded.end()) {
      CopyIfNewer(entry, installed, copier);
    }
  }
}

void MakeUserFilesWritable(const fs::path& folder) {
  for (const fs::path& entry : EntriesByName(folder)) {
    std::string extension = entry.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values; lowering
    // the case lets ".INI" match as well.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".ini" && extension != ".dat" && extension != ".txt") continue;
    std::error_code error;
    // Links are left out, since changing permissions through one would alter a file that may lie
    // elsewhere.
    if (!fs::is_regular_file(fs::symlink_status(entry, error))) continue;
    fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, error);
  }
}

// Only Exec needs the argument quoting; Name and Path are plain values and get just the backslash
// and line-break treatment.
std::string DesktopEntryText(const std::string& name, const fs::path& program, const fs::path& workingFolder) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         EntryValue(name) +
         "\n"
         "Exec=" +
         QuotedExecArgument(program.string()) +
         "\n"
         "Path=" +
         EntryValue(workingFolder.string()) +
         "\n"
         "Terminal=false\n";
}

std::vector<fs::path> MakeShortcuts(const ShortcutIni& ini, const std::array<bool, kShortcutPlaces>& checked,
                                    const ShortcutFolders& places, const fs::path& installFolder) {
  std::vector<fs::path> made;
  for (int place = 0; place < kShortcutPlaces; ++place) {
    if (!checked[place]) continue;
    for (const Shortcut& shortcut : ini.shortcuts[place]) {
      fs::path folder = PlaceFolder(places, place);
      for (const std::string& sub : shortcut.folders) folder /= RelativePathOf(sub);
      fs::path name = RelativePathOf(shortcut.name);
      // Tested before the folder is created, so a shortcut without a usable name leaves no empty
      // folder.
      if (name.empty()) continue;
      EnsureWritableFolder(folder);
      // Only the last part of the name becomes the file name: "a/b" gives b.desktop, while the
      // entry's Name keeps the full text.
      fs::path file = folder / (name.filename().string() + ".desktop");
      WriteFileAtomic(file,
                      DesktopEntryText(shortcut.name, installFolder / RelativePathOf(shortcut.target), installFolder));
      // Desktops start only entries their owner may run.
      std::error_code error;
      fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add, error);
      made.push_back(file);
    }
  }
  return made;
}

void InstallItem(const fs::path& itemFolder, const ShortcutIni& ini, const std::array<bool, kShortcutPlaces>& checked,
                 const SetupEnvironment& environment, const fs::path& folder, Dialogs& dialogs) {
  EnsureWritableFolder(folder);
  std::vector<std::string> excluded = ReadExclusionList(environment.setupFolder / kExclusionFile,
                                                        ReadExclusionKey(environment.setupFolder / kSetupIni));
  CopyProgramFiles(itemFolder / "Program", folder, excluded, dialogs);
  fs::path mark = folder / "portable";
  // A mark from an earlier installation is left as it is.
  if (!Exists(mark)) WriteFileAtomic(mark, "");
  // Must follow the copying, as it changes only files already in the folder; those of an earlier
  // installation are included.
  MakeUserFilesWritable(folder);
  MakeShortcuts(ini, checked, environment.shortcuts, folder);
}

}  // namespace tesma::setup
