#pragma once

// Where the program's and the user's files lie. Everything lives beside the program.

#include <filesystem>
#include <string>

namespace tesma {

class Paths {
 public:
  // programFolder: the folder of the running program (tests pass their own).
  explicit Paths(std::filesystem::path programFolder);
  // The folder of the running executable (/proc/self/exe).
  static std::filesystem::path RunningProgramFolder();

  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  // ProgramFolder as text with a trailing separator.
  std::string ProgramFolderText() const;
  std::filesystem::path DataRoot() const { return programFolder_ / "dat"; }
  std::filesystem::path DataFolder(const std::string& dataName) const { return DataRoot() / dataName; }
  std::filesystem::path TempFolder() const { return programFolder_ / "temp"; }
  std::filesystem::path AutoBackupFolder() const { return programFolder_ / "AutoBackUp"; }
  std::filesystem::path PredefinedFolder() const { return programFolder_ / "規定定義"; }
  std::filesystem::path WaveFolder() const { return programFolder_ / "Wave"; }
  std::filesystem::path File(const std::string& name) const { return programFolder_ / name; }
  std::filesystem::path HasetIni() const { return File("Haset.ini"); }
  std::filesystem::path FormIni() const { return File("Form.ini"); }
  std::filesystem::path GridSizeDat() const { return File("GridSize.dat"); }
  std::filesystem::path ErrorLog() const { return File("errorLog.txt"); }

  // No write redirection of the program folder here: the program folder itself.
  std::filesystem::path UserFileLocation(const std::string& fileName) const;
  std::filesystem::path UserDataFolderLocation() const;

  // XDG documents folder (the export folder's default); the home folder when there is none.
  static std::filesystem::path DocumentsFolder();
  // TEMP, else TMPDIR, else the system temporary folder.
  static std::filesystem::path TempDirectory();

 private:
  std::filesystem::path programFolder_;
};

}  // namespace tesma
