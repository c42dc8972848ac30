/*
 * Answers the grid's questions by reading the form at the moment they are asked, keeping no copy
 * of rows or texts. Views learn of a changed entry list or column set only through Reset or
 * NumbersChanged, so one of them has to follow such a change.
 */
#include "main/main_grid_model.h"

#include "main/mainPF.h"

namespace tesma {

int MainGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // An empty period still shows one empty row.
  return std::max(1, form_.ViewCount());
}

int MainGridModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Column 0 is the number column, so ColumnList()[0] is shown in column 1; data takes the one off
  // again.
  return 1 + static_cast<int>(form_.ColumnList().size());
}

QVariant MainGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1;
  if (role == Qt::DisplayRole) return QString::fromStdString(form_.RawCellText(index.column(), row));
  // A screen reader names the cell as the program reads it ("開始時刻 9時30分", not "930").
  if (role == Qt::AccessibleTextRole) return QString::fromStdString(form_.CellStr(index.column(), row));
  // The row shown for an empty period has no entry: with ViewCount 0, row 0 fails this test and
  // the answer is an invalid QVariant.
  if (role == Qt::UserRole && index.column() == 0 && index.row() < form_.ViewCount()) return form_.EntryId(row);
  if (role == Qt::TextAlignmentRole) {
    std::string field =
        index.column() == 0 ? "no" : form_.ColumnList()[static_cast<std::size_t>(index.column() - 1)].fieldName;
    switch (AlignmentOf(field)) {
      case CellAlignment::Center:
        return QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
      case CellAlignment::Right:
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      case CellAlignment::Left:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
  }
  return {};
}

QVariant MainGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(form_.HeaderText(section));
  if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
  return {};
}

void MainGridModel::Reset() {
  beginResetModel();
  endResetModel();
}

void MainGridModel::NumbersChanged() {
  // Only column 0 is announced, so the selection and current cell stay, which a model reset would
  // clear.
  if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

}  // namespace tesma
