// TForm1: the key table, what is read after each move, and the moves between periods.

#include <QAction>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>

#include "common/dates.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "entry/input_form.h"
#include "main/mainPF.h"
#include "main/main_grid_model.h"
#include "main/main_menu.h"
#include "speech/grid_reading.h"
#include "speech/modal.h"
#include "speech/window_conventions.h"

namespace tesma {

namespace {

// These methods turn key presses in the main window into moves, commands and speech. KeyDown works
// through the key table and PageKey takes the paging keys; a result of true means the key is used
// up, false leaves it to the focused control. Moves between periods follow one order: viewRange_
// is set, DataSQLSet fetches the rows for it, and only then is the title or row read, so the
// speech matches the new view. A step or search that finds nowhere to go leaves viewRange_ as it
// was.
constexpr std::int32_t kFirstDate = 18010101;
constexpr std::int32_t kLastDate = 99991231;

enum class Modifier { None, Shift, Ctrl, Alt };

// One modifier state per key: Alt wins, then Ctrl, then Shift.
Modifier ModifierOf(const QKeyEvent& key) {
  // Ctrl with Shift comes out as Ctrl, so a case that needs both has to look at the key's own
  // modifiers again.
  Qt::KeyboardModifiers m = key.modifiers();
  if (m & Qt::AltModifier) return Modifier::Alt;
  if (m & Qt::ControlModifier) return Modifier::Ctrl;
  if (m & Qt::ShiftModifier) return Modifier::Shift;
  return Modifier::None;
}

// What an empty grid reads: a data set whose table cannot be read is not an empty one.
std::string EmptyGridText(const DataModule& store) {
  const std::string notice = store.UnreadableNotice();
  return notice.empty() ? std::string("登録なし　") : notice;
}

}  // namespace

// Speaks the lead-in and then the cells of one row from the given column to the right. Rows count
// from 1 and columns from 0. The grid's current cell is not touched, so a caller may read a row
// the grid has yet to reach.
void TForm1::GridYmiage(const std::string& leadIn, int row, int column) {
  if (!app_.session.readingEnabled) return;
  // Callers pass row 1 even when the view has no rows, so this must return before a cell is asked
  // for.
  if (ViewCount() == 0) {
    Announce(leadIn + " " + EmptyGridText(app_.store));
    return;
  }
  std::string rest;
  for (int c = column; c < model_->columnCount(); ++c) {
    // The raw text decides whether a cell is skipped, while CellStr supplies what is spoken for
    // it.
    if (RawCellText(c, row).empty()) continue;
    rest += ' ';
    rest += CellStr(c, row);
  }
  Announce(leadIn + " " + rest);
}

void TForm1::ReadTitleAndRow(const std::string& leadIn) {
  // The title follows the lead-in with no space between, so a lead-in has to end with its own
  // separator.
  GridYmiage(leadIn + CaptionHyojiStr(), CurrentRow(), CurrentColumn());
}

void TForm1::ControlEnter(QWidget* control) {
  if (control == grid1_) ReadTitleAndRow();
}

// Speech is made before the grid has handled the key. Each move therefore works out its target
// cell here, reads that, and returns false so that the grid goes there itself.
bool TForm1::KeyDown(QWidget* control, QKeyEvent* key) {
  const Modifier mod = ModifierOf(*key);
  const bool gridFocused = control == grid1_;
  const int row = CurrentRow();
  const int column = CurrentColumn();
  // Never below 1, so in an empty view the clamping below ends at row 1 and not at row 0.
  const int lastRow = std::max(1, ViewCount());
  const int lastColumn = model_->columnCount() - 1;
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int direction = key->key() == Qt::Key_Up ? -1 : 1;
      if (mod == Modifier::Ctrl) {
        // The view changes under the grid, so the grid must not move afterwards.
        Touroku_Hizuke_Move(direction);
        return true;
      }
      if (mod != Modifier::None || !gridFocused) return false;
      std::string lead;
      // On row 5 of 5, Down gives 6, which is clamped to 5 and read again with the bottom edge
      // words in front.
      int target = row + direction;
      if (target < 1) {
        target = 1;
        lead = kTopEdge;
      } else if (target > lastRow) {
        target = lastRow;
        lead = kBottomEdge;
      }
      GridYmiage(lead, target, column);
      return false;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (!gridFocused) return false;
      const int direction = key->key() == Qt::Key_Left ? -1 : 1;
      std::string lead;
      int target = column + direction;
      if (target < 0) {
        target = 0;
        lead = kLeftEdge;
      } else if (target > lastColumn) {
        target = lastColumn;
        lead = kRightEdge;
      }
      // A sideways move speaks just the cell it lands on, where Up and Down read the rest of the
      // row.
      Announce(ViewCount() == 0 ? lead + EmptyGridText(app_.store) : lead + CellStr(target, row));
      // The grid moves itself; it would extend a selection with Shift, which this grid does not have.
      if (mod != Modifier::None) {
        SetCurrentCell(row, target);
        return true;
      }
      return false;
    }
    case Qt::Key_Home:
      // Ctrl+Shift+Home arrives here as Ctrl, so Shift is tested separately, and before plain
      // Ctrl+Home is dealt with.
      if (mod == Modifier::Ctrl && (key->modifiers() & Qt::ShiftModifier)) {
        HizukeJunpCon(kJumpToToday);
        return true;
      }
      if (mod == Modifier::Shift || mod == Modifier::Alt) {
        Announce(conventions_->PendingSpeech());
        return false;
      }
      // From row 7, plain Home says "No " and the number of row 7; Ctrl+Home says the number of
      // row 1, the row it goes to.
      if (mod == Modifier::None && row != 1) {
        Announce(std::string(kLeftEdge) + "No " + NumberCellText(row));
      } else {
        Announce(std::string(kLeftEdge) + NumberCellText(1));
      }
      // Without the focus the grid does not get the key, so its cell is set here, and false still
      // lets the focused control do its own Home.
      if (!gridFocused) {
        SetCurrentCell(mod == Modifier::Ctrl ? 1 : row, 0);
        return false;
      }
      return false;
    case Qt::Key_End: {
      if (mod == Modifier::Shift || mod == Modifier::Alt) {
        Announce(conventions_->PendingSpeech());
        return false;
      }
      const int target = mod == Modifier::Ctrl ? lastRow : row;
      Announce(std::string(kRightEdge) + HeaderText(lastColumn) + " " + RawCellText(lastColumn, target));
      if (!gridFocused) SetCurrentCell(target, lastColumn);
      return false;
    }
    case Qt::Key_F1:
      if (mod == Modifier::Ctrl) {
        // Steps 1, 2, 3, 4 and back to 1; a kind outside that range also goes to 1. The new kind
        // always differs from the old, so HyuojiClick does not return early.
        HyuojiClick(viewKind_ >= 4 || viewKind_ < 1 ? 1 : viewKind_ + 1);
        return true;
      }
      if (mod == Modifier::Shift) {
        const int count = static_cast<int>(SortableFields().size());
        // With three fields the position runs 1, 2, 3, 1. A data set without sortable fields uses
        // up the key and changes nothing.
        if (count > 0) SortSet(sortPosition_ >= count ? 1 : sortPosition_ + 1);
        return true;
      }
      if (mod == Modifier::None && conventions_->Context().openHelp) {
        {
          // The inner block ends the guard before the grid is read again.
          MainKeysOff off(app_);
          conventions_->Context().openHelp(this);
        }
        ReadTitleAndRow();
        return true;
      }
      return false;
    case Qt::Key_F6:
      // The level is put in place first, because KakuDaiHenkoCon stores and announces whatever
      // level it finds.
      app_.shared.display.zoomLevel = ZoomLevel() >= 8 ? 1 : ZoomLevel() + 1;
      KakuDaiHenkoCon();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (mod == Modifier::Ctrl && ViewCount() > 0) {
        EditMemoCon(kViewMemo);
        return true;
      }
      if (mod == Modifier::None && ViewCount() > 0 && ItemEnabled("file3")) {
        HensyuCon(kViewTag);
        return true;
      }
      return false;
    case Qt::Key_F2:
      if (ItemEnabled("file1")) HensyuCon(kAddTag);
      return true;
    case Qt::Key_F3:
      if (ViewCount() == 0 || !ItemEnabled("file2")) return false;
      if (mod == Modifier::Ctrl) {
        EditMemoCon(kEditMemo);
        return true;
      }
      if (mod == Modifier::None) {
        HensyuCon(kCorrectTag);
        return true;
      }
      return false;
    case Qt::Key_Space:
      if (ViewCount() > 0) Check_con();
      // Only in the grid is Space used up; elsewhere the focused control still receives it.
      return gridFocused;
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_D:
    case Qt::Key_V:
    case Qt::Key_X: {
      if (mod != Modifier::Ctrl) return false;
      static const std::pair<int, const char*> items[] = {{Qt::Key_A, "searthen5"},
                                                          {Qt::Key_C, "searthen2"},
                                                          {Qt::Key_D, "searthen4"},
                                                          {Qt::Key_V, "searthen3"},
                                                          {Qt::Key_X, "searthen1"}};
      // The letter leads to a menu item, and the item's tag picks the operation in SeartHensyuCon.
      // A disabled item does nothing, but the key is used up all the same.
      for (const auto& [k, name] : items) {
        if (k != key->key() || !ItemEnabled(name)) continue;
        SeartHensyuCon(FindMenuItem(name)->tag);
        break;
      }
      // The key is the entry operation's in the memo pane too: the pane's own text work would speak
      // over the operation's words and paste the desktop's clipboard into the memo.
      return true;
    }
    case Qt::Key_F4:
      // Other combinations, Alt+F4 among them, are passed on.
      if (mod != Modifier::Ctrl) return false;
      if (ItemEnabled("searthen8")) OpenItem();
      return true;
    case Qt::Key_J:
      if (mod != Modifier::Ctrl) return false;
      HizukeJunpCon(kJumpToDate);
      return true;
    case Qt::Key_N:
      if (mod != Modifier::Ctrl) return false;
      HensyuCon(kNewDataSetTag);
      return true;
    default:
      return false;
  }
}

