#pragma once

// TSinkiDataSakuseiF, the new data set window: a name, whether the new data set takes over the current
// definitions, OK and キャンセル. Afterwards ReturnText is kChanged ("変更") when a data set was made (the store's
// CurrentDataName is then the new name and m1db points at its folder), empty otherwise.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tesma {

struct AppContext;
class WindowConventions;

class TSinkiDataSakuseiF final : public QDialog {
 public:
  static constexpr int kOkTag = 1;
  static constexpr int kCancelTag = 2;

  // allowCarryOver: whether the current data set's definitions may be taken over (not at the first
  // start, when there is no current data set).
  TSinkiDataSakuseiF(AppContext& app, bool allowCarryOver, QWidget* parent = nullptr);
  ~TSinkiDataSakuseiF() override;

  QCheckBox* CheckBox1() const { return checkBox1_; }
  QLabel* Label1() const { return label1_; }
  QLineEdit* Edit1() const { return edit1_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }
  WindowConventions& Conventions() const { return *conventions_; }

 private:
  // The checks and steps of OK; closes the window when the data set was made.
  void Create();
  void Button1Click();

  AppContext& app_;
  bool allowCarryOver_;
  WindowConventions* conventions_;
  QCheckBox* checkBox1_;
  QLabel* label1_;
  QLineEdit* edit1_;
  QPushButton* button1_;
  QPushButton* button2_;
};

}  // namespace tesma
