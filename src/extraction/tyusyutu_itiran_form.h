#pragma once

// TTyusyutuItiranF, the extraction result list: the entries the last run marked, by date ("登録日表示")
// or all of them in date order ("一覧表示"), with marks, copy into the entry clipboard, cut and
// moving to the trash, and viewing or correcting an entry in the entry window.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "entry/external_editor.h"
#include "extraction/extraction_list.h"
#include "store/entry_record.h"

class QTableView;

namespace tesma {

struct AppContext;
class ItiranModel;
class WindowConventions;
class WindowMenuBar;

class TTyusyutuItiranF final : public QDialog {
 public:
  // Tags of the menu items.
  static constexpr int kCorrectTag = 1, kViewTag = 2;
  static constexpr int kCutTag = 1, kCopyTag = 2, kDeleteTag = 4, kMarkAllTag = 5, kClearMarksTag = 6;
  static constexpr int kDayFormTag = 1, kListFormTag = 2;
  static constexpr int kExitTag = 10;
  // The export modes the items hand to AppContext::openExport.
  static constexpr int kTextOutTag = 1, kCsvOutTag = 2, kIcalOutTag = 3;

  TTyusyutuItiranF(AppContext& app, QWidget* parent);
  ~TTyusyutuItiranF() override;

  // Whether entries were moved to the trash while the list was open (ExtractionChanged).
  bool ExtractionChanged() const { return changed_; }
  QTableView* Grid1() const { return grid1_; }
  const std::vector<ItiranType>& Entries() const { return entries_; }
  int MarkedCount() const;
  WindowMenuBar& Menus() const { return *menus_; }

 private:
  void GridSet();
  std::string RowReading(int column) const;
  void Announce(const std::string& lead);
  bool KeyDown(QKeyEvent* key);
  void MenuClick(const std::string& name, int tag);
  void PageDate(int step);
  void ToggleMark();
  void MarkAll(bool mark);
  void CheckCountCon();
  void SeratCopyCon();
  void SeratDelCon(bool ask);
  void SeratCutCon();
  void HensyuCon(int tag);
  void HyojiClick(int tag);
  void EditerCon(EditorMode mode);
  void ItemOpenCon();
  int CurrentRow() const;

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QTableView* grid1_;
  ItiranModel* model_;
  std::vector<ListColumn> columns_;
  std::vector<ItiranType> entries_;
  std::vector<std::int32_t> dates_;
  std::size_t datePosition_ = 0;
  bool listForm_ = true;
  bool changed_ = false;
};

}  // namespace tesma
