#include "speech/focus_frame.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>

namespace tesma {
namespace {

// The control as the user sees it: an editable drop-down list's field is the list's.
QWidget* Visible(QWidget* focus) {
  QWidget* parent = focus->parentWidget();
  if (parent != nullptr && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent))) {
    return parent;
  }
  if (auto* area = parent != nullptr ? qobject_cast<QAbstractScrollArea*>(parent) : nullptr;
      area != nullptr && area->viewport() == focus) {
    return area;
  }
  return focus;
}

}  // namespace

FocusFrame::FocusFrame(QWidget* window) : QObject(window), window_(window) {
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

void FocusFrame::SetColor(const QColor& color) {
  color_ = color;
  Repaint();
}

QRect FocusFrame::Outer() const {
  if (!control_) return {};
  return control_->geometry().adjusted(-kWidth, -kWidth, kWidth, kWidth);
}

void FocusFrame::FocusChanged(QWidget* now) {
  // A menu, a drop-down list's popup or another window taking the keys leaves the frame where it is:
  // the focus comes back there.
  if (now == nullptr || now->window() != window_) return;
  QWidget* control = Visible(now);
  if (control == window_ || qobject_cast<QMenuBar*>(control)) control = nullptr;
  Follow(control);
}

void FocusFrame::Follow(QWidget* control) {
  if (control == control_) return;
  Repaint();
  if (control_) control_->removeEventFilter(this);
  if (parent_) parent_->removeEventFilter(this);
  control_ = control;
  parent_ = control != nullptr ? control->parentWidget() : nullptr;
  if (control_) control_->installEventFilter(this);
  if (parent_) parent_->installEventFilter(this);
  Repaint();
}

void FocusFrame::Repaint() {
  if (parent_) parent_->update(Outer());
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        // Where it was and where it is now.
        if (parent_) parent_->update();
        break;
      default:
        break;
    }
  } else if (watched == parent_ && event->type() == QEvent::Paint && control_ && control_->isVisible() &&
             color_.isValid()) {
    // Drawn before the parent's own painting, which for the windows' panels is none.
    QPainter painter(parent_);
    const QRect inner = control_->geometry();
    const QRect outer = Outer();
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), kWidth), color_);
    painter.fillRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), kWidth), color_);
    painter.fillRect(QRect(outer.left(), inner.top(), kWidth, inner.height()), color_);
    painter.fillRect(QRect(inner.right() + 1, inner.top(), kWidth, inner.height()), color_);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tesma
