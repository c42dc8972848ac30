#pragma once

// The main grid's cells drawn from text layouts kept between paints. The grid is repainted whole on
// every step to another day and on every refresh, and laying out Japanese text (shaping, font
// fallback, the elision check) is most of what a paint costs; a cell whose text, width and font have
// not changed is drawn from the layout it had before. Cells the style draws with more than text (the
// current cell with its selection and focus frame, check marks, several lines) go to the standard
// delegate, so they look the same.

#include <QFont>
#include <QHash>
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
  };
  const Laid& LayoutOf(const QStyleOptionViewItem& option, const QRect& textRect) const;

  // Layouts are made for one font; a zoom step changes it and starts the cache anew.
  mutable QFont font_;
  mutable QHash<LayoutKey, Laid> laid_;
};

size_t qHash(const MainGridDelegate::LayoutKey& key, size_t seed = 0);

}  // namespace tesma
