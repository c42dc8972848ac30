#pragma once

// TPasswordF, the startup password of the current data set: set a new one, change it once the old one
// was given, or remove it. Only the store's digest is ever written.
//
// Escape leaves the data set's loaded password as it is: were it forgotten, the next opening would offer
// a new password without asking for the old one, while start-up would still ask for the stored one.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tesma {

struct AppContext;
class WindowConventions;

class TPasswordF final : public QDialog {
 public:
  static constexpr int kOldFieldTag = 1;
  static constexpr int kNewFieldTag = 2;
  static constexpr int kRemoveTag = 1;

  TPasswordF(AppContext& app, QWidget* parent);
  ~TPasswordF() override;

  QLabel* Label1() const { return label1_; }
  QLineEdit* Edit1() const { return edit1_; }
  QLabel* Label2() const { return label2_; }
  QLineEdit* Edit2() const { return edit2_; }
  QPushButton* Button1() const { return button1_; }

 private:
  void Enter();
  void StorePasswordCon(const QString& text, bool ask);
  void RemoveCon();

  AppContext& app_;
  WindowConventions* conventions_;
  QLabel* label1_;
  QLineEdit* edit1_;
  QLabel* label2_;
  QLineEdit* edit2_;
  QPushButton* button1_;
  bool hadPassword_;
};

}  // namespace tesma
