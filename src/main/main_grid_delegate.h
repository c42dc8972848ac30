#pragma once

// The main grid's cells drawn from text layouts kept between paints. The grid is repainted whole on
// every step to another day and on every refresh, and laying out Japanese text (shaping, font
// fallback, the elision check) is most of what a paint costs; a cell whose text, width and font have
// not changed is drawn from the layout it had before. Cells the style draws with more than text (the
// current cell with its selection and focus frame, check marks, several lines) go to the standard
// delegate, so they look the same. A text drawn again is copied from a picture of its cell, as
// blending the glyphs of a screenful of Japanese into the window costs more than the layouts did.

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStyledItemDelegate>
#include <memory>

class QTextLayout;

namespace tesma {

class MainGridDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  ~MainGridDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  struct LayoutKey {
    QString text;
    int width = 0;
    int height = 0;
    int alignment = 0;
    int elideMode = 0;
    bool operator==(const LayoutKey&) const = default;
  };

 private:
  struct Laid {
    std::shared_ptr<QTextLayout> layout;
    // Where the layout is drawn, from the top left of the cell's text area.
    QPointF offset;
    bool drawnBefore = false;
    // The cell as painted on a plain background, made when the text is drawn a second time, for the
    // colours and pixel ratio it was made with.
    QImage picture;
    QRgb pictureText = 0;
    QRgb pictureBack = 0;
  };
  Laid& LayoutOf(const QStyleOptionViewItem& option, const QRect& textRect) const;
  // Whether the cell can be copied from a picture: the grid's background is one opaque colour and the
  // painter draws straight onto pixels.
  static bool Copiable(const QPainter& painter, const QStyleOptionViewItem& option, QRgb& back);

  // Layouts are made for one font; a zoom step changes it and starts the cache anew.
  mutable QFont font_;
  mutable QHash<LayoutKey, Laid> laid_;
  mutable qsizetype pictureBytes_ = 0;
};

size_t qHash(const MainGridDelegate::LayoutKey& key, size_t seed = 0);

}  // namespace tesma
