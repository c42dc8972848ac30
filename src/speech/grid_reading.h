#pragma once

// What a grid says as the cursor moves: the edge words at its borders, a row read from the current
// column, one cell, the first and last column with Home and End, and "登録なし" when it is empty.
// Column 0 holds the row number; a column whose cells carry a check state reads as check boxes.

#include <functional>
#include <optional>
#include <string>

class QKeyEvent;
class QModelIndex;
class QTableView;
class QVariant;

namespace tesma {

inline constexpr char kTopEdge[] = "ｳｴﾊｼ ";
inline constexpr char kBottomEdge[] = "ｼﾀﾊｼ ";
inline constexpr char kLeftEdge[] = "ﾋﾀﾞﾘﾊｼ ";
inline constexpr char kRightEdge[] = "ﾐｷﾞﾊｼ ";
inline constexpr char kNoEntries[] = "登録なし";

struct GridOptions {
  // A row reading walks every column (false) or only the cells that hold text (true).
  bool skipEmptyCells = false;
  // Home on the first row reads the number cell alone, without the header of column 0.
  bool homeWithoutHeaderOnFirstRow = false;
  // Home and End with Shift or Alt say the previous text again.
  bool repeatOnShiftHomeEnd = false;
  // Words before the row reading when the grid takes the focus (the window's title, say).
  std::function<std::string()> focusLeadIn;
  // The reading of one cell, replacing the standard one (number; header + " " + text; check box).
  std::function<std::string(int row, int column)> cellReading;
  // Whether the grid shows no entries; by default when it has no rows.
  std::function<bool()> isEmpty;
};

// The shape every grid of the program has: one current cell (no range selection), read-only cells,
// Tab leaving the grid, one text line per cell, no row header, a fixed centred header row.
void PrepareGrid(QTableView* grid);

class GridReading {
 public:
  GridReading(QTableView* grid, GridOptions options);
  ~GridReading();
  GridReading(const GridReading&) = delete;
  GridReading& operator=(const GridReading&) = delete;

  QTableView* Grid() const { return grid_; }
  const GridOptions& Options() const { return options_; }

  std::string CellText(int row, int column) const;
  std::string HeaderText(int column) const;
  // The standard or the window's reading of one cell.
  std::string CellReading(int row, int column) const;
  // The cells from column to the last visible one, separated by blanks.
  std::string RowReading(int row, int column) const;
  // The row reading from the current cell (kNoEntries when empty).
  std::string CurrentRowReading() const;
  // What the grid says when it takes the focus.
  std::string FocusReading() const;

  // A key the grid is about to handle: what it will say once it has moved. Decided before the move,
  // because the edges are known only then.
  struct Move {
    enum Kind { Row, Cell, Home, End, Repeat } kind;
    std::string edge;
  };
  std::optional<Move> BeforeKey(const QKeyEvent& key) const;
  // The announcement after the grid has handled the key.
  std::string AfterMove(const Move& move);

 private:
  bool Empty() const;
  bool IsCheckColumn(int row, int column) const;
  int FirstColumn() const;
  int LastColumn() const;

  QTableView* grid_;
  GridOptions options_;
  std::string lastText_;
};

// What the grid reading of the view that shows index's model says of that cell, as the model's
// Qt::AccessibleTextRole: a screen reader then names the cell as the program reads it. Invalid where
// no grid with a reading shows the model.
QVariant SpokenCellText(const QModelIndex& index);

}  // namespace tesma
