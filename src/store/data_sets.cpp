// Data sets: the list under dat, making one, and the steps of switching between them.

#include <cstring>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/paths.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "store/data_module.h"

namespace tesma {

std::string DataSetNameProblem(std::string_view name) {
  if (name.empty()) return "データ名を入力してください";
  // Path separators, what other file systems refuse (data sets travel in backups), and the comma that
  // separates the names in the program's lists.
  static const std::string_view refused = "/\\:*?\"<>|,";
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "データ名に制御文字は使えません";
    if (refused.find(c) != std::string_view::npos) return "データ名に「" + std::string(1, c) + "」は使えません";
  }
  if (name == "." || name == "..") return "データ名に「" + std::string(name) + "」は使えません";
  // A name starting with "." would be hidden from the data set list.
  if (name.front() == '.') return "データ名の先頭に「.」は使えません";
  std::string bad = FirstUnmappableChar(name);
  if (!bad.empty()) return "データ名に「" + bad + "」は使えません";
  // The name is kept in Haset.ini as Shift-JIS: one that comes back as another text (〜 as ～) would name
  // a folder that is not there at the next start.
  for (std::size_t i = 0; i < name.size();) {
    std::size_t at = i;
    NextCodePoint(name, i);
    std::string_view one = name.substr(at, i - at);
    if (Cp932RoundTrip(one) != one) return "データ名に「" + std::string(one) + "」は使えません";
  }
  // File systems take a name of at most 255 bytes.
  if (name.size() > 255) return "データ名が長すぎます";
  if (name.back() == ' ' || name.back() == '.') return "データ名の末尾に空白や「.」は使えません";
  return {};
}

std::vector<std::string> DataModule::DataSetList() const {
  std::string entries = FolderEntries(paths_.DataRoot());
  std::vector<std::string> names;
  for (int n = 1; n <= FieldCount(entries); ++n) names.push_back(FieldOf(entries, n));
  return names;
}

NewDataSetResult DataModule::CreateDataSet(const std::string& name, bool carryOverDefinitions) {
  if (name.empty()) {
    dialogs_.Message("データ名を入力してください");
    return NewDataSetResult::EmptyName;
  }
  if (std::string problem = DataSetNameProblem(name); !problem.empty()) {
    dialogs_.Message(problem);
    return NewDataSetResult::InvalidName;
  }
  std::filesystem::path folder = paths_.DataFolder(name);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) {
    dialogs_.Message("同じデータ名がありますので変更してください");
    return NewDataSetResult::Exists;
  }
  if (!dialogs_.YesNo("新規にデータを作成しますか")) return NewDataSetResult::Declined;
  // Built whole in a hidden folder and renamed into place: a data set that is there is complete, and a
  // creation cut short leaves only the hidden folder, which the next creation clears.
  const std::filesystem::path building = paths_.DataRoot() / ".新規作成中";
  ec = CreatePrivateFolder(paths_.DataRoot());
  if (!ec) std::filesystem::remove_all(building, ec);
  if (!ec) std::filesystem::create_directory(building, ec);
  if (ec) throw TesmaError(folder.string() + " を作成できません (" + SystemErrorText(ec.value()) + ")");
  std::filesystem::path source = carryOverDefinitions && !currentDataName_.empty()
                                     ? DefinitionFileOf(DataFolder(), paths_.ProgramFolder())
                                     : paths_.File(kDefinitionFileName);
  if (std::filesystem::exists(source, ec)) {
    if (int error = ShellCopy(source, building / kDefinitionFileName); error != 0) {
      // The new data set then reads the default definitions beside the program.
      dialogs_.Message(source.string() + " をコピーできません (" + std::strerror(error) + ")");
    }
  }
  try {
    m1db_.PointAt(building);
    m1db_.Execute(kCreateYoteiTable);
    m1db_.Execute(kCreateTimelineIndex);
    m1db_.Execute(kCreateSelectTable);
    WriteSetting(VerIniOf(building), ver::kYearStartMonth, "1");
    m1db_.Disconnect();
    std::filesystem::rename(building, folder, ec);
    if (ec) throw TesmaError(folder.string() + " を作成できません (" + SystemErrorText(ec.value()) + ")");
  } catch (...) {
    m1db_.PointAt(DataFolder());
    std::filesystem::remove_all(building, ec);
    throw;
  }
  m1db_.PointAt(folder);
  currentDataName_ = name;
  unreadable_.clear();
  return NewDataSetResult::Created;
}

void DataModule::SettleNewDataSet() {
  CreateTablesIfMissing();
  WriteSetting(VerIniOf(DataFolder()), ver::kYearStartMonth, "1");
  LoadDefinitions();
  LoadChoiceLists();
  ForgetStartupPassword();
  WriteSetting(paths_.HasetIni(), haset::kCurrentDataName, currentDataName_);
}

bool DataModule::CheckSwitchTarget(const std::string& name) {
  if (CheckDataSet(paths_.DataRoot(), name)) return true;
  dialogs_.Message("このデータは破損していますので変更ができません。");
  m1db_.PointAt(DataFolder());
  return false;
}

void DataModule::CancelSwitch() {
  m1db_.PointAt(DataFolder());
  LoadStartupPassword(currentDataName_);
}

namespace {

DataSetSettings SettingsOf(const std::filesystem::path& dataFolder) {
  std::filesystem::path verIni = VerIniOf(dataFolder);
  DataSetSettings settings;
  settings.yearStartMonth = ToInt(ReadSetting(verIni, ver::kYearStartMonth));
  settings.sortKeys = ReadSetting(verIni, ver::kSortKeys);
  return settings;
}

}  // namespace

DataSetSettings DataModule::SwitchDataSet(const std::string& name) {
  // Read before anything changes: a settings file that does not read leaves the current data set as it was.
  DataSetSettings settings = SettingsOf(paths_.DataFolder(name));
  // Every step that can fail runs before the switch is settled; a failure puts the current data set back
  // as it was, name and connection alike.
  const std::string previous = currentDataName_;
  // The target passed its check: its tables read.
  std::vector<std::string> previousUnreadable = std::move(unreadable_);
  unreadable_.clear();
  try {
    currentDataName_ = name;
    m1db_.PointAt(DataFolder());
    CreateTablesIfMissing();
    MigrateDataSet();
    WriteSetting(paths_.HasetIni(), haset::kCurrentDataName, currentDataName_);
  } catch (...) {
    currentDataName_ = previous;
    unreadable_ = std::move(previousUnreadable);
    m1db_.PointAt(DataFolder());
    throw;
  }
  CheckOpenedReadings();
  LoadDefinitions();
  LoadChoiceLists();
  return settings;
}

DataSetSettings DataModule::ReadDataSetSettings() const { return SettingsOf(DataFolder()); }

std::filesystem::path DataModule::DataFolderToOpen() const { return paths_.UserDataFolderLocation(); }

}  // namespace tesma
