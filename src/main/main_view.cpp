// TForm1: the view of one period: the query, the entry list, the columns, the cell and title texts,
// the sizes and the menu states that follow a refresh.

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextDocument>

#include "calendars/my_calendar.h"
#include "common/geometry.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "context/app_context.h"
#include "main/mainPF.h"
#include "main/main_grid_model.h"
#include "main/main_menu.h"
#include "speech/display_scheme.h"
#include "speech/window_conventions.h"
#include "store/entry_record.h"

namespace tesma {

std::string TForm1::MyCalendarText() const {
  return MyCalendarTitle(app_.paths.File(kMyCalendarFile), app_.session.myCalendar, app_.session.myCalendarInTitle,
                         viewRange_.first);
}

std::string TForm1::CaptionHyojiStr() const {
  std::string calendar = viewKind_ == kDayView || viewKind_ < 1 || viewKind_ > 4 ? MyCalendarText() : " ";
  return tesma::CaptionHyojiStr(viewKind_, viewRange_, ViewCount(), calendar);
}

void TForm1::DataSQLSet() {
  DataSet();
  GridHyoji();
  setWindowTitle(QString::fromStdString(WindowTitle(CaptionHyojiStr(), app_.store.CurrentDataName())));
}

void TForm1::DataSet() {
  // The dates travel as bound numbers; the sort keys were checked against the field names and are
  // turned into columns by the store, so nothing typed or stored reaches the SQL text.
  try {
    viewList_.Load(app_.store.M1db(), viewRange_, sortKeys_);
  } catch (const TesmaError& e) {
    // The previous list stays on screen.
    app_.store.ReportDatabaseError(e.what());
  }
}

void TForm1::ViewListSetUp() {
  viewList_.SetCells([this](const ItiranType& e) {
    std::vector<std::string> cells;
    cells.reserve(columnList_.size());
    for (const TeigiType& d : columnList_) {
      cells.push_back(
          CellText(d.fieldName, e, [this](int list, int position) { return app_.store.ChoiceText(list, position); }));
    }
    return cells;
  });
  // Rows are read while the grid paints, where no message box may open: the report waits until the
  // paint is over.
  viewList_.SetFailureReport([this](const std::string& text) {
    QTimer::singleShot(0, this, [this, text] { app_.store.ReportDatabaseError(text); });
  });
}

void TForm1::GridHyoji() {
  // A refresh clears every check mark.
  viewList_.MarkAll(false);
  model_->Reset();
  const bool any = ViewCount() > 0;
  // The memo pane takes part in Tab order only when there is something to read in it.
  memo1_->setFocusPolicy(any ? Qt::StrongFocus : Qt::NoFocus);
  for (const char* name : {"file2", "file3", "Ararm1", "searthen5", "searthen7", "EditOpen1", "EditOpen2"}) {
    SetItemEnabled(name, any);
  }
  Check_countCon();
  SetItemEnabled("file5", false);
  SetCurrentCell(1, 0);
  MemoShowRow(1);
  UpdateUrlItem();
}

void TForm1::SetCurrentCell(int row, int column) {
  QModelIndex index = model_->index(row - 1, column);
  grid1_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

int TForm1::CurrentRow() const {
  QModelIndex index = grid1_->currentIndex();
  return index.isValid() ? index.row() + 1 : 1;
}

int TForm1::CurrentColumn() const {
  QModelIndex index = grid1_->currentIndex();
  return index.isValid() ? index.column() : 0;
}

void TForm1::MemoShowRow(int row) {
  QString memo;
  if (row >= 1 && row <= ViewCount()) {
    // Memos written through a text file carry CR LF; the pane shows plain lines.
    memo = QString::fromStdString(viewList_.At(row - 1).entry.Memo);
    memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }
  // Most entries have no memo, and rebuilding the pane's document costs a day step more than its query:
  // a pane that is empty and untouched is left as it is.
  const QTextDocument* shown = memo1_->document();
  if (memo.isEmpty() && shown->isEmpty() && !shown->isModified()) return;
  memo1_->setPlainText(memo);
}

void TForm1::UpdateUrlItem() {
  int column = CurrentColumn();
  bool url = column >= 1 && column <= static_cast<int>(columnList_.size()) &&
             columnList_[static_cast<std::size_t>(column - 1)].fieldName == "url";
  SetItemEnabled("searthen8", ViewCount() > 0 && url);
}

void TForm1::GridSet() {
  columnList_.clear();
  columnKeys_ = "no";
  for (const TeigiType& d : app_.store.Definitions()) {
    if (!ColumnShown(d.fieldName, d.shown, viewKind_)) continue;
    columnList_.push_back(d);
    columnKeys_ += "," + d.fieldName;
    if (d.fieldName == "url") {
      SetItemVisible("searthen8", true);
      SetCaption("searthen8", d.displayName + "を開く     Ctrl+F4");
    }
  }
  // The cell texts held were made for the old columns.
  viewList_.Forget();
  model_->Reset();
}

void TForm1::HyojiYosik() {
  MoveMenuCaptions c = tesma::HyojiYosik(viewKind_);
  SetCaption("hizukehen3", c.hizukehen3);
  SetCaption("J1", c.j1);
  SetCaption("J2", c.j2);
  SetCaption("J3", c.j3);
  SetCaption("J4", c.j4);
  SetCaption("J5", c.j5);
  SetCaption("J6", c.j6);
  SetItemVisible("J3", c.j3j4Visible);
  SetItemVisible("J4", c.j3j4Visible);
  SetItemVisible("hizukehen1", c.hizukehen1Visible);
}

std::string TForm1::HeaderText(int column) const {
  if (column == 0) return "No";
  if (column < 1 || column > static_cast<int>(columnList_.size())) return {};
  return columnList_[static_cast<std::size_t>(column - 1)].displayName;
}

std::string TForm1::NumberCellText(int row) const {
  if (row < 1 || row > ViewCount()) return {};
  std::string text = std::to_string(row);
  if (viewList_.Marked(row - 1)) text += "C";
  if (HasActiveEntryAlarm(app_.session.alarmList, viewList_.IdAt(row - 1), app_.store.CurrentDataName())) text += "A";
  return text;
}

std::string TForm1::RawCellText(int column, int row) const {
  if (row < 1 || row > ViewCount()) return {};
  if (column == 0) return NumberCellText(row);
  if (column > static_cast<int>(columnList_.size())) return {};
  const std::vector<std::string>& cells = viewList_.At(row - 1).cells;
  const auto c = static_cast<std::size_t>(column - 1);
  return c < cells.size() ? cells[c] : std::string();
}

std::string TForm1::CellStr(int column, int row) const {
  if (column == 0) return RawCellText(0, row);
  if (row < 1 || row > ViewCount() || column > static_cast<int>(columnList_.size())) return {};
  const std::string& field = columnList_[static_cast<std::size_t>(column - 1)].fieldName;
  const std::string text = RawCellText(column, row);
  return CellReading(HeaderText(column), field, text, viewList_.At(row - 1).entry, app_.session.simpleReading);
}

void TForm1::ARarmHyojiCon() { model_->NumbersChanged(); }

void TForm1::GridSizeSet() {
  const int zoom = ZoomLevel();
  ApplyGridSize(grid1_, zoom);
  ApplyFontSize(memo1_, zoom);
  ApplyColumnWidths();
}

void TForm1::DefinitionsChanged() {
  app_.store.LoadDefinitions();
  app_.store.LoadChoiceLists();
  SetChoiceListTitles();
  SortMenuADD();
  GridSet();
  GridSizeSet();
  DataSQLSet();
}

void TForm1::ApplyColumnWidths() {
  std::string widths;
  try {
    widths = ColumnWidths(app_.paths.GridSizeDat(), "Main", columnKeys_, ZoomLevel());
    for (int i = 1; i <= FieldCount(widths); ++i) {
      try {
        ToInt(FieldOf(widths, i));
      } catch (const TesmaError& e) {
        throw TesmaError(app_.paths.GridSizeDat().string() + ": " + e.what());
      }
    }
  } catch (const TesmaError& e) {
    // A hand-edited GridSize.dat costs the stored widths only; the columns keep the widths they have.
    // Start-up reads it twice (the grid, then the stored geometry): the same fault is told once.
    if (widthsProblem_ != e.what()) {
      widthsProblem_ = e.what();
      app_.dialogs.Message(std::string(e.what()) + "\r\n保存された列幅は使いません");
    }
    return;
  }
  if (widths.empty()) {
    // None set by the user: each column fits its header and the usual length of its cells in the
    // zoom level's font, without reading the rows.
    applyingWidths_ = true;
    for (int c = 0; c < model_->columnCount(); ++c) {
      const std::string field = c == 0 ? "no" : columnList_[static_cast<std::size_t>(c - 1)].fieldName;
      grid1_->setColumnWidth(c, FittingColumnWidth(*grid1_, c, QString::fromStdString(TypicalCellText(field))));
    }
    applyingWidths_ = false;
    return;
  }
  applyingWidths_ = true;
  const int limit = grid1_->viewport()->width() - 20;
  for (int i = 1; i <= FieldCount(widths) && i <= model_->columnCount(); ++i) {
    int w = ToInt(FieldOf(widths, i));
    // A stored width wider than the grid is reduced by 20, as the stored files expect.
    if (w > limit) w -= 20;
    grid1_->setColumnWidth(i - 1, std::max(w, 1));
  }
  applyingWidths_ = false;
}

void TForm1::Grid1EndColumnSize() {
  std::string widths;
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (c > 0) widths += ",";
    widths += std::to_string(grid1_->columnWidth(c));
  }
  SaveColumnWidths(app_.paths.GridSizeDat(), "Main", columnKeys_, widths, ZoomLevel());
}

}  // namespace tesma
