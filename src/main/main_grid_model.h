#pragma once

// The main grid's model: rows and texts come straight from the window's entry list, so a refresh of a
// year of entries costs one reset, not an item object per cell.

#include <QAbstractTableModel>

namespace tesma {

class TForm1;

class MainGridModel final : public QAbstractTableModel {
 public:
  explicit MainGridModel(const TForm1& form, QObject* parent = nullptr) : QAbstractTableModel(parent), form_(form) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Everything changed (a new period, new columns).
  void Reset();
  // The number column changed (marks).
  void NumbersChanged();

 private:
  const TForm1& form_;
};

}  // namespace tesma
