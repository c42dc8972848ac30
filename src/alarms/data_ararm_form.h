#pragma once

// TDataArarmF, the alarm of one entry: its date and time, what it does and its sound; set, changed or
// cancelled. ReturnText brings in the entry's id when its row shows an alarm ("0" otherwise) and takes
// "アラームセット" out when the alarm changed. The main window's menu items of both alarm windows are
// handled here (ArarmSetClick).

#include <QDialog>
#include <cstdint>

#include "alarms/alarm_setting.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;

class TDataArarmF final : public QDialog {
 public:
  static constexpr int kSetTag = 1;
  static constexpr int kCancelTag = 2;
  static constexpr int kExitTag = 10;
  // The Tags of the main window's items.
  static constexpr int kDataAlarmTag = 1;
  static constexpr int kSimpleAlarmTag = 2;

  // entryId: the idNo of the entry on the main window's current row.
  TDataArarmF(AppContext& app, std::int32_t entryId, QWidget* parent = nullptr);
  ~TDataArarmF() override;

  QLineEdit* Edit1() const { return edit1_; }
  QLineEdit* Edit2() const { return edit2_; }
  QLineEdit* Edit3() const { return edit3_; }
  QLineEdit* Edit4() const { return edit4_; }
  QLineEdit* Edit5() const { return edit5_; }
  QComboBox* ComboBox1() const { return comboBox1_; }
  QComboBox* ComboBox2() const { return comboBox2_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }

 private:
  void Button1Click();
  void Button2Click();
  void EnterKey();
  void UpdateButton1();
  int CurrentYear() const;

  AppContext& app_;
  std::int32_t entryId_;
  OpenedDataAlarm opened_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QLineEdit* edit1_;
  QLineEdit* edit2_;
  QLineEdit* edit3_;
  QLineEdit* edit4_;
  QLineEdit* edit5_;
  QComboBox* comboBox1_;
  QComboBox* comboBox2_;
  QPushButton* button1_;
  QPushButton* button2_;
};

}  // namespace tesma
