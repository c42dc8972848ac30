#pragma once

// A window's controls declared once each: the builder makes the label and the control, names both,
// makes the label the control's buddy, hands the control to the conventions under the label's caption
// (which names it for speech and accessibility), puts it next in the tab order, and lays the rows out.
//
//   WindowBuilder form(*conventions_);
//   edit1_ = form.Edit({.caption = "データ名", .name = "Edit1", .labelName = "Label1"});
//   checkBox1_ = form.Check({.caption = "定義を引き継ぐ", .name = "CheckBox1"});
//   button1_ = form.Button({.caption = "OK", .name = "Button1", .tag = 1});
//
// Rows go in declaration order: with Layout::Grid the label on the left and the control on the right,
// a check box under the rows' controls, the buttons in one row at the bottom right. With Layout::None
// the window places the controls itself.

#include <QLabel>
#include <QWidget>
#include <string>
#include <unordered_map>

#include "speech/grid_reading.h"

class QAbstractButton;
class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tesma {

class WindowConventions;

struct RowSpec {
  // The label's caption as shown ("件名(&T)"); it names the control. A check box shows it itself.
  std::string caption = {};
  // The control's and the label's component names.
  std::string name = {};
  std::string labelName = {};
  // Replaces the conventions' words in front of the value ("の　文字入力" and the like).
  std::string phrase = {};
  // Whether the row has a label (a list may be named by the window's caption alone).
  bool label = true;
  // The caption comes from the user's data: an "&" in it is a character, never an accelerator.
  bool literal = false;
};

struct ButtonSpec {
  std::string caption = {};
  std::string name = {};
  // The Tag the window's handlers tell the buttons apart by; 0: none.
  int tag = 0;
  std::string phrase = {};
};

class WindowBuilder {
 public:
  enum class Layout { Grid, None };

  // Controls are made on parent (the window when null), which must belong to the conventions' window.
  explicit WindowBuilder(WindowConventions& conventions, Layout layout = Layout::Grid, QWidget* parent = nullptr);

  // One-line field; Field is QLineEdit or a class derived from it.
  template <class Field = QLineEdit>
  Field* Edit(const RowSpec& row) {
    auto* field = new Field(parent_);
    AddEdit(field, row);
    return field;
  }
  QPlainTextEdit* Memo(const RowSpec& row);
  QComboBox* Combo(const RowSpec& row);
  QCheckBox* Check(const RowSpec& row);
  // A list view or a grid made by the window (its model is the window's), declared as a row.
  void List(QAbstractItemView* list, const RowSpec& row);
  GridReading& Grid(QTableView* grid, const RowSpec& row, GridOptions options = {});
  // Never a default button: Enter belongs to the window's OK action wherever the focus is.
  QPushButton* Button(const ButtonSpec& button);

  // The label made for control; nullptr when it has none.
  QLabel* LabelOf(const QWidget* control) const;

 private:
  void AddEdit(QLineEdit* edit, const RowSpec& row);
  // Label, names, tab order and place of a row whose control is made.
  void Place(QWidget* control, const RowSpec& row, bool labelled);
  void Chain(QWidget* control);

  WindowConventions& conventions_;
  Layout layout_;
  QWidget* parent_;
  QGridLayout* grid_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
  int nextRow_ = 0;
  QWidget* last_ = nullptr;
  std::unordered_map<const QWidget*, QLabel*> labels_;
};

// The caption a label shows for text of the user's: "&" stays a character.
std::string LiteralCaption(const std::string& caption);

}  // namespace tesma
