#pragma once

// Tmainf, the setup program's menu: one large button for each setup item beside the program (a
// folder with a Shortcut.ini), then 終了. An item leads through its agreement to its installation;
// the menu closes after either, which ends the program.

#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/install.h"
#include "speech/window_context.h"

class QPushButton;

namespace tesma {
class Shell;
class WindowConventions;
}  // namespace tesma

namespace tesma::setup {

// The setup items of folder in name order: its subfolders holding a Shortcut.ini.
std::vector<std::string> SetupItems(const std::filesystem::path& folder);

class Tmainf final : public QWidget {
 public:
  static constexpr int kWidth = 420;

  Tmainf(const WindowContext& context, Shell& shell, SetupEnvironment environment, QWidget* parent = nullptr);

  const std::vector<QPushButton*>& ItemButtons() const { return buttons_; }

 private:
  void ItemClick(int tag);

  WindowContext context_;
  Shell& shell_;
  SetupEnvironment environment_;
  std::vector<std::string> items_;
  std::vector<QPushButton*> buttons_;
  WindowConventions* conventions_;
};

}  // namespace tesma::setup
