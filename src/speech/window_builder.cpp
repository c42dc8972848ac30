/*
 * Turns each declared row into a control that is named, labelled, chained into the tab order and
 * registered with the conventions. Place does the part common to all rows, and the method for the
 * kind of control then makes the matching Add call. The last control, the next free row and the
 * button row carry over from call to call, so the order of the calls decides the result.
 */
#include "speech/window_builder.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "common/text.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::string LiteralCaption(const std::string& caption) { return ReplaceAll(caption, "&", "&&"); }

WindowBuilder::WindowBuilder(WindowConventions& conventions, Layout layout, QWidget* parent)
    : conventions_(conventions), layout_(layout), parent_(parent ? parent : conventions.Window()) {
  // A widget holds one layout, so the parent must not have another yet. With Layout::None grid_
  // stays null, which the later methods test before placing anything.
  if (layout_ == Layout::Grid) grid_ = new QGridLayout(parent_);
}

void WindowBuilder::Chain(QWidget* control) {
  // setTabOrder links just one pair, so the previous control is remembered; the first control is
  // only recorded.
  if (last_) QWidget::setTabOrder(last_, control);
  last_ = control;
}

void WindowBuilder::Place(QWidget* control, const RowSpec& row, bool labelled) {
  if (!row.name.empty()) control->setObjectName(Q(row.name));
  QLabel* label = nullptr;
  if (labelled) {
    // A label with a buddy reads "&" as an accelerator, so the user's "&" is doubled; the buddy is what
    // tells a screen reader which label names the control (a drop-down is otherwise named by its value).
    label = new QLabel(Q(row.literal ? LiteralCaption(row.caption) : row.caption), parent_);
    if (!row.labelName.empty()) label->setObjectName(Q(row.labelName));
    // Keeps user text that looks like markup from being shown as rich text.
    if (row.literal) label->setTextFormat(Qt::PlainText);
    label->setBuddy(control);
    labels_[control] = label;
  }
  Chain(control);
  // Names, label and tab order are done by now, so they apply without a layout too.
  if (!grid_) return;
  if (label) grid_->addWidget(label, nextRow_, 0);
  // Column 1 even when there is no label, so the controls stay aligned.
  grid_->addWidget(control, nextRow_, 1);
  ++nextRow_;
}

QLabel* WindowBuilder::LabelOf(const QWidget* control) const {
  auto it = labels_.find(control);
  return it == labels_.end() ? nullptr : it->second;
}

void WindowBuilder::AddEdit(QLineEdit* edit, const RowSpec& row) {
  Place(edit, row, row.label);
  // CaptionName drops a single "&" and reads "&&" as one, so a literal "R&D" must go in as "R&&D"
  // or it would be named "RD".
  conventions_.AddEdit(edit, row.literal ? LiteralCaption(row.caption) : row.caption, row.phrase);
}

QPlainTextEdit* WindowBuilder::Memo(const RowSpec& row) {
  auto* memo = new QPlainTextEdit(parent_);
  Place(memo, row, row.label);
  conventions_.AddMemo(memo, row.literal ? LiteralCaption(row.caption) : row.caption, row.phrase);
  return memo;
}

QComboBox* WindowBuilder::Combo(const RowSpec& row) {
  auto* combo = new QComboBox(parent_);
  Place(combo, row, row.label);
  conventions_.AddCombo(combo, row.literal ? LiteralCaption(row.caption) : row.caption, row.phrase);
  return combo;
}

QCheckBox* WindowBuilder::Check(const RowSpec& row) {
  auto* box = new QCheckBox(Q(row.caption), parent_);
  Place(box, row, false);
  // The empty caption makes the conventions take the name from the box's own text.
  conventions_.AddCheck(box, {}, row.phrase);
  return box;
}

void WindowBuilder::List(QAbstractItemView* list, const RowSpec& row) {
  Place(list, row, row.label);
  conventions_.AddList(list, row.literal ? LiteralCaption(row.caption) : row.caption, row.phrase);
}

GridReading& WindowBuilder::Grid(QTableView* grid, const RowSpec& row, GridOptions options) {
  Place(grid, row, row.label);
  // The reading belongs to the conventions' entry for this grid, so the reference ends when the
  // grid is destroyed.
  return conventions_.AddGrid(grid, row.literal ? LiteralCaption(row.caption) : row.caption, std::move(options));
}

QPushButton* WindowBuilder::Button(const ButtonSpec& spec) {
  auto* button = new QPushButton(Q(spec.caption), parent_);
  if (!spec.name.empty()) button->setObjectName(Q(spec.name));
  if (spec.tag != 0) button->setProperty("Tag", spec.tag);
  // Push buttons in a QDialog are auto-default from the start, and Enter could then click the
  // focused one.
  button->setAutoDefault(false);
  button->setDefault(false);
  Chain(button);
  if (grid_) {
    // The first button claims a row across both columns, and later buttons join it. After five
    // rows (0 to 4) that is row 5, and a row declared afterwards would land below the buttons. The
    // leading stretch pushes them to the right.
    if (!buttons_) {
      buttons_ = new QHBoxLayout;
      buttons_->addStretch();
      grid_->addLayout(buttons_, nextRow_++, 0, 1, 2);
    }
    buttons_->addWidget(button);
  }
  conventions_.AddButton(button, {}, spec.phrase);
  return button;
}

}  // namespace tesma
