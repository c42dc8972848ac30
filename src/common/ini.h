#pragma once

// INI-style settings files (Shift-JIS, CR LF): sections and keys matched without regard to letter case,
// blanks around a value dropped, enclosing double quotes removed, at most 2047 characters read.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesma {

std::string ReadSetting(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view defaultValue);
// Replaces the key in place, else adds it at the end of its section, else adds the section at the end;
// creates the file. Every other line stays as it was, byte for byte. Throws TesmaError(file +
// " に書き込めません" + the reason in brackets) when the file cannot be written, when the value holds a
// character Shift-JIS cannot hold or a line break or is longer than ReadSetting takes, or when the names
// could not be read back (blanks at their ends, a character that Shift-JIS gives back as another one, bytes
// that are no well-formed UTF-8); nothing is written then. A value with blanks at its ends or enclosing quotes of its
// own is stored in quotes, so ReadSetting gives it back unchanged.
void WriteSetting(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string_view value);
// The value ReadSetting gives for a stored "key=value" line's value part: blanks at its ends dropped,
// then enclosing double quotes, then cut to the characters read.
std::string SettingValueAsRead(std::string_view stored);
// Several keys of one section in one replacement of the file: (key, value) pairs.
void WriteSettings(const std::filesystem::path& file, std::string_view section,
                   const std::vector<std::pair<std::string, std::string>>& entries);

// What the user is told when a number setting does not read and its default stands in for it.
std::string NotANumberMessage(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view text, std::string_view defaultValue);

// One key of a settings file with its default.
struct SettingKey {
  const char* section;
  const char* key;
  const char* defaultValue;
};

namespace haset {
inline constexpr char kFile[] = "Haset.ini";
inline constexpr SettingKey kColorScheme{"表示設定", "色設定", "2"};
inline constexpr SettingKey kViewKind{"表示設定", "タイプ設定", "1"};
inline constexpr SettingKey kWeekStartDay{"表示設定", "曜日設定", "1"};
inline constexpr SettingKey kZoomLevel{"表示設定", "拡大設定", "1"};
inline constexpr SettingKey kCurrentDataName{"データ設定", "フォルダ設定", ""};
inline constexpr SettingKey kFirstStartMessage{"初回起動時", "設定", "しない"};
inline constexpr SettingKey kFirstStartDate{"初回起動時", "日付", ""};
inline constexpr SettingKey kAutoBackup{"自動バックアップ", "AutoBackUp", "する"};
inline constexpr SettingKey kSimpleReading{"データ表読み", "簡易読み", "する"};
inline constexpr SettingKey kMyCalendarInTitle{"カレンダー", "マイカレンダー", "する"};
inline constexpr SettingKey kExportFolder{"テキスト書出設定", "フォルダ設定", ""};
inline constexpr SettingKey kBackupFolder{"バックアップ設定", "フォルダ", ""};
inline constexpr SettingKey kBackupListReading{"バックアップ設定", "リスト読み", "1"};
inline constexpr SettingKey kRestoreListReading{"リストア設定", "リスト読み", "1"};
inline constexpr SettingKey kExtractionListForm{"抽出設定", "表示設定", "2"};
inline constexpr SettingKey kExtractionByReading{"抽出設定", "読みでも探す", "0"};
// Speech backend of this platform.
inline constexpr SettingKey kSpeechOutput{"音声設定", "出力", "speechd"};
inline constexpr SettingKey kSpeechLog{"音声設定", "ログ", ""};
inline constexpr SettingKey kSecondReader{"音声設定", "副読み上げ", "する"};
// する | しない; absent: whatever the desktop says of a running screen reader.
inline constexpr SettingKey kScreenReader{"音声設定", "スクリーンリーダー併用", ""};
}  // namespace haset

namespace ver {
inline constexpr char kFile[] = "Ver.ini";
inline constexpr SettingKey kVersion{"バージョン", "設定", "0"};
inline constexpr SettingKey kSortKeys{"ソート", "設定", "timeline,time1"};
inline constexpr SettingKey kYearStartMonth{"環境設定", "集計月設定", "1"};
}  // namespace ver

inline std::string ReadSetting(const std::filesystem::path& file, const SettingKey& k) {
  return ReadSetting(file, k.section, k.key, k.defaultValue);
}
inline void WriteSetting(const std::filesystem::path& file, const SettingKey& k, std::string_view value) {
  WriteSetting(file, k.section, k.key, value);
}

// The data set's Ver.ini, whatever the letter case of its name on disk ("Ver.ini" when there is none).
std::filesystem::path VerIniOf(const std::filesystem::path& dataFolder);

}  // namespace tesma
