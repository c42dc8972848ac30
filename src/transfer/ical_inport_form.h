#pragma once

// TIcalInportF, the iCalendar window: the period whose occurrences are taken, and the import of the
// file into the current or a new data set. ReturnText is kImported when the import went through (the
// program then ends).

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <string>

class QLineEdit;
class QPushButton;

namespace tesma {

struct AppContext;
class WindowConventions;
class WindowMenuBar;

class TIcalInportF final : public QDialog {
 public:
  static constexpr int kCurrentTag = 0;
  static constexpr int kNewTag = 1;
  static constexpr int kExitTag = 10;
  static constexpr char kImported[] = "取込";

  TIcalInportF(AppContext& app, std::filesystem::path file, QWidget* parent = nullptr);
  ~TIcalInportF() override;

  QLineEdit* Edit1() const { return edit1_; }
  QLineEdit* Edit2() const { return edit2_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }

 private:
  void MenuClick(int tag);
  void InportCon(int tag);
  // The date an edit holds (typed as the entry window takes it, or as shown), 0 for none.
  std::int32_t DateOfEdit(const QLineEdit* edit) const;
  // Enter in a date field: the date shown and said in full, or the input error.
  void SettleDate(QLineEdit* edit);

  AppContext& app_;
  std::filesystem::path file_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QLineEdit* edit1_;
  QLineEdit* edit2_;
  QPushButton* button1_;
  QPushButton* button2_;
};

}  // namespace tesma
