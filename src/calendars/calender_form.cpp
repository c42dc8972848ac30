/*
 * Shows the almanac one month at a time in a grid that is worked and read aloud by keyboard. A
 * choice of year runs AdvComboBox1Click, which loads that year into days_ through NenkanDataSet; a
 * choice of month runs ListBox1Click. Both end in HibetuJyoho, which rebuilds rows_ and resets the
 * model that displays them. shownYear_ and shownMonth_ remember what is on display, so choosing it
 * again only speaks. WMKEYDOWN takes over the movement keys in the grid, so that each move comes
 * with its own words.
 */
#include "calendars/calender_form.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/dates.h"
#include "common/tesma_error.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "speech/grid_reading.h"
#include "speech/menu_bar.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The shown month's rows under the fixed header, every cell centred.
class CalendarModel final : public QAbstractTableModel {
 public:
  CalendarModel(const std::vector<CalendarRow>& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}
  // A table has no child rows, so a valid parent, which is a cell, gets 0; the same goes for the
  // columns.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kCalendarColumns; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    // Assistive tools get the same wording for a cell as the Left and Right keys speak.
    if (role == Qt::AccessibleTextRole) return Q(CalendarCellReading(rows_, index.row(), index.column()));
    if (role != Qt::DisplayRole) return {};
    return Q(rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())]);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Q(CalendarHeader()[static_cast<std::size_t>(section)]);
  }
  // A reset makes the attached views drop their current cell, which is why HibetuJyoho sets it
  // again afterwards.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  // The form's own rows_, not a copy: whoever replaces its contents has to call Reset, or the grid
  // goes on working with the old row count.
  const std::vector<CalendarRow>& rows_;
};

namespace {

constexpr MenuBarItem kMenus[] = {
    MenuOf("File1", "ファイル(&F)"),
    ItemOf("N1", "現在表示中のデータをクリップボードにコピー(&C)", TCalenderF::kCopyTag, "File1"),
    ItemOf("Exit1", "終了(&X)", TCalenderF::kExitTag, "File1"),
};

}  // namespace

// The signals are connected before FormCreate fills the controls, so FormCreate has to hold back
// the ones it does not want. All of this runs before the window is visible, and the isVisible
// checks in the click handlers keep it silent.
TCalenderF::TCalenderF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("カレンダー");

  WindowBuilder form(c, WindowBuilder::Layout::None);
  advComboBox1_ = form.Combo({.caption = "年", .name = "AdvComboBox1", .labelName = "Label1", .phrase = "年の　選択 "});
  edit1_ = form.Edit({.caption = "干支", .name = "Edit1", .labelName = "Label2"});
  edit1_->setReadOnly(true);
  listBox1_ = new QListWidget(this);
  form.List(listBox1_, {.caption = "月", .name = "ListBox1", .label = false});
  // Row 0 is month 1, so the month is the current row plus 1 throughout.
  for (int m = 1; m <= 12; ++m) listBox1_->addItem(Q(std::to_string(m) + "月"));
  grid1_ = new QTableView(this);
  model_ = new CalendarModel(rows_, grid1_);
  grid1_->setModel(model_);
  form.Grid(grid1_, {.caption = "こよみ", .name = "Grid1", .label = false});

  menus_ = new WindowMenuBar(c, kMenus, [this](const MenuBarItem& item) { FileClick(item.tag); });
  auto* top = new QGridLayout;
  top->addWidget(form.LabelOf(advComboBox1_), 0, 0);
  top->addWidget(advComboBox1_, 0, 1);
  top->addWidget(form.LabelOf(edit1_), 0, 2);
  top->addWidget(edit1_, 0, 3);
  top->setColumnStretch(4, 1);
  auto* body = new QHBoxLayout;
  body->addWidget(listBox1_);
  body->addWidget(grid1_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menus_->Bar());
  layout->addLayout(top);
  layout->addLayout(body, 1);
  listBox1_->setMaximumWidth(listBox1_->fontMetrics().horizontalAdvance(QStringLiteral("12月")) * 3);

  c.SetFocusText(edit1_, [this] { return "えと " + edit1_->text().toStdString(); });
  // This and the grid's text use currentItem without a check. They depend on FormCreate choosing a
  // month row first, before anything there can return early.
  c.SetFocusText(listBox1_, [this] { return "月の　選択 " + listBox1_->currentItem()->text().toStdString(); });
  c.SetFocusText(grid1_, [this] { return listBox1_->currentItem()->text().toStdString() + "の こよみ"; });
  c.SetKeyHandler([this](QWidget* control, QKeyEvent* key) { return WMKEYDOWN(control, key); });
  // One name for each grid column, in the order of CalendarHeader.
  c.KeepColumnWidths(grid1_, "EtoCalender", "hi,you,zatu,roku,kyu,eto,sen");
  connect(advComboBox1_, &QComboBox::currentIndexChanged, this,
          [this] { conventions_->Guarded([this] { AdvComboBox1Click(); }); });
  connect(listBox1_, &QListWidget::currentRowChanged, this,
          [this] { conventions_->Guarded([this] { ListBox1Click(); }); });

  resize(800, 600);
  setWindowState(windowState() | Qt::WindowMaximized);
  FormCreate();
  c.FocusOnOpen(advComboBox1_);
}

