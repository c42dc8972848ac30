/*
 * Scheme and zoom numbers count from 1 and are turned into colours, captions and sizes, which are
 * then written into Qt palettes, fonts and row heights. Table lookups go through ValidColorScheme
 * or ValidZoomLevel, so a number out of range falls back to a default instead of reading past the
 * table. The caret width follows from the font alone: multi-line fields receive it along with
 * their font, line edits through a shared proxy style.
 */
#include "speech/display_scheme.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <array>

namespace tesma {
namespace {

// The rows of kSchemes fill these fields by position, so changing the order of the colours here
// would still compile and swap them silently.
struct Scheme {
  const char* caption;
  QRgb fore;
  QRgb back;
  QRgb focus;
};

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kDarkBlue = qRgb(0, 0, 192);
constexpr QRgb kCyan = qRgb(0, 255, 255);

// Scheme n is row n − 1, and each even scheme is the one before it with text and background
// exchanged. A larger kColorSchemeCount without a new row would compile too, leaving a null
// caption.
constexpr std::array<Scheme, kColorSchemeCount> kSchemes{{
    // The focus differs from the text where a colour is left that stands out from the background;
    // on green only white does.
    {"白黒", kBlack, kWhite, kDarkBlue},
    {"白黒反転", kWhite, kBlack, kYellow},
    {"黒黄", kBlack, kYellow, kBlue},
    {"黒黄反転", kYellow, kBlack, kCyan},
    {"黒緑", kBlack, kGreen, kWhite},
    {"黒緑反転", kGreen, kBlack, kYellow},
    {"青黄", kBlue, kYellow, kBlack},
    {"青黄反転", kYellow, kBlue, kWhite},
}};

constexpr std::array<int, kZoomLevelCount> kFontSizes{10, 14, 18, 24, 32, 42, 72, 100};

class CaretWidthStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    // Without a widget there is no font to measure, so the base style answers.
    if (metric == PM_TextCursorWidth && widget != nullptr) return CaretWidth(widget->font());
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// A number such as 9 becomes 2 and picks index 1, white on black.
const Scheme& SchemeOf(int colorScheme) {
  return kSchemes[static_cast<std::size_t>(ValidColorScheme(colorScheme) - 1)];
}

}  // namespace

int ValidColorScheme(int colorScheme) { return colorScheme >= 1 && colorScheme <= kColorSchemeCount ? colorScheme : 2; }
int ValidZoomLevel(int zoomLevel) { return zoomLevel >= 1 && zoomLevel <= kZoomLevelCount ? zoomLevel : 1; }

QColor ForeColor(int colorScheme) { return QColor::fromRgb(SchemeOf(colorScheme).fore); }
QColor BackColor(int colorScheme) { return QColor::fromRgb(SchemeOf(colorScheme).back); }
QColor FocusColor(int colorScheme) { return QColor::fromRgb(SchemeOf(colorScheme).focus); }
std::string ColorSchemeCaption(int colorScheme) { return SchemeOf(colorScheme).caption; }

int FontSize(int zoomLevel) { return kFontSizes[static_cast<std::size_t>(ValidZoomLevel(zoomLevel) - 1)]; }

// A font 24 pixels high gives 360 / 10 = 36 at level 2 and 312 / 10 = 31 at level 3. An invalid
// level counts as level 1 and takes the larger factor.
int RowHeight(int zoomLevel, int fontPixelHeight) {
  // Whole-number arithmetic: 1.3 is not exact in binary and would truncate 10 × 1.3 to 12.
  return ValidZoomLevel(zoomLevel) <= 2 ? fontPixelHeight * 15 / 10 : fontPixelHeight * 13 / 10;
}

int RowHeight(int zoomLevel, const QFont& gridFont) { return RowHeight(zoomLevel, QFontMetrics(gridFont).height()); }

std::string ZoomCaption(int zoomLevel) {
  int level = ValidZoomLevel(zoomLevel);
  if (level == 1) return "(&0) 標準";
  // The number shown is one below the level: level 3 reads "(&2) 拡大2", with 2 as its access key.
  return "(&" + std::to_string(level - 1) + ") 拡大" + std::to_string(level - 1);
}

std::string ZoomSpokenText(int zoomLevel) {
  int level = ValidZoomLevel(zoomLevel);
  if (level == 1) return "通常画面 ";
  return "拡大" + std::to_string(level - 1) + " ";
}

void ApplyWindowColors(QWidget* window, int colorScheme) {
  const QColor fore = ForeColor(colorScheme);
  const QColor back = BackColor(colorScheme);
  // Starting from the present palette keeps the roles not set below.
  QPalette palette = window->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    for (QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::ToolTipText, QPalette::BrightText}) {
      palette.setColor(group, role, fore);
    }
    for (QPalette::ColorRole role :
         {QPalette::Base, QPalette::AlternateBase, QPalette::Window, QPalette::Button, QPalette::ToolTipBase}) {
      palette.setColor(group, role, back);
    }
    palette.setColor(group, QPalette::Highlight, FocusColor(colorScheme));
    // Highlighted text takes the background colour, so it is readable only while the focus colour
    // contrasts with that background.
    palette.setColor(group, QPalette::HighlightedText, back);
  }
  // What cannot be chosen: the scheme's background, the text half way to it.
  const QColor dim = QColor::fromRgb((fore.red() + back.red()) / 2, (fore.green() + back.green()) / 2,
                                     (fore.blue() + back.blue()) / 2);
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window, QPalette::Button}) {
    palette.setColor(QPalette::Disabled, role, back);
  }
  // In scheme 1 each channel of dim is (0 + 255) / 2 = 127, a middle grey on white.
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, dim);
  }
  // The style draws disabled text a second time in Light, a pixel off, as an engraving.
  palette.setColor(QPalette::Disabled, QPalette::Light, back);
  window->setPalette(palette);
}

