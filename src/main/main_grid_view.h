#pragma once

// The main grid's table view, which draws its own grid lines. Qt draws each line with a one-pixel pen,
// pixel by pixel, and hands a line as tall as the grid to its paint threads and waits for them; the
// same lines drawn as rectangle fills of their colour cost a small part of that. The view turns Qt's
// lines off by giving them no pen (the cells keep the room of a line, as the grid is still shown) and
// draws solid lines at the pixels Qt would; any other grid style is Qt's to draw again.

#include <QTableView>

namespace tesma {

class MainGridView final : public QTableView {
 public:
  // Rows of one fill of a vertical line: fewer than the raster engine shares out among threads when the
  // painter's clip is not a single rectangle.
  static constexpr int kBandRows = 90;

  explicit MainGridView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawGridLines(QPainter& painter, const QColor& colour, QRect dirty) const;
};

}  // namespace tesma
