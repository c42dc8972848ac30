/*
 * Settles on a program folder and a user folder and tells callers where files lie. ForProgram
 * chooses the pair: a given data folder first, then the portable markers, then the XDG folder. The
 * static lookups read the environment on each call and create nothing, so a folder they return
 * need not exist.
 */
#include "common/paths.h"

#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <system_error>

namespace tesma {
namespace {

// An unset variable and one set to nothing both give an empty path, so callers need only test
// empty().
std::filesystem::path EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// The error_code overload does not throw: a path that cannot be examined counts as no folder.
bool IsFolder(const std::filesystem::path& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

// userFolder_ copies the member, because the parameter has been moved from by then. This relies on
// programFolder_ being declared before userFolder_ in the class.
Paths::Paths(std::filesystem::path programFolder)
    : programFolder_(std::move(programFolder)), userFolder_(programFolder_) {}

Paths::Paths(std::filesystem::path programFolder, std::filesystem::path userFolder)
    : programFolder_(std::move(programFolder)), userFolder_(std::move(userFolder)) {}

bool Paths::IsPortable(const std::filesystem::path& programFolder) {
  std::error_code ec;
  return std::filesystem::exists(programFolder / "portable", ec) ||
         std::filesystem::exists(programFolder / "Haset.ini", ec) || IsFolder(programFolder / "dat");
}

std::filesystem::path Paths::XdgUserFolder() {
  std::filesystem::path base = EnvironmentPath("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (base.empty() || base.is_relative()) {
    std::filesystem::path home = EnvironmentPath("HOME");
    if (home.empty()) home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString();
    base = home / ".local" / "share";
  }
  return base / "tesma2";
}

Paths Paths::ForProgram(const std::filesystem::path& programFolder, const std::filesystem::path& dataDir) {
  // A given folder wins even over a portable install. It is made absolute now, so a later change
  // of the working directory does not move it.
  if (!dataDir.empty()) return Paths(programFolder, std::filesystem::absolute(dataDir));
  if (IsPortable(programFolder)) return Paths(programFolder);
  return Paths(programFolder, XdgUserFolder());
}

std::filesystem::path Paths::RunningProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

std::string Paths::ProgramFolderText() const {
  // An empty folder becomes "/", and a path already ending in "/" is left alone.
  std::string text = programFolder_.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

std::filesystem::path Paths::UserFileLocation(const std::string&) const { return userFolder_; }

std::filesystem::path Paths::UserDataFolderLocation() const { return DataRoot(); }

std::filesystem::path Paths::DocumentsFolder() {
  // Qt reads the XDG user folders (user-dirs.dirs) and names ~/Documents when none is set; a folder
  // that does not exist is no use as a default destination, so the home folder stands in.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  std::filesystem::path folder(documents.toStdString());
  if (IsFolder(folder)) return folder;
  std::filesystem::path home = EnvironmentPath("HOME");
  if (IsFolder(home)) return home;
  return QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString();
}

std::filesystem::path Paths::TempDirectory() {
  // The first variable that is set wins, whether or not its folder exists.
  for (const char* name : {"TEMP", "TMPDIR"}) {
    std::filesystem::path folder = EnvironmentPath(name);
    if (!folder.empty()) return folder;
  }
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}

}  // namespace tesma
