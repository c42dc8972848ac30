#pragma once

// A small window with one control of each kind, through which the window conventions can be tried
// by keys: a labelled field, a memo, a drop-down list, a check box, a button and a grid. Enter or the
// button registers (ReturnText "登録"); closing after a change asks whether to discard it.

#include <QDialog>
#include <string>
#include <vector>

#include "speech/window_context.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tesma {

class WindowConventions;

class TestWindow final : public QDialog {
 public:
  struct Row {
    bool done = false;
    std::string name;
    std::string content;
  };
  static constexpr char kGeometryKey[] = "TestWindow";
  static constexpr char kColumnKeys[] = "no,sumi,namae,naiyou";

  explicit TestWindow(const WindowContext& context, std::vector<Row> rows = DefaultRows(), QWidget* parent = nullptr);
  ~TestWindow() override;

  static std::vector<Row> DefaultRows();

  WindowConventions& Conventions() { return *conventions_; }
  QLineEdit* Subject() const { return subject_; }
  QPlainTextEdit* Memo() const { return memo_; }
  QComboBox* Kind() const { return kind_; }
  QCheckBox* Notify() const { return notify_; }
  QPushButton* Register() const { return register_; }
  QTableView* Grid() const { return grid_; }
  bool Changed() const { return changed_; }

 private:
  WindowConventions* conventions_;
  QLineEdit* subject_;
  QPlainTextEdit* memo_;
  QComboBox* kind_;
  QCheckBox* notify_;
  QPushButton* register_;
  QTableView* grid_;
  bool changed_ = false;
};

}  // namespace tesma
