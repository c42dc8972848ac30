#include "speech/display_scheme.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <array>

namespace tesma {
namespace {

struct Scheme {
  const char* caption;
  QRgb fore;
  QRgb back;
};

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);

constexpr std::array<Scheme, kColorSchemeCount> kSchemes{{
    {"白黒", kBlack, kWhite},
    {"白黒反転", kWhite, kBlack},
    {"黒黄", kBlack, kYellow},
    {"黒黄反転", kYellow, kBlack},
    {"黒緑", kBlack, kGreen},
    {"黒緑反転", kGreen, kBlack},
    {"青黄", kBlue, kYellow},
    {"青黄反転", kYellow, kBlue},
}};

constexpr std::array<int, kZoomLevelCount> kFontSizes{10, 14, 18, 24, 32, 42, 72, 100};

const Scheme& SchemeOf(int colorScheme) {
  return kSchemes[static_cast<std::size_t>(ValidColorScheme(colorScheme) - 1)];
}

}  // namespace

int ValidColorScheme(int colorScheme) { return colorScheme >= 1 && colorScheme <= kColorSchemeCount ? colorScheme : 2; }
int ValidZoomLevel(int zoomLevel) { return zoomLevel >= 1 && zoomLevel <= kZoomLevelCount ? zoomLevel : 1; }

QColor ForeColor(int colorScheme) { return QColor::fromRgb(SchemeOf(colorScheme).fore); }
QColor BackColor(int colorScheme) { return QColor::fromRgb(SchemeOf(colorScheme).back); }
std::string ColorSchemeCaption(int colorScheme) { return SchemeOf(colorScheme).caption; }

int FontSize(int zoomLevel) { return kFontSizes[static_cast<std::size_t>(ValidZoomLevel(zoomLevel) - 1)]; }

int RowHeight(int zoomLevel, int fontPixelHeight) {
  // Whole-number arithmetic: 1.3 is not exact in binary and would truncate 10 × 1.3 to 12.
  return ValidZoomLevel(zoomLevel) <= 2 ? fontPixelHeight * 15 / 10 : fontPixelHeight * 13 / 10;
}

int RowHeight(int zoomLevel, const QFont& gridFont) { return RowHeight(zoomLevel, QFontMetrics(gridFont).height()); }

std::string ZoomCaption(int zoomLevel) {
  int level = ValidZoomLevel(zoomLevel);
  if (level == 1) return "(&0) 標準";
  return "(&" + std::to_string(level - 1) + ") 拡大" + std::to_string(level - 1);
}

std::string ZoomSpokenText(int zoomLevel) {
  int level = ValidZoomLevel(zoomLevel);
  if (level == 1) return "通常画面 ";
  return "拡大" + std::to_string(level - 1) + " ";
}

void ApplyColors(QWidget* control, int colorScheme) {
  QColor fore = ForeColor(colorScheme);
  QColor back = BackColor(colorScheme);
  QPalette palette = control->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    palette.setColor(role, fore);
  }
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button}) palette.setColor(role, back);
  control->setPalette(palette);
  if (qobject_cast<QLabel*>(control)) control->setAutoFillBackground(true);
}

void ApplyFontSize(QWidget* control, int zoomLevel) {
  QFont font = control->font();
  font.setPointSize(FontSize(zoomLevel));
  control->setFont(font);
}

void ApplyGridSize(QTableView* grid, int zoomLevel) {
  ApplyFontSize(grid, zoomLevel);
  ApplyFontSize(grid->horizontalHeader(), zoomLevel);
  QHeaderView* rows = grid->verticalHeader();
  int height = RowHeight(zoomLevel, grid->font());
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(height);
  for (int row = 0; row < rows->count(); ++row) rows->resizeSection(row, height);
}

int FittingColumnWidth(const QTableView& grid, int column, const QString& typical) {
  // The margins of a cell's size hint in QCommonStyle, and the grid line.
  const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
  const int cell = QFontMetrics(grid.font()).horizontalAdvance(typical) + margin + (grid.showGrid() ? 1 : 0);
  return std::max(grid.horizontalHeader()->sectionSizeHint(column), cell);
}

}  // namespace tesma
