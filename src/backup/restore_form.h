#pragma once

// TRestoreF, the restore window: the backups of one destination (the automatic ones or the manual
// ones, as the opener's ReturnText says), and the restore of the chosen one, after which the program
// ends.

#include <QDialog>
#include <filesystem>
#include <string>

class QAction;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;

class TRestoreF final : public QDialog {
 public:
  static constexpr int kRunTag = 1;
  static constexpr int kCancelTag = 2;
  static constexpr int kDateReadingTag = 1;
  static constexpr int kAsListedTag = 2;
  static constexpr int kExitTag = 10;
  // The opener's ReturnText for the automatic backups; anything else lists the manual ones.
  static constexpr char kAutomatic[] = "1";
  // ReturnText after a restore: the opener ends the program.
  static constexpr char kRestored[] = "復元";

  TRestoreF(AppContext& app, QWidget* parent);
  ~TRestoreF() override;

  QPlainTextEdit* Memo1() const { return memo1_; }
  QListWidget* ListBox1() const { return listBox1_; }
  QPushButton* Button1() const { return button1_; }
  QAction* Action(const std::string& name) const;

 private:
  void MenuClick(int tag);
  void SetReadingMode(int tag);
  std::string ListReading() const;
  void RunCon();

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QPlainTextEdit* memo1_;
  QListWidget* listBox1_;
  QPushButton* button1_;
  QPushButton* button2_;
  std::filesystem::path source_;
  std::string readingMode_;
  bool opened_ = false;
};

}  // namespace tesma
