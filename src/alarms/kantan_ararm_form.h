#pragma once

// TKantanArarmF, the simple alarm window: a time of today, what the alarm does and its sound. "セット"
// writes the alarm; the window then leaves "アラームセット" in ReturnText.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;

class TKantanArarmF final : public QDialog {
 public:
  static constexpr int kSetTag = 1;
  static constexpr int kExitTag = 10;

  TKantanArarmF(AppContext& app, QWidget* parent = nullptr);
  ~TKantanArarmF() override;

  QLineEdit* Edit1() const { return edit1_; }
  QLineEdit* Edit2() const { return edit2_; }
  QComboBox* ComboBox1() const { return comboBox1_; }
  QComboBox* ComboBox2() const { return comboBox2_; }
  QPushButton* Button1() const { return button1_; }
  WindowMenuBar& Menus() const { return *menus_; }

 private:
  void ArarmSetClick();
  void EnterKey();

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QLineEdit* edit1_;
  QLineEdit* edit2_;
  QComboBox* comboBox1_;
  QComboBox* comboBox2_;
  QPushButton* button1_;
};

}  // namespace tesma
