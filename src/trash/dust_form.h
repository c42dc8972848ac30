#pragma once

// TDustF, the trash window: every entry of the current data set that lies in the trash, marked with
// Space and then put back or deleted for good; the whole trash can be emptied at once.

#include <QDialog>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QTableView;

namespace tesma {

struct AppContext;
class DustModel;
class WindowConventions;
class WindowMenuBar;

class TDustF final : public QDialog {
 public:
  static constexpr int kEmptyTag = 1;
  static constexpr int kPutBackTag = 2;
  static constexpr int kDeleteTag = 3;
  static constexpr int kMarkAllTag = 4;
  static constexpr int kClearAllTag = 5;
  static constexpr int kExitTag = 10;
  static constexpr char kGeometryKey[] = "dust";

  TDustF(AppContext& app, QWidget* parent);
  ~TDustF() override;

  QTableView* Grid1() const { return grid1_; }
  QAction* Action(const std::string& name) const;
  int MarkedCount() const;
  const std::string& ColumnKeys() const { return columnKeys_; }

 private:
  void MenuClick(int tag);
  bool KeyDown(QKeyEvent* key);
  void ToggleCon();
  void MarkAllCon(bool mark);
  void SetMenuStates();
  // Put back (kPutBackTag) or delete for good (kDeleteTag) the marked entries.
  void MarkedCon(int tag);
  void EmptyCon();
  std::string RowReading(int row) const;

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QTableView* grid1_;
  DustModel* model_;
  std::string columnKeys_;
};

}  // namespace tesma
