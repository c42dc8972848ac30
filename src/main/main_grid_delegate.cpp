#include "main/main_grid_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>

namespace tesma {

namespace {

// More distinct texts than several screenfuls at the widest zoom; past it the cache starts again, so a
// long session of paging keeps no layouts of days long left.
constexpr qsizetype kMostLayouts = 4096;
// The cell pictures of four or five screenfuls of a desktop-sized window (a screenful is its width
// times its height in 32-bit pixels at most).
constexpr qsizetype kMostPictureBytes = 16 << 20;

// One line laid out over the whole width, as the style lays out a cell's text.
void LayOutLine(QTextLayout& layout, int width) {
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
}

}  // namespace

size_t qHash(const MainGridDelegate::LayoutKey& key, size_t seed) {
  return qHashMulti(seed, key.text, key.width, key.height, key.alignment, key.elideMode);
}

MainGridDelegate::~MainGridDelegate() = default;

void MainGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const bool plain = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing)) &&
                     !(opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                                       QStyleOptionViewItem::WrapText)) &&
                     !opt.text.contains(QChar::LineSeparator);
  if (!plain) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // A plain cell's background: the brush of its background role, if it has one.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
  if (opt.text.isEmpty()) return;

  // Without a check box or an icon the text has the whole cell, less the style's margin either side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
  Laid& laid = LayoutOf(opt, textRect);

  QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
  const QRgb text = opt.palette.color(group, QPalette::Text).rgba();
  const QPointF origin = QPointF(textRect.topLeft() - opt.rect.topLeft()) + laid.offset;
  QRgb back = 0;
  if (laid.drawnBefore && Copiable(*painter, opt, back)) {
    const qreal ratio = painter->device()->devicePixelRatio();
    if (laid.picture.isNull() || laid.pictureText != text || laid.pictureBack != back ||
        laid.picture.devicePixelRatio() != ratio) {
      pictureBytes_ -= laid.picture.sizeInBytes();
      laid.picture = QImage(opt.rect.size() * ratio, QImage::Format_RGB32);
      laid.picture.setDevicePixelRatio(ratio);
      laid.picture.fill(back);
      QPainter picture(&laid.picture);
      picture.setPen(QColor::fromRgba(text));
      laid.layout->draw(&picture, origin);
      laid.pictureText = text;
      laid.pictureBack = back;
      pictureBytes_ += laid.picture.sizeInBytes();
    }
    painter->drawImage(opt.rect.topLeft(), laid.picture);
    return;
  }
  laid.drawnBefore = true;
  painter->save();
  painter->setClipRect(opt.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  painter->setPen(QColor::fromRgba(text));
  laid.layout->draw(painter, QPointF(opt.rect.topLeft()) + origin);
  painter->restore();
}

bool MainGridDelegate::Copiable(const QPainter& painter, const QStyleOptionViewItem& option, QRgb& back) {
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  // Only a cell with nothing under its text but the grid's background: no brush of its own, no
  // alternate row colour, no hover highlight the style might draw.
  if (!view || option.rect.isEmpty() || !view->viewport()->autoFillBackground() ||
      option.backgroundBrush.style() != Qt::NoBrush || (option.features & QStyleOptionViewItem::Alternate) ||
      (option.state & QStyle::State_MouseOver)) {
    return false;
  }
  const QBrush& brush = view->viewport()->palette().brush(view->viewport()->backgroundRole());
  if (brush.style() != Qt::SolidPattern || !brush.isOpaque()) return false;
  // A picture is laid on whole pixels; a scaled painter, a translucent one or one that mixes
  // differently would show the cell otherwise than drawing it does.
  const QTransform& transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
      transform.dy() != std::floor(transform.dy()) || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver || !painter.paintEngine() ||
      painter.paintEngine()->type() != QPaintEngine::Raster ||
      painter.device()->devicePixelRatio() != std::floor(painter.device()->devicePixelRatio())) {
    return false;
  }
  back = brush.color().rgba();
  return true;
}

MainGridDelegate::Laid& MainGridDelegate::LayoutOf(const QStyleOptionViewItem& option, const QRect& textRect) const {
  if (option.font != font_ || laid_.size() >= kMostLayouts || pictureBytes_ >= kMostPictureBytes) {
    laid_.clear();
    pictureBytes_ = 0;
    font_ = option.font;
  }
  LayoutKey key{option.text, textRect.width(), textRect.height(), static_cast<int>(option.displayAlignment),
                static_cast<int>(option.textElideMode)};
  auto found = laid_.find(key);
  if (found != laid_.end()) return *found;

  QTextOption textOption;
  textOption.setWrapMode(QTextOption::ManualWrap);
  textOption.setTextDirection(option.direction);
  textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
  auto layout = std::make_shared<QTextLayout>(option.text, option.font);
  layout->setTextOption(textOption);
  // Keeps the shaped glyphs after endLayout(), so that drawing does not shape the text again.
  layout->setCacheEnabled(true);
  LayOutLine(*layout, textRect.width());
  // A text wider than the cell is cut with an ellipsis as the style cuts it; one that fits is drawn as laid.
  if (layout->lineCount() > 0 && layout->lineAt(0).naturalTextWidth() > textRect.width()) {
    const QString elided = QFontMetrics(option.font).elidedText(option.text, option.textElideMode, textRect.width());
    layout = std::make_shared<QTextLayout>(elided, option.font);
    layout->setTextOption(textOption);
    layout->setCacheEnabled(true);
    LayOutLine(*layout, textRect.width());
  }
  // Placed in the height as the style places it: the line's box aligned in the text area.
  const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                           layout->boundingRect().size().toSize(), textRect);
  Laid laid;
  laid.layout = std::move(layout);
  laid.offset = QPointF(0, placed.top() - textRect.top());
  return *laid_.insert(std::move(key), std::move(laid));
}

}  // namespace tesma
