#include "main/main_grid_scroll_bar.h"

#include <QApplication>
#include <QImage>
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
  // The groove is a gradient as tall as the bar with lines down its edges, whatever the slider's size, so
  // any bar taller than a band is drawn in bands; a painter that is scaled or rotated would not keep a
  // band of logical rows within the device rows it is meant for.
  if (control != CC_ScrollBar || !option || !painter || !painter->device() ||
      option->rect.height() * painter->device()->devicePixelRatio() < kBandRows ||
      painter->deviceTransform().type() > QTransform::TxTranslate) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // The style sets clips of its own, so a band is drawn into a picture of its own rows and laid in
  // place; the groove covers the whole bar first, so what lies under a band makes no difference.
  const qreal ratio = painter->device()->devicePixelRatio();
  const QRect& whole = option->rect;
  const int band = std::max(1, static_cast<int>(std::floor(kBandRows / ratio)));
  QImage picture(QSize(whole.width(), band) * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  for (int top = whole.top(); top <= whole.bottom(); top += band) {
    const int rows = std::min(band, whole.bottom() + 1 - top);
    picture.fill(Qt::transparent);
    {
      QPainter part(&picture);
      part.setRenderHints(painter->renderHints());
      part.setFont(painter->font());
      part.translate(-whole.left(), -top);
      QProxyStyle::drawComplexControl(control, option, &part, widget);
    }
    painter->drawImage(QPointF(whole.left(), top), picture, QRectF(0, 0, whole.width() * ratio, rows * ratio));
  }
}

void DrawInBands(QScrollBar& scrollBar) {
  // A style of the application's kind, so that the bar looks as it did before.
  auto* style = new BandedScrollBarStyle(QStyleFactory::create(QApplication::style()->name()));
  style->setParent(&scrollBar);
  scrollBar.setStyle(style);
}

}  // namespace tesma
