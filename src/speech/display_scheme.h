#pragma once

// The colour schemes and zoom levels shared by every window: the text and background colours of each
// scheme, the font size of each zoom level and the grid row height that follows from it.

#include <QColor>
#include <string>

#include "speech/window_state.h"

class QFont;
class QLineEdit;
class QString;
class QTableView;
class QWidget;

namespace tesma {

// A hand-edited value outside 1..8 gives the default scheme (2) or the standard size (level 1), so
// that a window always opens readable.
int ValidColorScheme(int colorScheme);
int ValidZoomLevel(int zoomLevel);

// ForeColor and BackColor of a scheme.
QColor ForeColor(int colorScheme);
QColor BackColor(int colorScheme);
// The colour that shows the focus (and a highlighted menu item) in a scheme: at least 4.5:1 against
// BackColor, which is also the windows' background.
QColor FocusColor(int colorScheme);
// The menu caption of a scheme ("白黒" .. "青黄反転").
std::string ColorSchemeCaption(int colorScheme);

// FontSize in points of a zoom level.
int FontSize(int zoomLevel);
// RowHeight: the grid font's height in pixels × 1.5 at levels 1 and 2, × 1.3 from level 3, truncated.
int RowHeight(int zoomLevel, int fontPixelHeight);
int RowHeight(int zoomLevel, const QFont& gridFont);
// The menu caption of a zoom level ("(&0) 標準" .. "(&7) 拡大7").
std::string ZoomCaption(int zoomLevel);
// What is said when the zoom changes: "通常画面 " at level 1, "拡大" + (level − 1) + " " otherwise.
std::string ZoomSpokenText(int zoomLevel);

// The scheme's colours on a whole window: its background, its buttons, its menu bar and whatever of
// its controls sets no colours of its own; a highlight in FocusColor.
void ApplyWindowColors(QWidget* window, int colorScheme);
// The scheme's colours on one control (text and background; a label paints its own background).
void ApplyColors(QWidget* control, int colorScheme);
// The caret's width in a font: two pixels at least, wider as the font grows.
int CaretWidth(const QFont& font);
// A line edit that uses the program's style gets the same style with a caret of CaretWidth.
void UseWideCaret(QLineEdit* edit);
// FontSize of the zoom level on one control (and the caret's width that goes with it).
void ApplyFontSize(QWidget* control, int zoomLevel);
// FontSize on the grid and its header, and RowHeight on every row.
void ApplyGridSize(QTableView* grid, int zoomLevel);
// A column as wide as its header and as typical in the grid's present font, with the room Qt's own
// fitting (resizeColumnsToContents, which the grid windows use) gives a cell: for a grid too long to
// measure every cell of.
int FittingColumnWidth(const QTableView& grid, int column, const QString& typical);

}  // namespace tesma