bool TForm1::PageKey(QKeyEvent* key) {
  // Whatever is not PageUp counts as PageDown, so only these two keys may be sent here.
  const int direction = key->key() == Qt::Key_PageUp ? -1 : 1;
  const Modifier mod = ModifierOf(*key);
  if (mod == Modifier::Alt) {
    int zoom = ZoomLevel() + direction;
    // The level wraps at both ends: PageDown at 8 gives 9 and so 1, PageUp at 1 gives 0 and so 8.
    app_.shared.display.zoomLevel = zoom < 1 ? 8 : zoom > 8 ? 1 : zoom;
    KakuDaiHenkoCon();
    return true;
  }
  PageUpDownHizukeIdo(direction, mod == Modifier::Ctrl);
  return true;
}

void TForm1::PageUpDownHizukeIdo(int direction, bool large) {
  const ViewRange next = PeriodStep(viewKind_, viewRange_.first, direction, large);
  // The calendar ends at 31 December 9999 and starts at 1 January 1801; a step past either end would
  // wrap the date round to a year the user never asked for.
  const bool moved = direction > 0 ? next.first > viewRange_.first : next.first < viewRange_.first;
  // Dates are numbers of the form yyyymmdd, so comparing them as integers compares them as days:
  // 18001231 is below 18010101 and is refused.
  if (!moved || next.first < kFirstDate || next.last > kLastDate) {
    Announce(direction > 0 ? "これより先へは移動できません" : "これより前へは移動できません");
    return;
  }
  viewRange_ = next;
  DataSQLSet();
  std::string lead;
  if ((viewKind_ == kDayView || viewKind_ < 1 || viewKind_ > 4) &&
      viewRange_.first / 10000 == app_.session.today / 10000) {
    lead = DayStepLeadIn(viewRange_.first, ViewCount(), MyCalendarText());
  } else {
    lead = CaptionHyojiStr();
  }
  GridYmiage(lead, 1, 0);
}

