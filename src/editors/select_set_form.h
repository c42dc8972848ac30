#pragma once

// TSelectSetF, the choice list editor: one choice list of the current data set in a grid, where items
// are added, corrected, offered or not and given access keys; written to SelectTable when the user
// registers. Items are never deleted or reordered: an item's id is its row number.

#include <QDialog>
#include <string>

class QStandardItemModel;
class QTableView;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;

class TSelectSetF final : public QDialog {
 public:
  static constexpr int kAddTag = 1;
  static constexpr int kCorrectTag = 2;
  static constexpr int kRegisterTag = 3;
  static constexpr int kClearKeyTag = 4;
  static constexpr int kExitTag = 10;
  static constexpr char kGeometryKey[] = "Selectset";
  static constexpr char kColumnKeys[] = "no,namae,hyoji,key,jyotai";
  static constexpr int kTextColumn = 1;
  static constexpr int kShownColumn = 2;
  static constexpr int kKeyColumn = 3;
  static constexpr int kStateColumn = 4;
  static constexpr int kIdColumn = 5;
  static constexpr int kIdNoColumn = 6;
  static constexpr int kColumnCount = 7;

  // OpenMode: the list number; ReturnText: the list's title.
  TSelectSetF(AppContext& app, QWidget* parent);
  ~TSelectSetF() override;

  QTableView* Grid1() const { return grid1_; }
  WindowMenuBar& Menus() const { return *menus_; }
  int ItemCount() const { return itemCount_; }
  bool Changed() const { return changed_; }

  void AddCon();
  void CorrectCon();
  void ClearKeyCon();
  void RegisterCon();

 private:
  void MenuClick(int tag);
  bool KeyPress(QKeyEvent* key);
  void Fill();
  void EditText(bool adding);
  void MarkEdited(int row);
  void SetChanged(bool changed);
  void UpdateMenus();
  std::string Cell(int row, int column) const;
  std::string CellReading(int row, int column) const;
  int CurrentRow() const;
  int CurrentColumn() const;
  void ReadCurrentRow();

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QTableView* grid1_;
  QStandardItemModel* model_;
  int listNumber_ = 0;
  int itemCount_ = 0;
  bool changed_ = false;
  bool filling_ = false;
};

}  // namespace tesma
