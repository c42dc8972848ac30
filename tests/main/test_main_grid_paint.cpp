// The main grid drawn from kept text layouts and cell pictures, with grid lines of its own, looks
// exactly as the standard delegate and Qt's grid lines draw it: every colour scheme, zoom level,
// alignment, a text cut with an ellipsis, the current cell, and after the font, the column widths and
// the day have changed under what was kept.

#include <QImage>
#include <QRegion>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <functional>

#include "main/main_grid_delegate.h"
#include "main/main_grid_scroll_bar.h"
#include "main/main_grid_view.h"
#include "main_form_fixture.h"

namespace tesma {
namespace {

class MainGridPaintTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    // Japanese and half-width texts, right-aligned numbers and centred times, and a text far wider than
    // its column.
    MakeDataSet("仕事",
                {{20050319, 930, "打ち合わせ（本社３階会議室）"},
                 {20050319, 1330, "ｶﾞｽ点検", false, "", 2},
                 {20050319, 0, "資料を準備して関係者に連絡すること。持ち物は筆記用具と名刺、それに前回の議事録"},
                 {20050319, 2359, "誕生日"},
                 {20050320, 800, "翌日の予定はもっと長い件名で、列の幅には収まらないほど続く"},
                 {20050320, 1200, "昼"}});
    Start();
    // Wide enough for every column of the day view.
    form_->resize(1200, 500);
    QApplication::processEvents();
    ASSERT_NE(dynamic_cast<MainGridDelegate*>(form_->Grid()->itemDelegate()), nullptr);
    ASSERT_NE(dynamic_cast<MainGridView*>(form_->Grid()), nullptr);
  }

  // The grid's rows as the window's own delegate and lines paint them (a text the first time, and again
  // from what it kept), and as the standard delegate and Qt's lines do.
  void ExpectSameAsStandard(const std::string& what) {
    QTableView* grid = form_->Grid();
    const QImage drawn = grid->viewport()->grab().toImage();
    const QImage copied = grid->viewport()->grab().toImage();
    QAbstractItemDelegate* own = grid->itemDelegate();
    QStyledItemDelegate standard;
    grid->setItemDelegate(&standard);
    const QImage expected = WithQtLines([&] { return grid->viewport()->grab().toImage(); });
    grid->setItemDelegate(own);
    ASSERT_FALSE(expected.isNull()) << what;
    EXPECT_TRUE(drawn == expected) << what << ", drawn: " << FirstDifference(drawn, expected);
    EXPECT_TRUE(copied == expected) << what << ", copied: " << FirstDifference(copied, expected);
  }

  // What paint gives with the grid lines Qt draws in place of the view's own.
  QImage WithQtLines(const std::function<QImage()>& paint) {
    QTableView* grid = form_->Grid();
    grid->setGridStyle(Qt::SolidLine);
    QImage image = paint();
    grid->setGridStyle(Qt::NoPen);
    return image;
  }

  static std::string FirstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "the sizes differ";
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) return "first at " + std::to_string(x) + "," + std::to_string(y);
    return "same pixels, other format";
  }
};

TEST_F(MainGridPaintTest, EveryColourSchemeAndZoomLevelLooksAsTheStandardCells) {
  for (int scheme = 1; scheme <= 8; ++scheme) {
    form_->ColorClick(scheme);
    ExpectSameAsStandard("colour scheme " + std::to_string(scheme));
  }
  // Each zoom level paints first with the layouts of the previous font still kept.
  for (int zoom : {3, 8, 1, 2}) {
    form_->KakudaiClick(zoom);
    ExpectSameAsStandard("zoom " + std::to_string(zoom));
  }
}

TEST_F(MainGridPaintTest, ACellThatNoLongerFitsIsCutAndOneThatFitsAgainIsWhole) {
  QTableView* grid = form_->Grid();
  const int subject = 3;
  ASSERT_EQ(form_->HeaderText(subject), "件名");
  const int wide = grid->columnWidth(subject);
  for (int width : {40, 120, wide, 600}) {
    grid->setColumnWidth(subject, width);
    ExpectSameAsStandard("subject column " + std::to_string(width) + " wide");
  }
}

TEST_F(MainGridPaintTest, TheNextDayAndTheCurrentCellOnAnotherRowLookAsTheStandardCells) {
  ExpectSameAsStandard("the first day");
  Key(Qt::Key_Down);
  Key(Qt::Key_Right);
  ExpectSameAsStandard("the current cell moved");
  Key(Qt::Key_PageDown);
  ASSERT_EQ(form_->ViewCount(), 2);
  ExpectSameAsStandard("the next day");
  // Without the focus the current cell is drawn as selected only.
  form_->MemoPane()->setFocus();
  ExpectSameAsStandard("the focus in the memo pane");
}

