#include "main/main_grid_scroll_bar.h"

#include <QApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <algorithm>
#include <cmath>

namespace tesma {

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
  // Only a bar standing upright is tall enough; a painter that is scaled or rotated would not keep a
  // band of logical rows within the device rows it is meant for.
  if (control != CC_ScrollBar || !option || !painter || !painter->device() ||
      option->rect.height() * painter->device()->devicePixelRatio() < kBandRows ||
      painter->deviceTransform().type() > QTransform::TxTranslate) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const int band = std::max(1, static_cast<int>(std::floor(kBandRows / painter->device()->devicePixelRatio())));
  const QRect& whole = option->rect;
  for (int top = whole.top(); top <= whole.bottom(); top += band) {
    painter->save();
    painter->setClipRect(QRect(whole.left(), top, whole.width(), std::min(band, whole.bottom() + 1 - top)),
                         painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    painter->restore();
  }
}

void DrawInBands(QScrollBar& scrollBar) {
  // A style of the application's kind, so that the bar looks as it did before.
  auto* style = new BandedScrollBarStyle(QStyleFactory::create(QApplication::style()->name()));
  style->setParent(&scrollBar);
  scrollBar.setStyle(style);
}

}  // namespace tesma