// Goes to the nearest date outside the present view that has an entry not in the trash, and shows
// the period holding it.
void TForm1::Touroku_Hizuke_Move(int direction) {
  const bool later = direction > 0;
  const std::string sql = later ? "SELECT timeline FROM YoteiTable WHERE IFNULL(DelChk, 0) = 0 AND timeline > ? "
                                  "ORDER BY timeline LIMIT 1"
                                : "SELECT timeline FROM YoteiTable WHERE IFNULL(DelChk, 0) = 0 AND timeline < ? "
                                  "ORDER BY timeline DESC LIMIT 1";
  // Starting from the far edge skips the dates already in view: with 20240301 to 20240331 shown, a
  // later search asks for dates above 20240331.
  std::int32_t found = later ? viewRange_.last : viewRange_.first;
  // A stored number that names no day is no registered date: the search goes on past it.
  do {
    Rows rows;
    try {
      rows = app_.store.M1db().Select(sql, {Value(found)});
    } catch (const TesmaError& e) {
      app_.store.ReportDatabaseError(e.what());
      return;
    }
    const auto next = static_cast<std::int32_t>(rows.RowCount() == 0 ? 0 : VariantInt(rows.At(0, 0), 0));
    // A value that is no number at all reads as 0 and would lead back: the search ends there too.
    if (rows.RowCount() == 0 || (later ? next <= found : next >= found)) {
      Announce("これより先はありません");
      return;
    }
    found = next;
  } while (!IsCalendarDate(found));
  viewRange_ = viewKind_ == kYearView ? YearPeriodOf(found, yearStartMonth_)
                                      : PeriodStart(viewKind_, found, weekStartDay_, yearStartMonth_);
  DataSQLSet();
  const std::string title = CaptionHyojiStr();
  setWindowTitle(QString::fromStdString(title + " - テスマ2"));
  GridYmiage(title, 1, 0);
}

// An anchor of 0 means no jump: an empty answer, or one that is not all digits, keeps the period.
// The view is read again in either case.
void TForm1::HizukeJunpCon(int mode) {
  MainKeysOff off(app_);
  std::int32_t anchor = 0;
  if (mode == kJumpToToday) {
    anchor = app_.session.today;
  } else {
    // Both kinds of jump take the window's text as the date to go to; the mode only changes what
    // the window is opened for.
    const std::string result =
        OpenWindow<TInputF>(app_,
                            {.mode = mode == kJumpByDays ? "日にち指定ジャンプ" : "年月日指定ジャンプ",
                             .given = std::to_string(viewRange_.first)},
                            this)
            .text;
    if (!result.empty() && IsAllDigits(result)) anchor = ToInt(result);
  }
  if (anchor != 0) {
    viewRange_ = PeriodStart(viewKind_, anchor, weekStartDay_, yearStartMonth_);
    DataSQLSet();
  }
  ReadTitleAndRow();
}

}  // namespace tesma
