// A window's menu bar driven by keys offscreen: what it says as the user opens menus and moves.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>
#include <vector>

#include "speech/recording_output.h"
#include "speech/speaking_menus.h"
#include "window_test.h"

namespace tesma {
namespace {

using Lines = test::WindowTest::Lines;

// What the menus say as the user moves.
Lines Announced(const std::string& text) { return {"STOP", "PAUSE", "PRIMARY\t" + text, "SECOND\t" + text}; }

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

class MenuBarTest : public test::WindowTest {
 protected:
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    edit_->setFocus();
  }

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
  EXPECT_TRUE(Says(Announced("ファイル(F) データの新規作成(N)")));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Says(Announced("データの切り替え(S) 使用不可")));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Says(Announced("テスマの終了(X)")));

  Key(Qt::Key_Right);
  EXPECT_TRUE(Says(Announced("表示(V) 表示形式(D)")));
  Key(Qt::Key_Right);
  EXPECT_TRUE(Says(Announced("表示形式(D) 日表示 ﾁｪｯｸ")));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Says(Announced("週表示")));

  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  Key(Qt::Key_Escape);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MenuBarTest, F10EntersTheMenuBarAndAgainLeavesIt) {
  Key(Qt::Key_F10);
  EXPECT_EQ(window_.menuBar()->activeAction(), window_.menuBar()->actions().value(0));
  EXPECT_TRUE(Says(Announced("ファイル(F)")));
  Key(Qt::Key_Right);
  EXPECT_TRUE(Says(Announced("表示(V)")));
  Key(Qt::Key_F10);
  EXPECT_EQ(window_.menuBar()->activeAction(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), edit_);
}

TEST_F(MenuBarTest, AKeyWithAltIsAnAcceleratorNotAltAlone) {
  QTest::keyPress(edit_, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(edit_, Qt::Key_V, Qt::AltModifier);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  QTest::keyRelease(QApplication::activePopupWidget(), Qt::Key_Alt, Qt::NoModifier);
  EXPECT_TRUE(Says(Announced("表示(V) 表示形式(D)")));
  Key(Qt::Key_Escape);
}

TEST_F(MenuBarTest, MenusAddedLaterSpeakToo) {
  auto* sort = window_.menuBar()->addMenu(QStringLiteral("ソート(&O)"));
  auto* byDate = sort->addAction(QStringLiteral("日付"));
  byDate->setCheckable(true);
  byDate->setChecked(true);
  AltAlone();
  speech_.recorder->Clear();
  Key(Qt::Key_Left);
  EXPECT_TRUE(Says(Announced("ソート(O)")));
  Key(Qt::Key_Down);
  EXPECT_TRUE(Says(Announced("ソート(O) 日付 ﾁｪｯｸ")));
  Key(Qt::Key_Escape);
}

}  // namespace
}  // namespace tesma
