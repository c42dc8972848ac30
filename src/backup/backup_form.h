#pragma once

// TBackupF, the backup window: the data sets that a backup copies, the destination with the backups
// already there, and the backup itself; the destination, how backup names are read and whether the
// program backs up by itself when it ends are chosen from its menu.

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

class TBackupF final : public QDialog {
 public:
  static constexpr int kRunTag = 1;
  static constexpr int kCancelTag = 2;
  static constexpr int kFolderTag = 1;
  static constexpr int kDateReadingTag = 1;
  static constexpr int kAsListedTag = 2;
  static constexpr int kAutoOnTag = 1;
  static constexpr int kAutoOffTag = 2;
  static constexpr int kExitTag = 10;
  static constexpr char kFolderChooserTitle[] = "バックアップするドライブやフォルダの選択";

  TBackupF(AppContext& app, QWidget* parent);
  ~TBackupF() override;

  QListWidget* ListBox1() const { return listBox1_; }
  QPlainTextEdit* Memo1() const { return memo1_; }
  QListWidget* ListBox2() const { return listBox2_; }
  QPushButton* Button1() const { return button1_; }
  QAction* Action(const std::string& name) const;

 private:
  void FillBackups();
  void ChooseFolderCon();
  void SetReadingMode(int tag);
  void SetAutoBackup(int tag);
  std::string BackupListReading() const;
  void RunCon();

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QListWidget* listBox1_;
  QPlainTextEdit* memo1_;
  QListWidget* listBox2_;
  QPushButton* button1_;
  QPushButton* button2_;
  std::filesystem::path folder_;
  std::string readingMode_;
  bool opened_ = false;
};

}  // namespace tesma
