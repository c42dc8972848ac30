#pragma once

// Where the program's and the user's files lie. The shipped files (kihon.dat, Calender.txt, the help
// text, Wave/, 規定定義/) are read from the program folder; the user's files (dat/, the settings
// files, tango.txt, mycalender.txt, errorLog.txt, the backups, temp/) live in the user folder:
// ${XDG_DATA_HOME:-~/.local/share}/tesma2/, or the program folder itself for a portable install.
// Everything else asks this class; nothing builds these paths by itself.

#include <filesystem>
#include <string>

namespace tesma {

class Paths {
 public:
  // One folder for both: a portable install, and every test's temporary program folder.
  explicit Paths(std::filesystem::path programFolder);
  Paths(std::filesystem::path programFolder, std::filesystem::path userFolder);
  // The running program's paths: dataDir when given (a second profile, a test); the program folder
  // when it is a portable install; else the XDG data folder.
  static Paths ForProgram(const std::filesystem::path& programFolder, const std::filesystem::path& dataDir = {});
  // A program folder that keeps the user's files beside it: it holds a file "portable" (the setup
  // program writes one into its installs), or already a Haset.ini or a dat/ of an older installation.
  static bool IsPortable(const std::filesystem::path& programFolder);
  // ${XDG_DATA_HOME:-$HOME/.local/share}/tesma2
  static std::filesystem::path XdgUserFolder();
  // The folder of the running executable (/proc/self/exe).
  static std::filesystem::path RunningProgramFolder();

  // ---- shipped files ----
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  // ProgramFolder as text with a trailing separator.
  std::string ProgramFolderText() const;
  std::filesystem::path ShippedFile(const std::string& name) const { return programFolder_ / name; }
  std::filesystem::path PredefinedFolder() const { return programFolder_ / "規定定義"; }
  std::filesystem::path WaveFolder() const { return programFolder_ / "Wave"; }

  // ---- the user's files ----
  const std::filesystem::path& UserFolder() const { return userFolder_; }
  std::filesystem::path File(const std::string& name) const { return userFolder_ / name; }
  std::filesystem::path DataRoot() const { return userFolder_ / "dat"; }
  std::filesystem::path DataFolder(const std::string& dataName) const { return DataRoot() / dataName; }
  std::filesystem::path TempFolder() const { return userFolder_ / "temp"; }
  std::filesystem::path AutoBackupFolder() const { return userFolder_ / "AutoBackUp"; }
  std::filesystem::path HasetIni() const { return File("Haset.ini"); }
  std::filesystem::path FormIni() const { return File("Form.ini"); }
  std::filesystem::path GridSizeDat() const { return File("GridSize.dat"); }
  std::filesystem::path ErrorLog() const { return File("errorLog.txt"); }
  // The folder a user file lies in (the user folder for every name).
  std::filesystem::path UserFileLocation(const std::string& fileName) const;
  std::filesystem::path UserDataFolderLocation() const;

  // XDG documents folder (the export folder's default); the home folder when there is none.
  static std::filesystem::path DocumentsFolder();
  // TEMP, else TMPDIR, else the system temporary folder.
  static std::filesystem::path TempDirectory();

 private:
  std::filesystem::path programFolder_;
  std::filesystem::path userFolder_;
};

}  // namespace tesma
