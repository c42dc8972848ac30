// The main grid drawn from kept text layouts and cell pictures looks exactly as the standard delegate
// draws it: every colour scheme, zoom level, alignment, a text cut with an ellipsis, the current cell,
// and after the font, the column widths and the day have changed under what was kept.

#include <QImage>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "main/main_grid_delegate.h"
#include "main/main_grid_scroll_bar.h"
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
  }

  // The grid's rows as the window's own delegate paints them (a text the first time, and again from
  // what it kept), and as the standard one does.
  void ExpectSameAsStandard(const std::string& what) {
    QTableView* grid = form_->Grid();
    const QImage drawn = grid->viewport()->grab().toImage();
    const QImage copied = grid->viewport()->grab().toImage();
    QAbstractItemDelegate* own = grid->itemDelegate();
    QStyledItemDelegate standard;
    grid->setItemDelegate(&standard);
    const QImage expected = grid->viewport()->grab().toImage();
    grid->setItemDelegate(own);
    ASSERT_FALSE(expected.isNull()) << what;
    EXPECT_TRUE(drawn == expected) << what << ", drawn: " << FirstDifference(drawn, expected);
    EXPECT_TRUE(copied == expected) << what << ", copied: " << FirstDifference(copied, expected);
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

// The scroll bar drawn band by band has the pixels of one drawn whole: bars shorter and far taller than
// a band, the slider at either end and between, disabled, in the grid's colour schemes.
TEST_F(MainGridPaintTest, TheScrollBarDrawnInBandsLooksAsTheStyleDrawsItWhole) {
  ASSERT_NE(dynamic_cast<BandedScrollBarStyle*>(form_->Grid()->verticalScrollBar()->style()), nullptr);
  struct Case {
    int height;
    int value;
    bool enabled;
  };
  const Case cases[] = {{40, 0, true},    {BandedScrollBarStyle::kBandRows, 50, true},
                        {500, 0, true},   {500, 37, true},
                        {500, 100, true}, {1001, 63, true},
                        {700, 20, false}};
  for (int scheme : {1, 5, 8}) {
    form_->ColorClick(scheme);
    for (const Case& c : cases) {
      QScrollBar bar(Qt::Vertical);
      bar.setPalette(form_->Grid()->palette());
      bar.resize(bar.sizeHint().width(), c.height);
      bar.setRange(0, 100);
      bar.setPageStep(30);
      bar.setValue(c.value);
      bar.setEnabled(c.enabled);
      const QImage whole = bar.grab().toImage();
      DrawInBands(bar);
      const QImage banded = bar.grab().toImage();
      const std::string what = "scheme " + std::to_string(scheme) + ", " + std::to_string(c.height) + " high at " +
                               std::to_string(c.value) + (c.enabled ? "" : ", disabled");
      ASSERT_FALSE(whole.isNull()) << what;
      EXPECT_TRUE(banded == whole) << what << ": " << FirstDifference(banded, whole);
    }
  }
}

}  // namespace
}  // namespace tesma
