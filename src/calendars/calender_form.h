#pragma once

// TCalenderF, the zodiac calendar: a year's 干支 and, for a month, one row per day with its weekday,
// 雑節, 六曜, 旧暦, 干支 and 選日, all from Calender.txt beside the program.

#include <QDialog>
#include <vector>

#include "calendars/almanac.h"

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QTableView;

namespace tesma {

struct AppContext;
class CalendarModel;
class WindowConventions;
class WindowMenuBar;

class TCalenderF final : public QDialog {
 public:
  static constexpr int kCopyTag = 0;
  static constexpr int kExitTag = 10;

  TCalenderF(AppContext& app, QWidget* parent);

  QComboBox* YearList() const { return advComboBox1_; }
  QLineEdit* YearText() const { return edit1_; }
  QListWidget* MonthList() const { return listBox1_; }
  QTableView* Grid() const { return grid1_; }
  WindowMenuBar& Menus() const { return *menus_; }
  const std::vector<CalendarRow>& Rows() const { return rows_; }

 private:
  void FormCreate();
  void NenkanComboSet();
  void NenkanDataSet();
  void HibetuJyoho();
  void AdvComboBox1Click();
  void ListBox1Click();
  void FileClick(int tag);
  bool WMKEYDOWN(QWidget* control, QKeyEvent* key);
  int Row() const;
  int Column() const;
  void MoveTo(int row, int column, const std::string& text);

  AppContext& app_;
  WindowConventions* conventions_;
  WindowMenuBar* menus_;
  QComboBox* advComboBox1_;
  QLineEdit* edit1_;
  QListWidget* listBox1_;
  QTableView* grid1_;
  CalendarModel* model_;
  AlmanacFile almanac_;
  std::vector<NenkanType> years_;
  std::vector<CanType> days_;
  std::vector<CalendarRow> rows_;
  int shownYear_ = -1;
  int shownMonth_ = -1;
};

}  // namespace tesma
