// A window that joins the main menu from its own file (probe_window.cpp): its item shows and is
// enabled, choosing it opens the window through the typed opener, and the main window gets its
// OpenMode, ReturnText and keys back.

#include <QLineEdit>

#include "main_form_fixture.h"
#include "probe_window.h"

namespace tesma {
namespace {

class MenuOwnerTest : public MainFormTest {};

TEST_F(MenuOwnerTest, ARegisteredWindowsItemOpensItAndTheOpenersStateComesBack) {
  MakeDataSet("仕事");
  TForm1& form = Start();
  QAction* item = form.Action(TProbeF::kItemName);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(form.Menu("file0")->actions().contains(item));
  EXPECT_EQ(item->text().toStdString(), "試験画面を開く(&Q)");

  struct Case {
    Qt::Key key;
    bool changed;
    std::string text;
  } cases[] = {{Qt::Key_Return, true, kChanged}, {Qt::Key_Escape, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    app_.OpenMode() = "前のモード";
    app_.ReturnText() = "前の答え";
    modals_.Push([&](QWidget& window) {
      auto* probe = dynamic_cast<TProbeF*>(&window);
      ASSERT_NE(probe, nullptr);
      EXPECT_EQ(probe->Mode(), "試験");
      EXPECT_EQ(probe->Edit1()->text().toStdString(), "初期値");
      EXPECT_EQ(app_.ReturnText(), "") << "the window took the given value";
      EXPECT_FALSE(app_.session.mainKeysActive);
      EXPECT_TRUE(SaysLast("試験画面 値の　文字入力初期値"));
      QTest::keyClick(probe->Edit1(), c.key);
    });
    const int calls = LastProbe().calls;
    Menu(TProbeF::kItemName);
    EXPECT_EQ(LastProbe().calls, calls + 1);
    EXPECT_EQ(LastProbe().tag, 42);
    EXPECT_EQ(LastProbe().changed, c.changed);
    EXPECT_EQ(LastProbe().text, c.text);
    EXPECT_EQ(app_.OpenMode(), "前のモード");
    EXPECT_EQ(app_.ReturnText(), "前の答え");
    EXPECT_TRUE(app_.session.mainKeysActive);
  }
}

TEST_F(MenuOwnerTest, TheTablesItemsOfARegisteredOwnerAreEnabledAndGoToItsHandler) {
  // The trash item is offered while the trash holds an entry.
  MakeDataSet("仕事", {{20050319, 930, "消した", true}});
  TForm1& form = Start();
  // file4 belongs to "trash", registered by the probe's file; file5 to "export", which nothing registered.
  EXPECT_TRUE(form.Action("file4")->isEnabled());
  EXPECT_FALSE(form.Action("TextOut1")->isEnabled());
  modals_.Push([&](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); });
  Menu("file4");
  EXPECT_EQ(LastProbe().tag, 4);
  EXPECT_FALSE(LastProbe().changed);
}

}  // namespace
}  // namespace tesma
