#include "speech/test_window.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "speech/window_conventions.h"

namespace tesma {
namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

// Number, a check column, and two text columns.
class RowModel final : public QAbstractTableModel {
 public:
  RowModel(std::vector<TestWindow::Row> rows, QObject* parent) : QAbstractTableModel(parent), rows_(std::move(rows)) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TestWindow::Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == 1 && role == Qt::CheckStateRole) return row.done ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case 0:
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
    rows_[static_cast<std::size_t>(index.row())].done = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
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
  setWindowTitle(Q("テスト画面"));
  conventions_ = new WindowConventions(this, context);

  auto* subjectLabel = new QLabel(Q("件名(&T)"), this);
  subject_ = new QLineEdit(this);
  subjectLabel->setBuddy(subject_);
  auto* memoLabel = new QLabel(Q("メモ(&M)"), this);
  memo_ = new QPlainTextEdit(this);
  memoLabel->setBuddy(memo_);
  auto* kindLabel = new QLabel(Q("分類(&B)"), this);
  kind_ = new QComboBox(this);
  kind_->addItems({Q("登録なし"), Q("仕事"), Q("私用")});
  kindLabel->setBuddy(kind_);
  notify_ = new QCheckBox(Q("通知する(&N)"), this);
  register_ = new QPushButton(Q("登録(&R)"), this);
  register_->setAutoDefault(false);
  auto* gridLabel = new QLabel(Q("一覧(&L)"), this);
  grid_ = new QTableView(this);
  grid_->setModel(new RowModel(std::move(rows), grid_));
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  gridLabel->setBuddy(grid_);

  auto* layout = new QGridLayout(this);
  layout->addWidget(subjectLabel, 0, 0);
  layout->addWidget(subject_, 0, 1);
  layout->addWidget(memoLabel, 1, 0);
  layout->addWidget(memo_, 1, 1);
  layout->addWidget(kindLabel, 2, 0);
  layout->addWidget(kind_, 2, 1);
  layout->addWidget(notify_, 3, 1);
  layout->addWidget(gridLabel, 4, 0);
  layout->addWidget(grid_, 4, 1);
  layout->addWidget(register_, 5, 1);

  WindowConventions& c = *conventions_;
  c.SetFirstPrefix("テスト画面 ");
  c.AddEdit(subject_, "件名(&T)");
  c.AddMemo(memo_, "メモ(&M)");
  c.AddCombo(kind_, "分類(&B)");
  c.AddCheck(notify_);
  c.AddButton(register_);
  c.AddGrid(grid_, "一覧(&L)");
  c.SetEnterAction([this] { conventions_->CloseConfirmed("登録"); });
  c.SetDiscardQuestion("編集中のデータ", [this] { return changed_; });
  c.KeepGeometry(kGeometryKey);
  c.KeepColumnWidths(grid_, kGeometryKey, kColumnKeys);
  c.FocusOnOpen(subject_);

  auto changed = [this] { changed_ = true; };
  connect(subject_, &QLineEdit::textEdited, this, changed);
  connect(memo_, &QPlainTextEdit::textChanged, this, changed);
  connect(kind_, &QComboBox::activated, this, changed);
  connect(notify_, &QCheckBox::clicked, this, changed);
  connect(register_, &QPushButton::clicked, this, [this] { conventions_->CloseConfirmed("登録"); });
  resize(640, 480);
}

TestWindow::~TestWindow() = default;

}  // namespace tesma
