/*
 * Turns the current cell of a table view into the text to be spoken. A key is handled in two
 * steps: BeforeKey looks at the position before the view moves and returns a Move with its edge
 * words, then AfterMove reads the position the view has reached and puts those words in front.
 * Positions and texts are read afresh from the view and its model; between calls a GridReading
 * keeps just its last announcement, for Repeat. Each reading is also listed while it lives, so
 * that SpokenCellText can get from a model index back to the reading that words the cell.
 */
#include "speech/grid_reading.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace tesma {
namespace {

// grid turns null by itself when the view is destroyed first. reading is a plain pointer, kept
// valid by the GridReading destructor, which removes its entry.
struct ShownReading {
  QPointer<QTableView> grid;
  const GridReading* reading;
};

// The readings of the grids that exist now (the window system's thread only).
std::vector<ShownReading>& Readings() {
  static std::vector<ShownReading> readings;
  return readings;
}

}  // namespace

GridReading::GridReading(QTableView* grid, GridOptions options) : grid_(grid), options_(std::move(options)) {
  Readings().push_back({grid, this});
}

GridReading::~GridReading() {
  // Found by the reading's own address, because the grid may already be gone.
  std::erase_if(Readings(), [this](const ShownReading& shown) { return shown.reading == this; });
}

QVariant SpokenCellText(const QModelIndex& index) {
  if (!index.isValid()) return {};
  for (const ShownReading& shown : Readings()) {
    // When two grids show one model, the reading created first answers.
    if (shown.grid && shown.grid->model() == index.model()) {
      return QString::fromStdString(shown.reading->CellReading(index.row(), index.column()));
    }
  }
  return {};
}

bool GridReading::Empty() const {
  // The window's own test replaces the row count, so a grid with rows can still read as
  // kNoEntries.
  if (options_.isEmpty) return options_.isEmpty();
  return !grid_->model() || grid_->model()->rowCount() == 0;
}

std::string GridReading::CellText(int row, int column) const {
  const QAbstractItemModel* model = grid_->model();
  if (!model) return {};
  return model->index(row, column).data(Qt::DisplayRole).toString().toStdString();
}

std::string GridReading::HeaderText(int column) const {
  const QAbstractItemModel* model = grid_->model();
  if (!model) return {};
  return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
}

bool GridReading::IsCheckColumn(int row, int column) const {
  const QAbstractItemModel* model = grid_->model();
  // Any valid value counts, Unchecked included. The test is per cell, not for the column as a
  // whole.
  return model && model->index(row, column).data(Qt::CheckStateRole).isValid();
}

std::string GridReading::CellReading(int row, int column) const {
  if (options_.cellReading) return options_.cellReading(row, column);
  // Stands before the check test, so column 0 is read as plain text even if it carries a check
  // state.
  if (column == 0) return CellText(row, 0);
  if (IsCheckColumn(row, column)) {
    bool checked = grid_->model()->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return HeaderText(column) + (checked ? " ﾁｪｯｸ" : " ﾁｪｯｸ ﾅｼ");
  }
  return HeaderText(column) + " " + CellText(row, column);
}

// Falls back to 0 without a model or when every column is hidden, as LastColumn does, so callers
// always get a number.
int GridReading::FirstColumn() const {
  const QAbstractItemModel* model = grid_->model();
  int count = model ? model->columnCount() : 0;
  for (int column = 0; column < count; ++column) {
    if (!grid_->isColumnHidden(column)) return column;
  }
  return 0;
}

int GridReading::LastColumn() const {
  const QAbstractItemModel* model = grid_->model();
  for (int column = (model ? model->columnCount() : 0) - 1; column >= 0; --column) {
    if (!grid_->isColumnHidden(column)) return column;
  }
  return 0;
}

std::string GridReading::RowReading(int row, int column) const {
  if (Empty()) return kNoEntries;
  std::string text;
  bool first = true;
  // Starting at column 1 of 0 to 4, with 3 hidden, this joins cells 1, 2 and 4 with one blank
  // between them.
  for (int c = column; c <= LastColumn(); ++c) {
    if (grid_->isColumnHidden(c)) continue;
    // A check box usually has no text but still has a state to tell, so it is not skipped.
    if (options_.skipEmptyCells && !IsCheckColumn(row, c) && CellText(row, c).empty()) continue;
    // Depends on whether a cell was added, not on text being empty, since a cell's reading may
    // itself be empty.
    if (!first) text += " ";
    text += CellReading(row, c);
    first = false;
  }
  return text;
}