void TCalenderF::FormCreate() {
  const std::int32_t today = app_.session.today;
  // May, for example, is row 4. This fires ListBox1Click, which leaves the grid alone as long as
  // shownYear_ is negative.
  listBox1_->setCurrentRow(MonthOf(today) - 1);
  const std::filesystem::path file = app_.paths.ShippedFile(kAlmanacFile);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    app_.dialogs.Message("Calender.txtファイルがありません");
    return;
  }
  try {
    almanac_ = AlmanacFile::Load(file);
    NenkanComboSet();
  } catch (const TesmaError& e) {
    app_.dialogs.Message(e.what());
    return;
  }
  // StartYearIndex answers 0 for an empty list too, and there is no year 0 to load then.
  if (years_.empty()) return;
  {
    // Filling the combo has already made its first entry current, so setting index 0 would send no
    // signal, while any other index would. Silencing the signal and calling the handler below
    // loads the year exactly once in both cases.
    const QSignalBlocker quiet(advComboBox1_);
    advComboBox1_->setCurrentIndex(StartYearIndex(years_, YearOf(today)));
  }
  AdvComboBox1Click();
}

void TCalenderF::NenkanComboSet() {
  years_ = almanac_.Years();
  // Qt makes the first item added to an empty combo current and signals it, which would load that
  // year only for FormCreate to replace it.
  const QSignalBlocker quiet(advComboBox1_);
  for (const auto& y : years_) advComboBox1_->addItem(Q(std::to_string(y.year) + "年"));
}

// Needs a valid combo index, which AdvComboBox1Click checks before calling.
void TCalenderF::NenkanDataSet() {
  const NenkanType& y = years_[static_cast<std::size_t>(advComboBox1_->currentIndex())];
  edit1_->setText(Q(y.yearText));
  // Set before the days are read, because YearDays may throw: a year that cannot be read then
  // counts as shown and is not read again, with the same message, when it is chosen once more.
  shownYear_ = y.year;
  days_.clear();
  days_ = almanac_.YearDays(y.year);
}

void TCalenderF::HibetuJyoho() {
  shownMonth_ = listBox1_->currentRow() + 1;
  rows_ = CalendarRowsOf(MonthDays(days_, shownMonth_));
  model_->Reset();
  // CalendarRowsOf gives at least one row, so this cell exists even in a month without days.
  grid1_->setCurrentIndex(model_->index(0, 0));
}

void TCalenderF::AdvComboBox1Click() {
  const int index = advComboBox1_->currentIndex();
  // The index is -1 while the combo has no choice, as when no almanac was loaded.
  if (index < 0 || index >= static_cast<int>(years_.size())) return;
  if (years_[static_cast<std::size_t>(index)].year != shownYear_) {
    // A year that does not read leaves an empty month; the message says which line.
    try {
      NenkanDataSet();
    } catch (const TesmaError& e) {
      days_.clear();
      app_.dialogs.Message(e.what());
    }
    // Stands after the catch so that a failed year also replaces the rows of the year shown
    // before.
    HibetuJyoho();
  }
  if (isVisible()) app_.speech.SecondReaderSpeak(advComboBox1_->currentText().toStdString());
}

void TCalenderF::ListBox1Click() {
  // Years read from the almanac are 0 or more, so a negative shownYear_ means that there are no
  // days to show yet.
  if (listBox1_->currentRow() + 1 != shownMonth_ && shownYear_ >= 0) HibetuJyoho();
  if (isVisible() && listBox1_->currentItem()) {
    app_.speech.SecondReaderSpeak(listBox1_->currentItem()->text().toStdString());
  }
}

