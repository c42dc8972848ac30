// A window's menu bar driven by keys offscreen: what it says as the user opens menus and moves.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "speech/display_scheme.h"
#include "speech/recording_output.h"
#include "speech/speaking_menus.h"
#include "window_test.h"

namespace tesma {
namespace {

using Lines = test::WindowTest::Lines;

// What the menus say as the user moves.
Lines Announced(const std::string& text) { return {"STOP", "PAUSE", "PRIMARY\t" + text, "SECOND\t" + text}; }

// A single & is dropped and its letter kept, so (&N) reads (N), while && reads as one real &. The
// tab before a shortcut becomes a blank. Only a checked item gets ﾁｪｯｸ; a checkable one that is
// off says nothing about it.
TEST(MenuItemReading, CaptionWithoutMarkerThenCheckThenDisabled) {
  struct Case {
    const char* caption;
    bool checkable, checked, enabled;
    const char* spoken;
  };
  const Case cases[] = {
      {"データの新規作成(&N)", false, false, true, "データの新規作成(N)"},
      {"日表示(&D)", true, true, true, "日表示(D) ﾁｪｯｸ"},
      {"週表示(&W)", true, false, true, "週表示(W)"},
      {"貼り付け(&P)", false, false, false, "貼り付け(P) 使用不可"},
      {"年表示(&Y)", true, true, false, "年表示(Y) ﾁｪｯｸ 使用不可"},
      {"R&&D(&R)", false, false, true, "R&D(R)"},
      {"エディタで訂正\tCtrl+F3", false, false, true, "エディタで訂正 Ctrl+F3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    QAction action(QString::fromUtf8(c.caption));
    action.setCheckable(c.checkable);
    action.setChecked(c.checked);
    action.setEnabled(c.enabled);
    EXPECT_EQ(MenuItemReading(action).toStdString(), c.spoken);
  }
}

// A run of blanks, half or full width, before a key name becomes one tab. Qt splits a caption at
// the tab and draws the rest in the shortcut column. Blanks after the key are dropped too, as in
// the Ctrl+D case.
TEST(MenuItemShownText, AKeySetOffByBlanksGoesToTheShortcutColumn) {
  const struct {
    const char* caption;
    const char* shown;
  } cases[] = {
      {"登録            F5", "登録\tF5"},
      {"データ追加(&A)　　　　　　F2", "データ追加(&A)\tF2"},
      {"４週間前へ(&U)　　　Ctrl+PageUp", "４週間前へ(&U)\tCtrl+PageUp"},
      {"データ削除(&D)              Ctrl+D   ", "データ削除(&D)\tCtrl+D"},
      // Qt's own shortcut after a caption padded with nothing but blanks.
      {"データの抽出            \tF5", "データの抽出\tF5"},
      {"エディタで訂正\tCtrl+F3", "エディタで訂正\tCtrl+F3"},
      // No key: one blank belongs to the caption, and words are not keys.
      {"(&0) 標準", "(&0) 標準"},
      {"日間 表示(&D)", "日間 表示(&D)"},
      {"何日前後(&P)マイナス1で1日前に移動", "何日前後(&P)マイナス1で1日前に移動"},
      {"URL  を開く", "URL  を開く"},
      {"F5", "F5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(MenuItemShownText(QString::fromUtf8(c.caption)).toStdString(), c.shown);
  }
}

class MenuBarTest : public test::WindowTest {
 protected:
  // Builds two menus that cover the cases the tests walk through: a disabled item, a separator, a
  // submenu, and check items both on and off. The keyboard starts in the line edit, so leaving the
  // menu bar has a place to return to.
  void SetUp() override {
    auto* file = window_.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    newData_ = file->addAction(QStringLiteral("データの新規作成(&N)"));
    switchData_ = file->addAction(QStringLiteral("データの切り替え(&S)"));
    switchData_->setEnabled(false);
    file->addSeparator();
    file->addAction(QStringLiteral("テスマの終了(&X)"));
    auto* view = window_.menuBar()->addMenu(QStringLiteral("表示(&V)"));
    auto* kind = view->addMenu(QStringLiteral("表示形式(&D)"));
    auto* day = kind->addAction(QStringLiteral("日表示"));
    day->setCheckable(true);
    day->setChecked(true);
    kind->addAction(QStringLiteral("週表示"))->setCheckable(true);
    view->addAction(QStringLiteral("拡大率切替(&Z)"));
    edit_ = new QLineEdit(&window_);
    window_.setCentralWidget(edit_);
    AttachSpeakingMenus(*window_.menuBar(), *speech_.speech);
    window_.show();
    window_.activateWindow();
    // QApplication::focusWidget() is null until a window of the program is active, and AltAlone
    // sends its keys there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    edit_->setFocus();
  }

  // Presses and releases Alt with no other key between. The release looks up the focus again,
  // because the press may have moved it.
  static void AltAlone() {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
  }

  QMainWindow window_;
  QLineEdit* edit_ = nullptr;
  QAction* newData_ = nullptr;
  QAction* switchData_ = nullptr;
};

TEST_F(MenuBarTest, AltAloneEntersTheMenuBarAndMenusSpeakAsTheUserMoves) {
  AltAlone();
  EXPECT_EQ(window_.menuBar()->activeAction(), window_.menuBar()->actions().value(0));
  EXPECT_TRUE(window_.menuBar()->hasFocus());
  EXPECT_TRUE(Says(Announced("ファイル(F)")));

  Key(Qt::Key_Down);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  // Opening a menu puts the menu's name before its first item; moves inside the menu read the item
  // alone.
  EXPECT_TRUE(Says(Announced("ファイル(F) データの新規作成(N)")));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Says(Announced("データの切り替え(S) 使用不可")));
  Key(Qt::Key_Down);
  // One Down passes over the separator. The disabled item before it was still reached and read.
  EXPECT_TRUE(Says(Announced("テスマの終了(X)")));

  Key(Qt::Key_Right);
  // The current item has no submenu, so Right goes on to the next menu of the bar and opens it.
  // The next Right stands on an item with a submenu and opens that instead.
  EXPECT_TRUE(Says(Announced("表示(V) 表示形式(D)")));
  Key(Qt::Key_Right);
  EXPECT_TRUE(Says(Announced("表示形式(D) 日表示 ﾁｪｯｸ")));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Says(Announced("週表示")));

  // Out of the submenu, back on the item that opened it, with Escape or Left.
  Key(Qt::Key_Escape);
  EXPECT_TRUE(Says(Announced("表示形式(D)")));
  Key(Qt::Key_Right);
  EXPECT_TRUE(Says(Announced("表示形式(D) 日表示 ﾁｪｯｸ")));
  Key(Qt::Key_Left);
  EXPECT_TRUE(Says(Announced("表示形式(D)")));
  // A choice in a submenu closes every menu: nothing more is said of them.
  Key(Qt::Key_Right);
  EXPECT_TRUE(Says(Announced("表示形式(D) 日表示 ﾁｪｯｸ")));
  Key(Qt::Key_Return);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(Says({}));
}

TEST_F(MenuBarTest, F10EntersTheMenuBarAndAgainLeavesIt) {
  Key(Qt::Key_F10);
  EXPECT_EQ(window_.menuBar()->activeAction(), window_.menuBar()->actions().value(0));
  EXPECT_TRUE(Says(Announced("ファイル(F)")));
  Key(Qt::Key_Right);
  EXPECT_TRUE(Says(Announced("表示(V)")));
  Key(Qt::Key_F10);
  EXPECT_EQ(window_.menuBar()->activeAction(), nullptr);
  // The second F10 must give the keyboard back to the field that had it.
  EXPECT_EQ(QApplication::focusWidget(), edit_);
}

TEST_F(MenuBarTest, AKeyWithAltIsAnAcceleratorNotAltAlone) {
  QTest::keyPress(edit_, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(edit_, Qt::Key_V, Qt::AltModifier);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  // Alt is let go only after V has opened the menu. This release must not count as Alt alone, or
  // it would act on the menu bar a second time.
  QTest::keyRelease(QApplication::activePopupWidget(), Qt::Key_Alt, Qt::NoModifier);
  EXPECT_TRUE(Says(Announced("表示(V) 表示形式(D)")));
  Key(Qt::Key_Escape);
}

TEST_F(MenuBarTest, MenusAddedLaterSpeakToo) {
  // SetUp has already attached the speech to the menu bar, so this menu is one it could not have
  // seen then.
  auto* sort = window_.menuBar()->addMenu(QStringLiteral("ソート(&O)"));
  auto* byDate = sort->addAction(QStringLiteral("日付"));
  byDate->setCheckable(true);
  byDate->setChecked(true);
  AltAlone();
  // Drops what entering the bar said, which another test checks.
  speech_.recorder->Clear();
  // Left from the first menu wraps round to the last, the one just added.
  Key(Qt::Key_Left);
  EXPECT_TRUE(Says(Announced("ソート(O)")));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Says(Announced("ソート(O) 日付 ﾁｪｯｸ")));
  Key(Qt::Key_Escape);
}

// Where the text drawn in a row of a painted menu starts again after the widest gap in it.
int ShortcutColumnStart(const QImage& image, const QRect& row, const QColor& background) {
  // Scans the row's columns from left to right. When a drawn column ends a blank run, the run is
  // compared with the widest so far, and a tie keeps the earlier one. A run that begins within the
  // first five pixels is the left margin and is skipped; blanks at the right end never count, as
  // nothing drawn follows them. With text in columns 10 to 19 and again from 50, the run is 30 and
  // the result 50. Without a fitting gap the result is -1.
  int gapStart = -1, bestGap = 0, start = -1;
  for (int x = row.left(), run = 0; x <= row.right(); ++x) {
    bool blank = true;
    // A column is blank only if each pixel equals the background exactly; the first other pixel
    // ends the loop.
    for (int y = row.top(); y <= row.bottom() && blank; ++y) blank = image.pixelColor(x, y) == background;
    if (blank) {
      if (run++ == 0) gapStart = x;
    } else {
      if (run > bestGap && gapStart > row.left() + 4) {
        bestGap = run;
        start = x;
      }
      run = 0;
    }
  }
  return start;
}

TEST_F(MenuBarTest, MenusTakeTheWindowsSchemeAndLineTheirKeysUp) {
  ApplyWindowColors(&window_, 2);
  // Added after the colours were applied, so the menu has to pick the scheme up by itself.
  auto* edit = window_.menuBar()->addMenu(QStringLiteral("データ編集(&E)"));
  const QAction* items[] = {
      edit->addAction(QString::fromUtf8("データ追加(&A)　　　　　　F2")),
      edit->addAction(QString::fromUtf8("データ閲覧            Enter")),
      edit->addAction(QString::fromUtf8("データ切り取り(&T)         Ctrl+X")),
  };
  // popup() returns at once, where exec() would block the test until the menu closes.
  edit->popup(window_.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
  EXPECT_EQ(edit->palette().color(QPalette::Window), BackColor(2));
  EXPECT_EQ(edit->palette().color(QPalette::WindowText), ForeColor(2));
  EXPECT_EQ(edit->palette().color(QPalette::Highlight), FocusColor(2));
  const QImage painted = edit->grab().toImage();
  std::vector<int> starts;
  for (const QAction* item : items) {
    // Clear of the frame and of the highlight, which no item has here.
    const QRect row = edit->actionGeometry(const_cast<QAction*>(item)).adjusted(0, 2, -4, -2);
    starts.push_back(ShortcutColumnStart(painted, row, BackColor(2)));
  }
  // A start of -1 means no gap was found. In one of the other rows it would fail the spread check
  // below.
  EXPECT_GT(starts[0], 0);
  // The same place, but for the glyphs' own side bearings.
  const auto [first, last] = std::minmax_element(starts.begin(), starts.end());
  EXPECT_LE(*last - *first, 2) << starts[0] << " " << starts[1] << " " << starts[2];
  edit->close();
}

}  // namespace
}  // namespace tesma
