// TForm1: display preferences, the sort order and the personal calendar's menu items. Every choice
// takes effect at once, is announced and is stored when it is made.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>

#include "calendars/my_calendar.h"
#include "common/ini.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/mainPF.h"
#include "main/main_grid_model.h"
#include "speech/display_scheme.h"
#include "speech/window_conventions.h"

namespace tesma {

// These methods carry out the choices made in the display, reading, calendar and sort menus. A
// choice usually updates the value in memory, writes it to an ini file, moves the menu's check
// mark and then reads the grid again. The sort keys and the first month of the year are written to
// the data set's own ini, the other settings to the program's. Where a choice alters the period or
// the order, viewRange_ or sortKeys_ must be set before DataSQLSet fetches the rows.
void TForm1::HyuojiClick(int tag) {
  if (tag == viewKind_) return;
  viewKind_ = tag;
  WriteSetting(app_.paths.HasetIni(), haset::kViewKind, std::to_string(tag));
  MenuCheckCon("hyoji", tag);
  HyojiHenCon();
}

void TForm1::HyojiHenCon() {
  const std::string word = ViewChangeWord(viewKind_);
  // The first day of the old period is the anchor of the new one: leaving a month that starts on
  // 20240301 for the day view uses 20240301, not today.
  viewRange_ = PeriodStart(viewKind_, viewRange_.first, weekStartDay_, yearStartMonth_);
  GridSet();
  HyojiYosik();
  DataSQLSet();
  GridSizeSet();
  GridYmiage(word + CaptionHyojiStr(), 1, 0);
}

void TForm1::WeekClick(int tag) {
  // An unchanged day skips the storing and the query, but the row is still read.
  if (tag != weekStartDay_) {
    weekStartDay_ = tag;
    WriteSetting(app_.paths.HasetIni(), haset::kWeekStartDay, std::to_string(tag));
    MenuCheckCon("week", tag);
    viewRange_ = PeriodStart(viewKind_, viewRange_.first, weekStartDay_, yearStartMonth_);
    DataSQLSet();
  }
  ReadTitleAndRow();
}

void TForm1::SyukeiTukiClick(int tag) {
  // Unlike WeekClick, choosing the same month again says nothing.
  if (tag == yearStartMonth_) return;
  yearStartMonth_ = tag;
  WriteSetting(VerIniOf(app_.store.DataFolder()), ver::kYearStartMonth, std::to_string(tag));
  MenuCheckCon("SyukeiTuki", tag);
  viewRange_ = PeriodStart(viewKind_, viewRange_.first, weekStartDay_, yearStartMonth_);
  DataSQLSet();
  ReadTitleAndRow();
}

void TForm1::ColorClick(int tag) {
  if (tag != app_.shared.display.colorScheme) {
    app_.shared.display.colorScheme = tag;
    WriteSetting(app_.paths.HasetIni(), haset::kColorScheme, std::to_string(tag));
    HyojiColorSetCon();
  }
  ReadTitleAndRow();
}

// Start-up calls this too, once the stored scheme has been loaded, so it only applies the scheme
// and leaves the storing to ColorClick.
void TForm1::HyojiColorSetCon() {
  const int scheme = app_.shared.display.colorScheme;
  MenuCheckCon("color", scheme);
  conventions_->ApplyWindowScheme();
  ApplyColors(grid1_, scheme);
  ApplyColors(memo1_, scheme);
  // The current cell keeps the grid's own selection colour whatever the scheme.
  QPalette palette = grid1_->palette();
  palette.setColor(QPalette::Highlight, QColor(182, 202, 234));
  palette.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
  grid1_->setPalette(palette);
}

void TForm1::KakudaiClick(int tag) {
  if (tag == ZoomLevel()) return;
  app_.shared.display.zoomLevel = tag;
  KakuDaiHenkoCon();
}

// The zoom menu, F6 and Alt with the paging keys all end here, with the new level already in the
// shared display settings. The rows stay the same, so reading resumes at the current cell and not
// at row 1.
void TForm1::KakuDaiHenkoCon() {
  const int zoom = ZoomLevel();
  WriteSetting(app_.paths.HasetIni(), haset::kZoomLevel, std::to_string(zoom));
  MenuCheckCon("kakudai", zoom);
  GridSizeSet();
  GridYmiage(ZoomSpokenText(zoom) + CaptionHyojiStr(), CurrentRow(), CurrentColumn());
}

void TForm1::SyosaiYomiClick(int tag) {
  app_.session.simpleReading = tag == 1;
  // Start-up compares the stored word with "する", so the two spellings must stay in step.
  WriteSetting(app_.paths.HasetIni(), haset::kSimpleReading, tag == 1 ? "する" : "しない");
  MenuCheckCon("SyosaiYomi", tag);
  ReadTitleAndRow();
}

void TForm1::ScreenReaderClick(int tag) {
  static constexpr SpeechSettings::ScreenReader kChoices[] = {
      SpeechSettings::ScreenReader::FollowDesktop, SpeechSettings::ScreenReader::On, SpeechSettings::ScreenReader::Off};
  // Keeps tag - 1 within the three entries of kChoices.
  if (tag < 1 || tag > 3) return;
  // Only choices 2 and 3 have a word of their own; start-up checks item 1 for whatever else it
  // reads.
  WriteSetting(app_.paths.HasetIni(), haset::kScreenReader, tag == 2 ? "する" : tag == 3 ? "しない" : "");
  MenuCheckCon("ScreenReader", tag);
  // The callback is optional; without it the choice is still stored and checked.
  if (app_.followScreenReader) app_.followScreenReader(kChoices[tag - 1]);
  ReadTitleAndRow();
}

void TForm1::FirstMsgClick(int tag) {
  app_.session.firstStartMessage = tag == 1;
  MenuCheckCon("FMsg", tag);
  WriteSetting(app_.paths.HasetIni(), haset::kFirstStartMessage, tag == 1 ? "する" : "しない");
}

void TForm1::mycalenderChkClick(int tag) {
  app_.session.myCalendarInTitle = tag == 1;
  WriteSetting(app_.paths.HasetIni(), haset::kMyCalendarInTitle, tag == 1 ? "する" : "しない");
  MenuCheckCon("mycalender", tag);
}

void TForm1::CalenderClick(int tag) {
  if (tag != 2) return;
  {
    // The guard covers only the editing and ends before the row is read.
    MainKeysOff off(app_);
    MyCalendarEdit(app_.paths.UserFileLocation(kMyCalendarFile) / kMyCalendarFile, app_.shell);
  }
  ReadTitleAndRow();
}

// ---- sorting ----

std::vector<std::string> TForm1::SortableFields() const {
  std::vector<std::string> fields;
  const DefinitionTable& table = app_.store.Definitions();
  // The last definition line stays where the definition editor keeps it and is never offered.
  for (std::size_t i = 0; i + 1 < table.size(); ++i) fields.push_back(table[i].fieldName);
  return fields;
}

// Must run before the sort menus are built, since they take their check marks from sortKeys_.
void TForm1::SortStrChkCon() {
  if (SortKeysValid(sortKeys_, SortableFields())) return;
  app_.dialogs.Message("ソート条件に誤りがありますので標準に戻します");
  sortKeys_ = "timeline,time1";
  WriteSetting(VerIniOf(app_.store.DataFolder()), ver::kSortKeys, sortKeys_);
}

void TForm1::SortMenuADD() {
  QMenu* menu = Menu("Sort0");
  if (!menu) return;
  // The menu is emptied first, so building it again does not double its items.
  ClearMenu(*menu);
  const std::vector<std::string> fields = SortableFields();
  const std::string main = FieldOf(sortKeys_, 1);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int tag = static_cast<int>(i) + 1;
    QAction* action = menu->addAction(QString::fromStdString(app_.store.DisplayNameOf(fields[i])));
    // SortSet finds the item to check by this name, so both must form it the same way.
    const std::string name = "sort" + fields[i];
    action->setObjectName(QString::fromStdString(name));
    action->setCheckable(true);
    CheckGroup("sort")->addAction(action);
    action->setChecked(fields[i] == main);
    actions_[name] = action;
    // The tag is captured by value because the loop is long over when the item is chosen.
    connect(action, &QAction::triggered, this, [this, tag] { Guard([this, tag] { SortClick(tag); }); });
  }
  // The second menu depends on the main key, so it is rebuilt along with the first.
  SubSortMenuADD();
}