void TCalenderF::FileClick(int tag) {
  switch (tag) {
    case kCopyTag:
      // Copies rows_, the month on display, not the whole year.
      QGuiApplication::clipboard()->setText(Q(CalendarCopyText(rows_)));
      conventions_->SpeakLater("カレンダーコピー");
      return;
    case kExitTag:
      close();
      return;
    default:
      return;
  }
}

// Without a current cell both Row and Column fall back to 0, so the key handling starts from the
// top left.
int TCalenderF::Row() const { return grid1_->currentIndex().isValid() ? grid1_->currentIndex().row() : 0; }
int TCalenderF::Column() const { return grid1_->currentIndex().isValid() ? grid1_->currentIndex().column() : 0; }

void TCalenderF::MoveTo(int row, int column, const std::string& text) {
  grid1_->setCurrentIndex(model_->index(row, column));
  conventions_->SpeakLater(text);
}

// True means the key is dealt with; false leaves it to the control. F1 is taken in every control,
// the other keys only in a grid that has rows.
bool TCalenderF::WMKEYDOWN(QWidget* control, QKeyEvent* key) {
  // Qt marks keypad keys with a modifier of their own; without this mask the keypad arrows would
  // fail the NoModifier tests below.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
    if (conventions_->Context().openHelp) {
      conventions_->Context().openHelp(this);
      if (!rows_.empty()) conventions_->SpeakLater(CalendarRowReading("", rows_, Row(), 0));
    }
    return true;
  }
  if (control != grid1_ || rows_.empty()) return false;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool shiftOrAlt = modifiers & (Qt::ShiftModifier | Qt::AltModifier);
  const int lastRow = static_cast<int>(rows_.size()) - 1;
  const int lastColumn = kCalendarColumns - 1;
  const int row = Row();
  const int column = Column();
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Arrows with a modifier are swallowed, so the table's own handling cannot move the cell
      // without speech.
      if (modifiers != Qt::NoModifier) return true;
      // With 31 rows, Down on row 30 gives target 31: the lead becomes kBottomEdge, the clamp
      // returns to row 30, and that row is read again from the current column on.
      const int target = row + (key->key() == Qt::Key_Up ? -1 : 1);
      const char* lead = target < 0 ? kTopEdge : target > lastRow ? kBottomEdge : "";
      const int to = std::clamp(target, 0, lastRow);
      MoveTo(to, column, CalendarRowReading(lead, rows_, to, column));
      return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (modifiers != Qt::NoModifier) return true;
      // Left in column 0 gives -1, so the cell stays at 0 and is read again after kLeftEdge.
      // Unlike Up and Down, this reads one cell and not the rest of the row.
      const int target = column + (key->key() == Qt::Key_Left ? -1 : 1);
      std::string lead;
      int to = target;
      if (target < 0) {
        to = 0;
        lead = kLeftEdge;
      } else if (target > lastColumn) {
        to = lastColumn;
        lead = kRightEdge;
      }
      MoveTo(row, to, lead + CalendarCellReading(rows_, row, to));
      return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
      // With Shift or Alt the cell stays where it is, and the pending speech is handed back to
      // SpeakLater.
      if (shiftOrAlt) {
        conventions_->SpeakLater(conventions_->PendingSpeech());
        return true;
      }
      if (key->key() == Qt::Key_Home) {
        // The reading functions get the row before the move and work out the target from ctrl
        // themselves, so their choice of row and the one made here must stay the same.
        MoveTo(ctrl ? 0 : row, 0, CalendarHomeReading(rows_, row, ctrl));
      } else {
        MoveTo(ctrl ? lastRow : row, lastColumn, CalendarEndReading(rows_, row, ctrl));
      }
      return true;
    }
    default:
      return false;
  }
}

namespace {

// Nothing is passed to the window and its answer is ignored; the menu only reads out its title and
// row again afterwards.
void CalenderClick(MenuHost& host, const MenuItemSpec&) {
  OpenWindow<TCalenderF>(host.App(), {}, &host.Window());
  host.ReadTitleAndRow();
}

// Ties the "zodiac_calendar" menu owner to CalenderClick, which is local to this anonymous
// namespace.
const MenuOwnerRegistration kCalenderMenu{{.owner = "zodiac_calendar", .handler = CalenderClick}};

}  // namespace

}  // namespace tesma
