#pragma once

// TTyusyutuInputF, the extraction conditions: one row per field flagged for extraction, the method,
// and the run, which marks the matching entries and opens the result list.

#include <QDialog>
#include <string>
#include <vector>

#include "extraction/condition_rows.h"
#include "extraction/extraction_run.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;

class TTyusyutuInputF final : public QDialog {
 public:
  static constexpr int kRunTag = 1;
  static constexpr int kResetTag = 2;
  static constexpr int kClearTag = 3;

  // One condition row with its controls (edit2 only for date and time rows).
  struct ConditionControls {
    ConditionRowSpec spec;
    QLabel* label = nullptr;
    QLineEdit* edit1 = nullptr;
    QLineEdit* edit2 = nullptr;
    QComboBox* combo = nullptr;
  };

  TTyusyutuInputF(AppContext& app, QWidget* parent);

  const std::vector<ConditionControls>& Rows() const { return rows_; }
  QComboBox* ComboBox1() const { return comboBox1_; }
  QPushButton* Button1() const { return button1_; }
  // "読みでも探す"; none when MeCab is missing.
  QCheckBox* ByReading() const { return byReading_; }
  WindowMenuBar& Menus() const { return *menus_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ControlAdd();
  void Changed();
  void Reset();
  void RunCon();
  // Takes the readings of the entries that have none or an old one, with a progress window; false
  // after a database error (reported).
  bool PrepareReadings();
  bool KeyDown(QWidget* control, QKeyEvent* key);
  ConditionControls* RowOf(const QWidget* control);
  void FocusChanged(QWidget* now);

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_ = nullptr;
  std::vector<ConditionControls> rows_;
  QLabel* label1_ = nullptr;
  QComboBox* comboBox1_ = nullptr;
  QCheckBox* byReading_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  bool opened_ = false;
  bool listChanged_ = false;
};

}  // namespace tesma
