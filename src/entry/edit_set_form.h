#pragma once

// TEditSetF, the editor settings window ("エディタ設定"): the external editors of EditerSet.ini in a
// grid with the active one ticked, added, corrected and deleted through the ファイル menu, and
// registered with F5, which writes the file and makes the ticked editor the active one at once.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "context/app_context.h"

class QAction;
class QKeyEvent;
class QMenuBar;
class QTableView;

namespace tesma {

class WindowConventions;
class WindowMenuBar;
class EditSetModel;

class TEditSetF final : public QDialog {
 public:
  static constexpr char kCaption[] = "エディタ設定";
  static constexpr char kGeometryKey[] = "EditerSet";
  static constexpr char kColumnKeys[] = "no,set,editname,filename,path,option";
  enum Column { kNo, kSet, kEditName, kFileName, kPath, kOption, kColumnCount };
  // The Tags of the ファイル menu's items.
  static constexpr int kAddTag = 1;
  static constexpr int kCorrectTag = 2;
  static constexpr int kDeleteTag = 3;
  static constexpr int kRegisterTag = 4;
  static constexpr int kMyEditTag = 5;
  static constexpr int kExitTag = 10;

  // openHelp: the help viewer for F1 (none when empty).
  explicit TEditSetF(AppContext& app, std::function<void(QWidget*)> openHelp = {}, QWidget* parent = nullptr);
  ~TEditSetF() override;

  // Where "マイエディットの自動設定" looks: the user's home folder unless set.
  void SetMyEditSearchRoot(std::filesystem::path root) { searchRoot_ = std::move(root); }

  QTableView* Grid1() const { return grid1_; }
  QMenuBar* MenuBar() const;
  // N1, N2, N3, N5, tourokug, Exit1.
  QAction* Action(const std::string& name) const;
  WindowConventions& Conventions() const { return *conventions_; }
  // The rows as shown, the tick in number order aside.
  const std::vector<ExternalEditor>& Rows() const;
  int TickedRow() const;

 private:
  void FileClick(int tag);
  bool KeyDown(QKeyEvent* key);
  void N2Caption();
  // The row reading from column, as the window announces it.
  std::string RowText(int row, int column) const;
  void AnnounceRow(const std::string& prefix, int row);
  void CheckClicked(int row);
  void Changed();

  void AddCon();
  void CorrectCon();
  void DeleteCon();
  void MyEditCon();
  void TourokuCon();
  // A program file from the chooser, refused with a message when CP932 cannot hold its path.
  std::string ChooseProgram(const std::string& startFolder);

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_ = nullptr;
  QTableView* grid1_;
  EditSetModel* model_;
  std::filesystem::path searchRoot_;
};

}  // namespace tesma
