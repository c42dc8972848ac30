#pragma once

// What the editors' grids share: check boxes drawn centred in their cells, at the size of the grid's
// font and in its text colour, so that an empty box shows at every zoom level and in every colour
// scheme; and columns as wide as their contents until the user has set widths of his own.

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "common/geometry.h"
#include "speech/window_conventions.h"

namespace tesma {

// For the window's opened hook: the grid's font for the zoom level is in place by then.
inline void FitColumnsWhenNoneStored(const WindowConventions& conventions, QTableView* grid, const char* blockKey,
                                     const char* columnKeys) {
  if (ColumnWidths(conventions.Context().gridSizeDat, blockKey, columnKeys, conventions.Shared().display.zoomLevel)
          .empty()) {
    grid->resizeColumnsToContents();
  }
}

class CheckCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid()) return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    background.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    const int side = std::max(9, option.fontMetrics.height() * 2 / 3);
    const QRect box(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ink, std::max(1, side / 10)));
    painter->drawRect(box);
    if (state.toInt() == Qt::Checked) {
      QPen tick(ink, std::max(2, side / 6));
      painter->setPen(tick);
      const QPointF a(box.left() + side * 0.2, box.top() + side * 0.5);
      const QPointF b(box.left() + side * 0.42, box.top() + side * 0.75);
      const QPointF c(box.left() + side * 0.8, box.top() + side * 0.25);
      painter->drawPolyline(QList<QPointF>{a, b, c});
    }
    painter->restore();
  }
};

}  // namespace tesma
