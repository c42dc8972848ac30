#include "main/main_grid_view.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace tesma {

MainGridView::MainGridView(QWidget* parent) : QTableView(parent) { setGridStyle(Qt::NoPen); }

void MainGridView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (!showGrid() || gridStyle() != Qt::NoPen || !itemDelegate() || horizontalHeader()->count() == 0 ||
      verticalHeader()->count() == 0) {
    return;
  }
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QColor colour =
      QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
  QPainter painter(viewport());
  for (const QRect& rect : event->region()) DrawGridLines(painter, colour, rect);
}

void MainGridView::DrawGridLines(QPainter& painter, const QColor& colour, QRect dirty) const {
  const QHeaderView* columns = horizontalHeader();
  const QHeaderView* rows = verticalHeader();
  const bool rightToLeft = isRightToLeft();
  // Lines stop at the last row and column; the area past them is the grid's bare background.
  const int lastX = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
  const int lastY = rows->length() - rows->offset() - 1;
  dirty.setBottom(std::min(dirty.bottom(), lastY));
  if (rightToLeft) {
    dirty.setLeft(std::max(dirty.left(), viewport()->width() - lastX));
  } else {
    dirty.setRight(std::min(dirty.right(), lastX));
  }
  if (!dirty.isValid()) return;

  int left = columns->visualIndexAt(dirty.left());
  int right = columns->visualIndexAt(dirty.right());
  if (rightToLeft) std::swap(left, right);
  if (left == -1) left = 0;
  if (right == -1) right = columns->count() - 1;
  int top = rows->visualIndexAt(dirty.top());
  int bottom = rows->visualIndexAt(dirty.bottom());
  if (bottom == -1) bottom = rows->count() - 1;
  if (top == -1 || top > bottom) return;
  while (bottom > top && rows->isSectionHidden(rows->logicalIndex(bottom))) --bottom;

  // A line under each row, across the dirty width.
  for (int visual = top; visual <= bottom; ++visual) {
    const int row = rows->logicalIndex(visual);
    if (rows->isSectionHidden(row)) continue;
    const int y = rowViewportPosition(row) + rowHeight(row) - 1;
    painter.fillRect(QRect(dirty.left(), y, dirty.width(), 1), colour);
  }
  // A line after each column (before it, right to left), down the dirty height, in bands.
  auto vertical = [&](int x) {
    for (int y = dirty.top(); y <= dirty.bottom(); y += kBandRows) {
      painter.fillRect(QRect(x, y, 1, std::min(kBandRows, dirty.bottom() + 1 - y)), colour);
    }
  };
  for (int visual = left; visual <= right; ++visual) {
    const int column = columns->logicalIndex(visual);
    if (columns->isSectionHidden(column)) continue;
    vertical(columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1));
  }

  // Styles that want the outer lines even without headers get the first row's top line and the first
  // column's leading line, where the dirty area begins at them.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  if (!style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this)) return;
  if (columns->isHidden()) {
    const int row = rows->logicalIndex(top);
    if (!rows->isSectionHidden(row) && rowViewportPosition(row) == dirty.top()) {
      painter.fillRect(QRect(dirty.left(), dirty.top(), dirty.width(), 1), colour);
    }
  }
  if (rows->isHidden()) {
    const int column = columns->logicalIndex(left);
    if (!columns->isSectionHidden(column)) {
      const int x = columnViewportPosition(column) + (rightToLeft ? columnWidth(left) - 1 : 0);
      if (x == (rightToLeft ? dirty.right() : dirty.left())) vertical(x);
    }
  }
}

}  // namespace tesma
