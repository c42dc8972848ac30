#pragma once

// TCsvInportF, the CSV window: one row per column of the file, the field each column goes to (chosen
// with Space), whether the first line holds the column names, and the import into the current or a new
// data set. ReturnText is kImported when the import went through (the program then ends).

#include <QDialog>
#include <string>
#include <vector>

#include "transfer/csv_import.h"
#include "transfer/csv_input.h"

class QComboBox;
class QPushButton;
class QTableView;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;
class MappingModel;

class TCsvInportF final : public QDialog {
 public:
  static constexpr int kCurrentTag = 0;
  static constexpr int kNewTag = 1;
  static constexpr int kExitTag = 10;
  static constexpr char kImported[] = "取込";

  TCsvInportF(AppContext& app, std::vector<CsvRecord> records, QWidget* parent = nullptr);
  ~TCsvInportF() override;

  QComboBox* ComboBox1() const { return comboBox1_; }
  QTableView* Grid1() const { return grid1_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }
  const std::vector<std::string>& Mapping() const { return mapping_; }

 private:
  void MenuClick(int tag);
  // Space in column "読み込み先": the next field offered to the row.
  void ChangeTarget();
  void InportCon(int tag);
  std::string CaptionOf(const std::string& field) const;

  AppContext& app_;
  std::vector<CsvRecord> records_;
  std::vector<CsvTarget> targets_;
  std::vector<std::string> mapping_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QComboBox* comboBox1_;
  QTableView* grid1_;
  MappingModel* model_;
  QPushButton* button1_;
  QPushButton* button2_;
};

}  // namespace tesma
