#pragma once

// The focus shown for users with low vision: a frame kWidth pixels wide in the colour scheme's focus
// colour around the control that has the focus in one window. The control's parent draws it in the
// room around the control, so the frame adds no widget of its own and covers none of the control.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace tesma {

class FocusFrame final : public QObject {
 public:
  static constexpr int kWidth = 3;

  // Becomes a child of window and follows the focus inside it from then on.
  explicit FocusFrame(QWidget* window);

  void SetColor(const QColor& color);
  // The control the frame is drawn around (nullptr while the focus is outside the window).
  QWidget* Framed() const { return control_; }
  // Where the frame lies, in the coordinates of the framed control's parent.
  QRect Outer() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FocusChanged(QWidget* now);
  void Follow(QWidget* control);
  void Repaint();

  QWidget* window_;
  QPointer<QWidget> control_;
  QPointer<QWidget> parent_;
  QColor color_;
};

}  // namespace tesma
