#pragma once

// TForm1 of the setup program, the install window: the standard install into the item's folder under
// the home folder, or a custom install into a folder the user chooses, and which shortcuts to make.

#include <QDialog>
#include <array>
#include <filesystem>
#include <string>

#include "setup/install.h"
#include "setup/shortcut_ini.h"
#include "speech/window_context.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tesma {
class WindowConventions;
}

namespace tesma::setup {

class TForm1 final : public QDialog {
 public:
  static constexpr int kStandardTag = 1;
  static constexpr int kCustomTag = 2;
  static constexpr char kFolderChooserTitle[] = "インストールするドライブやフォルダの選択";

  TForm1(const WindowContext& context, SetupEnvironment environment, const std::string& itemName, ShortcutIni ini,
         QWidget* parent = nullptr);

  // Whether an installation ran to its end.
  bool Installed() const { return installed_; }

 private:
  void ButtonClick(int tag);
  void StandardInstall();
  void CustomInstall();
  void InstallInto(const std::filesystem::path& folder);

  SetupEnvironment environment_;
  std::filesystem::path itemFolder_;
  ShortcutIni ini_;
  bool installed_ = false;
  WindowConventions* conventions_;
  QPushButton* button1_;
  QPushButton* button2_;
  QLabel* label1_;
  QLabel* label2_;
  std::array<QCheckBox*, kShortcutPlaces> checkBoxes_{};
};

}  // namespace tesma::setup