// setColor without a group covers the disabled state as well, so a control coloured here is not
// dimmed when disabled, unlike one that takes its colours from ApplyWindowColors.
void ApplyColors(QWidget* control, int colorScheme) {
  QColor fore = ForeColor(colorScheme);
  QColor back = BackColor(colorScheme);
  QPalette palette = control->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    palette.setColor(role, fore);
  }
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button}) palette.setColor(role, back);
  control->setPalette(palette);
  // A label does not fill its background by default, and the Window colour would not show.
  if (qobject_cast<QLabel*>(control)) control->setAutoFillBackground(true);
}

// The width stays at 2 until the font is 36 pixels high, where 36 / 12 gives 3.
int CaretWidth(const QFont& font) { return std::max(2, QFontMetrics(font).height() / 12); }

void UseWideCaret(QLineEdit* edit) {
  // Leaves a field with a style of its own alone, and makes a second call for the same field do
  // nothing.
  if (edit->style() != QApplication::style()) return;
  // One for the whole program, owned by the application, so that no field outlives its style.
  static QStyle* style = [] {
    // QProxyStyle takes ownership of the style it wraps, so it gets a fresh one of the same name
    // and not the application's own. The name is read once, at the first call.
    auto* made = new CaretWidthStyle(QStyleFactory::create(QApplication::style()->name()));
    made->setParent(QCoreApplication::instance());
    return made;
  }();
  // setStyle does not take ownership, which is why one style can serve many fields.
  edit->setStyle(style);
}

void ApplyFontSize(QWidget* control, int zoomLevel) {
  QFont font = control->font();
  font.setPointSize(FontSize(zoomLevel));
  control->setFont(font);
  // A line edit asks the style (CaretStyle) at every paint; the multi-line fields keep a width.
  if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) memo->setCursorWidth(CaretWidth(font));
  if (auto* text = qobject_cast<QTextEdit*>(control)) text->setCursorWidth(CaretWidth(font));
}

void ApplyGridSize(QTableView* grid, int zoomLevel) {
  ApplyFontSize(grid, zoomLevel);
  ApplyFontSize(grid->horizontalHeader(), zoomLevel);
  QHeaderView* rows = grid->verticalHeader();
  // Measured only after ApplyFontSize has changed the grid's font; earlier it would give the
  // height for the old size.
  int height = RowHeight(zoomLevel, grid->font());
  // The header's own minimum could otherwise hold rows above the computed height.
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(height);
  // Rows already there are set one by one, including any resized by hand; the default size serves
  // rows added later.
  for (int row = 0; row < rows->count(); ++row) rows->resizeSection(row, height);
}

// Uses the grid's font as it is now, so call it again after a zoom change. With a metric of 2 the
// margin is 2 × (2 + 1) = 6; a text 80 pixels wide with grid lines then needs 87, and a header
// wanting 95 wins.
int FittingColumnWidth(const QTableView& grid, int column, const QString& typical) {
  // The margins of a cell's size hint in QCommonStyle, and the grid line.
  const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
  const int cell = QFontMetrics(grid.font()).horizontalAdvance(typical) + margin + (grid.showGrid() ? 1 : 0);
  return std::max(grid.horizontalHeader()->sectionSizeHint(column), cell);
}

}  // namespace tesma
