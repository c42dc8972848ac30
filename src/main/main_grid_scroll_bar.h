#pragma once

// The main grid's vertical scroll bar drawn in bands of a few dozen pixel rows. The raster engine hands
// a gradient or brush fill taller than about a hundred rows to its thread pool and waits for it; a
// scroll bar as tall as the grid has several such fills, and waking the pool for each of them costs
// more than the fills do, most of all on a busy machine. Each band is drawn by the application's style
// on its own, so the scroll bar has exactly the pixels it would have in one pass.

#include <QProxyStyle>

class QScrollBar;

namespace tesma {

class BandedScrollBarStyle final : public QProxyStyle {
 public:
  // Pixel rows of one band: below the height from which a fill is shared out among threads.
  static constexpr int kBandRows = 90;

  using QProxyStyle::QProxyStyle;

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
};

// The scroll bar drawn by a BandedScrollBarStyle owned by it.
void DrawInBands(QScrollBar& scrollBar);

}  // namespace tesma
