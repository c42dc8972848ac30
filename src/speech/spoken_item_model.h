#pragma once

// An item model whose cells a screen reader names as the grid's reading says them (see SpokenCellText).

#include <QStandardItemModel>

#include "speech/grid_reading.h"

namespace tesma {

class SpokenItemModel final : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::AccessibleTextRole) return SpokenCellText(index);
    return QStandardItemModel::data(index, role);
  }
};

}  // namespace tesma
