#pragma once

// Shortcut.ini of a setup item: its install folder, whether a custom install is offered, the shortcuts
// of the three shortcut places and the agreement text. The file is read line by line by its own rules
// (not as an INI file): sections are recognised in any letter case, the reading stops at "[END]", and
// the agreement text is everything after a "[lisence]" line anywhere in the file.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace tesma::setup {

// The three places shortcuts are made in, in the order of their check boxes.
enum class ShortcutPlace { Desktop = 0, StartMenu = 1, Programs = 2 };
inline constexpr int kShortcutPlaces = 3;

struct Shortcut {
  // Sub-folders of the place, outermost first.
  std::vector<std::string> folders;
  std::string name;
  // Relative to the install folder, "/" between its parts.
  std::string target;
};

struct ShortcutIni {
  // The [AppPh] values joined, "/" between them.
  std::string appFolderPath;
  // The [AppPh] line with key "0"; empty when there is none.
  std::string standardDestination;
  bool customAllowed = false;
  // Whether the check box of each place is shown.
  std::array<bool, kShortcutPlaces> checkBoxShown{};
  std::array<std::vector<Shortcut>, kShortcutPlaces> shortcuts;
  std::string agreementText;
};

// The lines as read from the file (UTF-8); customSet the INI value [カスタム] SET.
ShortcutIni ParseShortcutIni(const std::vector<std::string>& lines, const std::string& customSet);
// Reads the file (Shift-JIS). Throws TesmaError when it cannot be read.
ShortcutIni ReadShortcutIni(const std::filesystem::path& file);

// A path of the file ("\" or "/" between its parts) as a relative path of this system.
std::filesystem::path RelativePathOf(const std::string& text);

}  // namespace tesma::setup