void TForm1::SubSortMenuADD() {
  QMenu* menu = Menu("subsort0");
  if (!menu) return;
  ClearMenu(*menu);
  const std::vector<std::string> fields = SubSortFields(SortableFields(), FieldOf(sortKeys_, 1));
  const std::string sub = FieldOf(sortKeys_, 2);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int tag = static_cast<int>(i) + 1;
    QAction* action = menu->addAction(QString::fromStdString(app_.store.DisplayNameOf(fields[i])));
    // Named by position and not by field: the list depends on the main key, so the same name can
    // stand for another field after a rebuild.
    const std::string name = "subsort" + std::to_string(tag);
    action->setObjectName(QString::fromStdString(name));
    action->setCheckable(true);
    CheckGroup("subsort")->addAction(action);
    action->setChecked(!sub.empty() && fields[i] == sub);
    actions_[name] = action;
    connect(action, &QAction::triggered, this, [this, tag] { Guard([this, tag] { SubSortClick(tag); }); });
  }
}

void TForm1::SortClick(int tag) {
  // Choosing the current field again keeps the second key; the Shift+F1 key goes straight to
  // SortSet.
  if (tag == sortPosition_) return;
  SortSet(tag);
}

void TForm1::SortSet(int position) {
  const std::vector<std::string> fields = SortableFields();
  if (position < 1 || position > static_cast<int>(fields.size())) return;
  sortPosition_ = position;
  const std::string& field = fields[static_cast<std::size_t>(position - 1)];
  // Only the main key remains: choosing time1 while the keys are "timeline,time1" leaves "time1".
  sortKeys_ = field;
  WriteSetting(VerIniOf(app_.store.DataFolder()), ver::kSortKeys, sortKeys_);
  if (QMenu* menu = Menu("Sort0")) {
    // The key can bring the change as well as a click, so the check mark is moved here.
    for (QAction* action : menu->actions()) action->setChecked(action->objectName().toStdString() == "sort" + field);
  }
  // Has to follow the change of sortKeys_, from which it takes the main key.
  SubSortMenuADD();
  const std::string lead = app_.store.DisplayNameOf(field) + "順 ";
  DataSQLSet();
  GridYmiage(lead + CaptionHyojiStr(), 1, 0);
}

void TForm1::SubSortClick(int tag) {
  // The tag is a position in the list SubSortMenuADD showed, so the list is made again from the
  // same main key.
  const std::vector<std::string> fields = SubSortFields(SortableFields(), FieldOf(sortKeys_, 1));
  if (tag < 1 || tag > static_cast<int>(fields.size())) return;
  const std::string& field = fields[static_cast<std::size_t>(tag - 1)];
  if (field != FieldOf(sortKeys_, 2)) {
    if (QMenu* menu = Menu("subsort0")) {
      for (QAction* action : menu->actions()) {
        action->setChecked(action->objectName().toStdString() == "subsort" + std::to_string(tag));
      }
    }
    // The main key stays and the second is replaced, so "timeline" becomes "timeline,time1" when
    // time1 is chosen.
    sortKeys_ = FieldOf(sortKeys_, 1) + "," + field;
    WriteSetting(VerIniOf(app_.store.DataFolder()), ver::kSortKeys, sortKeys_);
    DataSQLSet();
  }
  ReadTitleAndRow();
}

}  // namespace tesma
