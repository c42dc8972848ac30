#pragma once

// TTextOutSetF, the export window: which fields are written (for iCalendar, which field each text of
// the event comes from), one file per entry or one file for all (text only), the base folder, and the
// export of the marked entries into a new numbered folder. ReturnText is "保存 終わり " after a written
// export.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "store/entry_record.h"
#include "transfer/export_files.h"

class QComboBox;
class QPushButton;
class QTableView;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;
class FieldChoiceModel;
class IcalMappingModel;

class TTextOutSetF final : public QDialog {
 public:
  static constexpr int kTextTag = 1;
  static constexpr int kCsvTag = 2;
  static constexpr int kIcalTag = 3;
  static constexpr int kWriteTag = 1;
  static constexpr int kCancelTag = 3;
  static constexpr int kFolderSetTag = 1;
  static constexpr int kExitTag = 10;
  static constexpr char kSaved[] = "保存 終わり ";

  // mode: kTextTag, kCsvTag or kIcalTag; ids: the marked entries; extractedOnly: the opener is the extraction list.
  TTextOutSetF(AppContext& app, int mode, std::vector<std::int32_t> ids, bool extractedOnly, QWidget* parent = nullptr);
  ~TTextOutSetF() override;

  QTableView* Grid1() const { return grid1_; }
  QComboBox* ComboBox1() const { return comboBox1_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }
  WindowMenuBar& Menus() const { return *menus_; }

 private:
  void MenuClick(int tag);
  void FolderSetCon();
  void WriteCon();
  void ToggleCheck();
  std::filesystem::path ExportFolder() const;

  AppContext& app_;
  int mode_;
  std::vector<std::int32_t> ids_;
  bool extractedOnly_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QTableView* grid1_;
  FieldChoiceModel* model_ = nullptr;
  IcalMappingModel* icalModel_ = nullptr;
  QComboBox* comboBox1_;
  QPushButton* button1_;
  QPushButton* button2_;
};

}  // namespace tesma