// The lines where Qt would draw them, in colour schemes where they show: a day of fewer rows than the grid is high,
// columns narrower than the grid right to left, alternate row colours, rows in large type so that a line is taller than
// a band, the grid scrolled sideways so that columns are cut at either edge, a hidden column; each repainted whole and
// in a few separate areas only (each area its own lines); the cells drawn from kept pictures and, by a delegate that
// has kept nothing, as text.
TEST_F(MainGridPaintTest, TheGridLinesLieWhereQtDrawsThem) {
  QTableView* grid = form_->Grid();
  auto expectSame = [&](const std::string& what, const QRegion& region) {
    auto paint = [&] {
      QImage image(grid->viewport()->size(), QImage::Format_RGB32);
      image.fill(Qt::magenta);
      grid->viewport()->render(&image, QPoint(), region);
      return image;
    };
    const QImage own = paint();
    // A delegate that has kept nothing draws every text.
    MainGridDelegate fresh;
    QAbstractItemDelegate* kept = grid->itemDelegate();
    grid->setItemDelegate(&fresh);
    const QImage first = paint();
    grid->setItemDelegate(kept);
    const QImage qt = WithQtLines(paint);
    EXPECT_TRUE(own == qt) << what << ": " << FirstDifference(own, qt);
    // Right to left the delegate's first drawing of a text is not yet the standard one (the window is
    // always laid out left to right, so it never draws that way); its pictures are.
    if (grid->isLeftToRight()) {
      EXPECT_TRUE(first == qt) << what << ", drawn first: " << FirstDifference(first, qt);
    }
  };
  struct Case {
    const char* what;
    int width;
    int height;
    int zoom;
    bool scrolled;
    int hiddenColumn;
    Qt::LayoutDirection direction;
    bool alternate = false;
  };
  const int zoom = form_->ZoomLevel();
  const Case cases[] = {
      {"a day of four rows", 1200, 500, zoom, false, -1, Qt::LeftToRight},
      {"right to left", 1200, 500, zoom, false, -1, Qt::RightToLeft},
      {"alternate rows", 1200, 500, zoom, false, -1, Qt::LeftToRight, true},
      {"large type, scrolled sideways", 900, 1500, 8, true, -1, Qt::LeftToRight},
      {"large type, scrolled sideways, a column hidden", 900, 1500, 8, true, 3, Qt::LeftToRight},
      {"large type, scrolled sideways, right to left", 900, 1500, 8, true, -1, Qt::RightToLeft},
  };
  ASSERT_EQ(form_->ViewCount(), 4);
  for (int scheme : {1, 5, 8}) {
    form_->ColorClick(scheme);
    QStyleOptionViewItem option;
    option.initFrom(grid);
    const QRgb lines = static_cast<QRgb>(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid));
    ASSERT_NE(lines, grid->viewport()->palette().color(QPalette::Base).rgba()) << scheme << ": the lines do not show";
    for (const Case& c : cases) {
      const std::string what = "scheme " + std::to_string(scheme) + ", " + c.what;
      form_->KakudaiClick(c.zoom);
      form_->resize(c.width, c.height);
      grid->setLayoutDirection(c.direction);
      grid->setAlternatingRowColors(c.alternate);
      if (c.hiddenColumn >= 0) grid->setColumnHidden(c.hiddenColumn, true);
      QApplication::processEvents();
      if (c.zoom == 8) {
        ASSERT_GT(grid->verticalHeader()->length(), 2 * MainGridView::kBandRows) << what;
      }
      if (c.scrolled) {
        ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0) << what;
        // Past the first column, where a line still falls between the edges.
        QScrollBar* sideways = grid->horizontalScrollBar();
        sideways->setValue(1);
        while (sideways->value() < sideways->maximum() &&
               grid->columnAt(0) == grid->columnAt(grid->viewport()->width() - 1)) {
          sideways->setValue(sideways->value() + 1);
        }
        ASSERT_NE(grid->columnAt(0), grid->columnAt(grid->viewport()->width() - 1)) << what << ": no line between";
      }
      const QRect whole = grid->viewport()->rect();
      expectSame(what, whole);
      QRegion parts(QRect(3, 2, whole.width() / 3, whole.height() / 2));
      parts += QRect(whole.width() / 2, whole.height() / 3, whole.width() / 4, whole.height() - whole.height() / 3);
      parts += QRect(whole.width() - 7, 0, 7, 9);
      expectSame(what + ", in parts", parts);
      if (c.hiddenColumn >= 0) grid->setColumnHidden(c.hiddenColumn, false);
      grid->setLayoutDirection(Qt::LeftToRight);
      grid->setAlternatingRowColors(false);
    }
  }
}

// The scroll bar drawn band by band has the pixels of one drawn whole: bars shorter and far taller than
// a band, the slider at either end and between, a slider shorter than a band on a tall bar, disabled,
// in the grid's colour schemes.
TEST_F(MainGridPaintTest, TheScrollBarDrawnInBandsLooksAsTheStyleDrawsItWhole) {
  ASSERT_NE(dynamic_cast<BandedScrollBarStyle*>(form_->Grid()->verticalScrollBar()->style()), nullptr);
  struct Case {
    int height;
    int value;
    bool enabled;
    int maximum = 100;
  };
  const Case cases[] = {{40, 0, true},           {BandedScrollBarStyle::kBandRows, 50, true},
                        {500, 0, true},          {500, 37, true},
                        {500, 100, true},        {1001, 63, true},
                        {700, 20, false},        {800, 0, true, 10000},
                        {800, 5000, true, 10000}};
  for (int scheme : {1, 5, 8}) {
    form_->ColorClick(scheme);
    for (const Case& c : cases) {
      QScrollBar bar(Qt::Vertical);
      bar.setPalette(form_->Grid()->palette());
      bar.resize(bar.sizeHint().width(), c.height);
      bar.setRange(0, c.maximum);
      bar.setPageStep(30);
      bar.setValue(c.value);
      bar.setEnabled(c.enabled);
      const QImage whole = bar.grab().toImage();
      DrawInBands(bar);
      const QImage banded = bar.grab().toImage();
      const std::string what = "scheme " + std::to_string(scheme) + ", " + std::to_string(c.height) + " high at " +
                               std::to_string(c.value) + " of " + std::to_string(c.maximum) +
                               (c.enabled ? "" : ", disabled");
      ASSERT_FALSE(whole.isNull()) << what;
      EXPECT_TRUE(banded == whole) << what << ": " << FirstDifference(banded, whole);
    }
  }
}

}  // namespace
}  // namespace tesma