std::string GridReading::CurrentRowReading() const {
  QModelIndex current = grid_->currentIndex();
  return RowReading(current.isValid() ? current.row() : 0, current.isValid() ? current.column() : FirstColumn());
}

std::string GridReading::FocusReading() const {
  return (options_.focusLeadIn ? options_.focusLeadIn() : std::string()) + CurrentRowReading();
}

std::optional<GridReading::Move> GridReading::BeforeKey(const QKeyEvent& key) const {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const bool alt = modifiers & Qt::AltModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  const QModelIndex current = grid_->currentIndex();
  const int row = current.isValid() ? current.row() : 0;
  const int column = current.isValid() ? current.column() : FirstColumn();
  // With 5 rows this is 4, so Down says the edge words from row 4 but not from row 3. It is -1
  // without rows or a model; AfterMove then drops the edge words if the grid counts as empty.
  const int lastRow = grid_->model() ? grid_->model()->rowCount() - 1 : -1;
  switch (key.key()) {
    case Qt::Key_Up:
      if (alt || ctrl) return std::nullopt;
      return Move{Move::Row, row <= 0 ? kTopEdge : ""};
    case Qt::Key_Down:
      if (alt || ctrl) return std::nullopt;
      return Move{Move::Row, row >= lastRow ? kBottomEdge : ""};
    case Qt::Key_Left:
      // Ctrl is let through here, unlike with Up and Down.
      if (alt) return std::nullopt;
      // Hidden columns do not count: with column 0 hidden, column 1 is already the left edge.
      return Move{Move::Cell, column <= FirstColumn() ? kLeftEdge : ""};
    case Qt::Key_Right:
      if (alt) return std::nullopt;
      return Move{Move::Cell, column >= LastColumn() ? kRightEdge : ""};
    case Qt::Key_Home:
    case Qt::Key_End:
      if (alt || shift) {
        if (options_.repeatOnShiftHomeEnd) return Move{Move::Repeat, ""};
        return std::nullopt;
      }
      // The edge words come from any starting column, because these keys name the border itself.
      return key.key() == Qt::Key_Home ? Move{Move::Home, kLeftEdge} : Move{Move::End, kRightEdge};
    default:
      return std::nullopt;
  }
}

std::string GridReading::AfterMove(const Move& move) {
  // Leaves before lastText_ is written, so repeating again gives the same text. It is empty until
  // a first move has been announced.
  if (move.kind == Move::Repeat) return lastText_;
  std::string text;
  if (Empty()) {
    text = kNoEntries;
  } else {
    QModelIndex current = grid_->currentIndex();
    int row = current.isValid() ? current.row() : 0;
    int column = current.isValid() ? current.column() : FirstColumn();
    switch (move.kind) {
      case Move::Row:
        text = move.edge + RowReading(row, column);
        break;
      case Move::Cell:
        text = move.edge + CellReading(row, column);
        break;
      case Move::Home: {
        int first = FirstColumn();
        text = move.edge;
        if (!(options_.homeWithoutHeaderOnFirstRow && row == 0)) text += HeaderText(first) + " ";
        // Uses CellText, so a window's cellReading has no part in Home. End calls CellReading just
        // for a check cell.
        text += CellText(row, first);
        break;
      }
      case Move::End: {
        int last = LastColumn();
        // A check box has no text: its state is what End tells.
        text = move.edge +
               (IsCheckColumn(row, last) ? CellReading(row, last) : HeaderText(last) + " " + CellText(row, last));
        break;
      }
      // Already answered at the top; the case keeps the switch complete.
      case Move::Repeat:
        break;
    }
  }
  lastText_ = text;
  return text;
}

namespace {
// A typed character would start the view's type-ahead search and move the current cell without a word.
// The key still goes on to the window, as if the grid had no use for it.
class NoTypeAhead : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
      // Space stays the grid's own: it ticks a check cell.
      const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint() && key->key() != Qt::Key_Space;
      if (!command && typed) {
        // Returning true keeps the key from the view, and leaving it ignored makes Qt offer it to
        // the parent widget.
        key->ignore();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};
}  // namespace

void PrepareGrid(QTableView* grid) {
  // The grid is the filter's parent and deletes it.
  grid->installEventFilter(new NoTypeAhead(grid));
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTabKeyNavigation(false);
  grid->setWordWrap(false);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  // Keeps the logical column order equal to the order on screen, which FirstColumn and LastColumn
  // rely on.
  grid->horizontalHeader()->setSectionsMovable(false);
}

}  // namespace tesma
