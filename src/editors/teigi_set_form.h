#pragma once

// TTeigiSetF, the definition editor: the field definitions of the current data set in a grid, renamed,
// switched and moved there and written to the data set's kihon.dat when the user registers. A
// predefined set from the program's folder replaces the data set's file at once.

#include <QDialog>
#include <string>
#include <vector>

class QStandardItemModel;
class QTableView;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;

class TTeigiSetF final : public QDialog {
 public:
  static constexpr int kRenameTag = 1;
  static constexpr int kRegisterTag = 2;
  static constexpr int kExitTag = 10;
  static constexpr int kMoveTag = 20;
  static constexpr char kGeometryKey[] = "TeigiSet";
  static constexpr char kColumnKeys[] = "no,field,kitei,koumoku,hyoji,ime,input,tyusyutu,ararm";
  // Grid columns.
  static constexpr int kNameColumn = 3;
  static constexpr int kFirstCheckColumn = 4;
  static constexpr int kShownColumn = 4;
  static constexpr int kImeColumn = 5;
  static constexpr int kInputColumn = 6;
  static constexpr int kExtractionColumn = 7;
  static constexpr int kAlarmColumn = 8;
  static constexpr int kColumnCount = 9;

  TTeigiSetF(AppContext& app, QWidget* parent);
  ~TTeigiSetF() override;

  QTableView* Grid1() const { return grid1_; }
  WindowMenuBar& Menus() const { return *menus_; }
  bool Changed() const { return changed_; }
  // The captions of the predefined sets, in their Tag order (1..).
  const std::vector<std::string>& PredefinedSets() const { return predefined_; }

  void RenameCon();
  void MoveCon();
  void RegisterCon();
  // tag: the set's position in the submenu, from 1.
  void LoadPredefinedCon(int tag);

 private:
  void MenuClick(int tag);
  bool KeyPress(QKeyEvent* key);
  void Fill();
  void BuildPredefinedMenu();
  void CheckChanged(int row, int column);
  void SetChanged(bool changed);
  void UpdateMenus();
  int CurrentRow() const;
  int CurrentColumn() const;
  std::string Cell(int row, int column) const;
  bool Checked(int row, int column) const;
  std::string DisplayName(int row) const;
  void ReadCurrentRow();

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QTableView* grid1_;
  QStandardItemModel* model_;
  std::vector<std::string> predefined_;
  std::vector<std::string> predefinedFiles_;
  bool changed_ = false;
  // Set while the window itself puts a box back, so that the change is not judged again.
  bool restoring_ = false;
};

}  // namespace tesma
