/*
 * Builds a dialog from a WindowBuilder form and a table model that owns its rows. The constructor
 * declares the controls first, then tells the conventions how Enter, closing, geometry and column
 * widths behave, and last connects the signals that mark the window as changed. The changed_ flag
 * is read again at closing time, when the conventions decide whether to ask about discarding.
 */
#include "speech/test_window.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

// Number, a check column, and two text columns.
class RowModel final : public QAbstractTableModel {
 public:
  RowModel(std::vector<TestWindow::Row> rows, QObject* parent) : QAbstractTableModel(parent), rows_(std::move(rows)) {}

  int rowCount(const QModelIndex& parent) const override {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // Comes before the column tests, so the check column, which has no display text, is answered
    // too.
    if (role == Qt::AccessibleTextRole) return SpokenCellText(index);
    const TestWindow::Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == 1 && role == Qt::CheckStateRole) return row.done ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case 0:
        // The number is the row's position, not stored data: row 0 shows "1".
        return QString::number(index.row() + 1);
      case 2:
        return QString::fromStdString(row.name);
      case 3:
        return QString::fromStdString(row.content);
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.column() != 1 || role != Qt::CheckStateRole) return false;
    // Only Qt::Checked counts as done; a partially checked value is stored as false.
    rows_[static_cast<std::size_t>(index.row())].done = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without this flag the view's delegate would not toggle the box by mouse or Space.
    if (index.column() == 1) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const headers[] = {"No", "済", "名前", "内容"};
    return section >= 0 && section < 4 ? Q(headers[section]) : QVariant();
  }

 private:
  std::vector<TestWindow::Row> rows_;
};

}  // namespace

std::vector<TestWindow::Row> TestWindow::DefaultRows() {
  return {{true, "会議", "本社３階"}, {false, "通院", ""}, {false, "買い物", "牛乳"}};
}

TestWindow::TestWindow(const WindowContext& context, std::vector<Row> rows, QWidget* parent) : QDialog(parent) {
  // Made as a child of the dialog, so Qt deletes it and the destructor has nothing to do.
  conventions_ = new WindowConventions(this, context);
  WindowConventions& c = *conventions_;
  c.SetTitle("テスト画面");

  // The builder lives only for this constructor; the order of the calls below sets both the rows
  // and the tab order.
  WindowBuilder form(c);
  subject_ = form.Edit({.caption = "件名(&T)"});
  memo_ = form.Memo({.caption = "メモ(&M)"});
  kind_ = form.Combo({.caption = "分類(&B)"});
  kind_->addItems({Q("登録なし"), Q("仕事"), Q("私用")});
  notify_ = form.Check({.caption = "通知する(&N)"});
  grid_ = new QTableView(this);
  // setModel does not take ownership, so the grid is made the model's parent and deletes it.
  grid_->setModel(new RowModel(std::move(rows), grid_));
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  form.Grid(grid_, {.caption = "一覧(&L)"});
  register_ = form.Button({.caption = "登録(&R)"});

  // CloseConfirmed marks the close as confirmed, which is why registering never raises the discard
  // question set below.
  c.SetEnterAction([this] { conventions_->CloseConfirmed("登録"); });
  c.SetDiscardQuestion("編集中のデータ", [this] { return changed_; });
  c.KeepGeometry(kGeometryKey);
  c.KeepColumnWidths(grid_, kGeometryKey, kColumnKeys);
  c.FocusOnOpen(subject_);

  auto changed = [this] { changed_ = true; };
  // textEdited, activated and clicked come from the user's actions alone, so setting those
  // controls from code leaves changed_ as it is. The memo's textChanged also fires when code fills
  // it.
  connect(subject_, &QLineEdit::textEdited, this, changed);
  connect(memo_, &QPlainTextEdit::textChanged, this, changed);
  connect(kind_, &QComboBox::activated, this, changed);
  connect(notify_, &QCheckBox::clicked, this, changed);
  connect(register_, &QPushButton::clicked, this, [this] { conventions_->CloseConfirmed("登録"); });
  resize(640, 480);
}

TestWindow::~TestWindow() = default;

}  // namespace tesma
