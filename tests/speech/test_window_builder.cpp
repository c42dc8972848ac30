// A window declared through the builder and given a menu bar from a table, driven offscreen by keys
// with recorded speech: what the declarations make, and what the menu bar does with its items.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "speech/deferred_speech.h"
#include "speech/menu_bar.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "test_support.h"
#include "window_test.h"

namespace tesma {
namespace {

// Opens a dialog declared through a WindowBuilder, sends it keys and menu actions, and compares
// its widgets, accessible interfaces and recorded speech with the declarations. SetUp fills a
// WindowContext with the recording speech, the scripted dialogs, the shared state and two file
// paths; Declared passes it to a WindowConventions, on which both the builder and the menu bar
// then work. Speech collects in a record until a test takes it, so the opening words are still
// there when a test body starts, and a test that wants later words alone calls Said() first.
QString Q(const char* text) { return QString::fromUtf8(text); }

// The menu handler throws for kFailTag and stores any other tag, so the two values matter only in
// being different: after Run1 the stored tags are {7}, and Fail1 adds nothing.
constexpr int kRunTag = 7;
constexpr int kFailTag = 8;

// An item names its menu by that menu's first argument, so "file" must match in both places, and
// the tests look menus and actions up by these same names. The single StandardEditItems entry
// becomes four actions in the edit menu.
constexpr MenuBarItem kMenus[] = {
    MenuOf("file", "ファイル(&F)"),
    ItemOf("Run1", "実行(&R)", kRunTag, "file"),
    ItemOf("Fail1", "失敗(&L)", kFailTag, "file"),
    ItemOf("Off1", "使用不可の項目", 9, "file", {.enabled = false}),
    MenuOf("edit", "編集(&E)"),
    StandardEditItems("edit"),
};

class Declared final : public QDialog {
 public:
  // The order counts: the conventions exist before the builder and the menu bar that take them,
  // and the rows are declared in the order the Tab test expects, with the buttons last.
  explicit Declared(const WindowContext& context) {
    conventions = new WindowConventions(this, context);
    conventions->SetTitle("試験");
    WindowBuilder form(*conventions);
    name = form.Edit({.caption = "名前(&N)", .name = "Edit1", .labelName = "Label1"});
    memo = form.Memo({.caption = "メモ"});
    box = form.Check({.caption = "通知する", .name = "CheckBox1"});
    ok = form.Button({.caption = "OK", .name = "Button1", .tag = 1});
    cancel = form.Button({.caption = "キャンセル", .name = "Button2", .tag = 2});
    label = form.LabelOf(name);
    // Throwing before push_back keeps a failed item out of tags, and the exception is left for the
    // menu bar to turn into a message.
    menus = new WindowMenuBar(*conventions, kMenus, [this](const MenuBarItem& item) {
      if (item.tag == kFailTag) throw std::runtime_error("失敗しました");
      tags.push_back(item.tag);
    });
    // The constructor creates no layout itself, so this needs the calls above to have installed
    // one; on a bare dialog layout() would be null.
    layout()->setMenuBar(menus->Bar());
    conventions->SetOnOpened([this] { ++opened; });
    conventions->SetEnterAction([this] { conventions->CloseConfirmed("OK"); });
    connect(ok, &QPushButton::clicked, this, [this] { ++okClicked; });
    conventions->FocusOnOpen(name);
  }

  WindowConventions* conventions;
  QLineEdit* name;
  QPlainTextEdit* memo;
  QCheckBox* box;
  QPushButton* ok;
  QPushButton* cancel;
  QLabel* label;
  WindowMenuBar* menus;
  std::vector<int> tags;
  int opened = 0;
  int okClicked = 0;
};

class WindowBuilderTest : public test::WindowTest {
 protected:
  // The context is complete before Declared is built from it. The opening words are left in the
  // record, because the first test checks them. A failed ASSERT makes gtest skip the test body but
  // still run TearDown, where reset() on a null window_ does nothing.
  void SetUp() override {
    context_.speech = speech_.speech.get();
    context_.dialogs = &dialogs_;
    context_.shared = &shared_;
    context_.formIni = folder_ / "Form.ini";
    context_.gridSizeDat = folder_ / "GridSize.dat";
    window_ = std::make_unique<Declared>(context_);
    window_->show();
    // Activated at once, as a desktop does (the offscreen platform may activate after the first words).
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  // The window goes before the base class tears down, and before the context, shared state and
  // folder it was given.
  void TearDown() override {
    window_.reset();
    WindowTest::TearDown();
  }

  static QWidget* Focus() { return QApplication::focusWidget(); }

  test::TempFolder folder_;
  SharedWindowState shared_;
  WindowContext context_;
  std::unique_ptr<Declared> window_;
};

TEST_F(WindowBuilderTest, RowsAreNamedLabelledAndTabbedInTheOrderDeclared) {
  Declared& w = *window_;
  EXPECT_EQ(w.windowTitle(), Q("試験"));
  EXPECT_EQ(w.name->objectName(), Q("Edit1"));
  EXPECT_EQ(w.label->objectName(), Q("Label1"));
  EXPECT_EQ(w.label->text(), Q("名前(&N)"));
  EXPECT_EQ(w.label->buddy(), w.name);
  // The label keeps its mnemonic text, while the accessible name loses the whole "(&N)", not just
  // the ampersand.
  EXPECT_EQ(w.name->accessibleName(), Q("名前"));
  EXPECT_EQ(w.box->text(), Q("通知する"));
  EXPECT_EQ(w.ok->property("Tag").toInt(), 1);
  // The label stands left of its control, the buttons below the rows.
  EXPECT_LT(w.label->geometry().right(), w.name->geometry().left());
  EXPECT_GT(w.ok->geometry().top(), w.box->geometry().bottom());
  EXPECT_TRUE(SaysPrimary({"試験 名前の　文字入力"})) << "the title is said once, in front of the first words";

  // The focus starts on name, so five presses visit the other four controls and wrap round to name
  // again.
  const QWidget* order[] = {w.memo, w.box, w.ok, w.cancel, w.name};
  Lines said;
  for (const QWidget* next : order) {
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focus(), next);
    for (const std::string& line : PrimaryOf(Said())) said.push_back(line);
  }
  // Buttons are the second reader's.
  EXPECT_EQ(said, (Lines{"メモの　文字入力", "通知するの　切り替え ﾁｪｯｸ ﾅｼ ", "名前の　文字入力"}));
}

TEST_F(WindowBuilderTest, AScreenReaderHearsMenuItemsWithoutTheBlanksThatAlignTheirKeys) {
  QMenu* edit = window_->menus->Menu("edit");
  ASSERT_NE(edit, nullptr);
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(edit);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->childCount(), 4);
  EXPECT_EQ(menu->child(0)->text(QAccessible::Name), Q("切り取り(T) Ctrl+X"));
  EXPECT_EQ(menu->child(1)->text(QAccessible::Name), Q("コピー(C) Ctrl+C"));
  EXPECT_EQ(menu->child(0)->role(), QAccessible::MenuItem);
  EXPECT_EQ(menu->child(0)->parent(), menu);
  EXPECT_EQ(menu->indexOfChild(menu->child(3)), 3);
  // The spoken caption keeps its own text.
  EXPECT_EQ(SpokenCaption(window_->menus->Action("Cut1")->text()), Q("切り取り(T)      Ctrl+X"));
  QAccessibleInterface* file = QAccessible::queryAccessibleInterface(window_->menus->Bar())->child(0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->text(QAccessible::Name), Q("ファイル(F)"));
  EXPECT_TRUE(file->state().hasPopup);
  EXPECT_EQ(file->child(0)->object(), window_->menus->Menu("file"));
}

// A drop-down is named by its value where a screen reader asks it; its label is found through the
// labelled-by relation, also for a caption of the user's, whose "&" stays a character.
TEST_F(WindowBuilderTest, EveryLabelIsFoundByAScreenReaderAsTheLabelOfItsControl) {
  QDialog window;
  WindowConventions conventions(&window, context_);
  WindowBuilder form(conventions);
  QComboBox* fixed = form.Combo({.caption = "分類(&K)"});
  // With .literal the caption is taken as typed and the label reads as "分類&1", whereas in the
  // fixed caption "&K" marks a shortcut and reads as "K".
  QComboBox* users = form.Combo({.caption = "分類&1", .literal = true});
  users->addItem(Q("登録なし"));
  struct Case {
    QComboBox* combo;
    const char* labelName;
  };
  for (const Case& c : {Case{fixed, "分類(K)"}, Case{users, "分類&1"}}) {
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(c.combo);
    ASSERT_NE(combo, nullptr);
    const auto labels = combo->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1) << c.labelName;
    EXPECT_EQ(labels[0].first->object(), form.LabelOf(c.combo));
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), Q(c.labelName));
  }
  // The user's "&" takes no shortcut: Alt+1 leaves the focus where it is.
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The focus is put on the other combo, so a shortcut made from "&1" would move it to users and
  // fail the last check.
  fixed->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), fixed);
  QTest::keyClick(&window, Qt::Key_1, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), fixed);
}

TEST_F(WindowBuilderTest, EnterOnAButtonIsTheWindowsOkNotAClickAndOpenedRunsOnce) {
  Declared& w = *window_;
  EXPECT_EQ(w.opened, 1);
  // In a QDialog an auto-default button is clicked by Enter when it has the focus, which would
  // bypass the window's own Enter action.
  EXPECT_FALSE(w.ok->autoDefault());
  EXPECT_FALSE(w.cancel->autoDefault());
  // Away and back again: no second opening.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_EQ(w.opened, 1);

  w.cancel->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Return);
  EXPECT_EQ(w.okClicked, 0);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(shared_.modal.returnText, "OK");
}

TEST_F(WindowBuilderTest, MenuItemsFromTheTableRunGuardedAndTheMenusKeepTheirKeys) {
  Declared& w = *window_;
  EXPECT_EQ(w.menus->Action("file")->text(), Q("ファイル(&F)"));
  EXPECT_EQ(w.menus->Action("Run1")->text(), Q("実行(&R)"));
  EXPECT_FALSE(w.menus->Action("Off1")->isEnabled());
  EXPECT_EQ(w.menus->Menu("file")->actions().size(), 3);
  w.menus->Action("Run1")->trigger();
  EXPECT_EQ(w.tags, std::vector<int>{kRunTag});
  dialogs_.ExpectMessage("失敗しました");
  w.menus->Action("Fail1")->trigger();
  EXPECT_TRUE(w.isVisible()) << "the error was shown and the window goes on";

  // Alt alone enters the menu bar; Esc and Enter there are the menus', not the window's.
  Key(Qt::Key_Alt);
  ASSERT_EQ(Focus(), w.menus->Bar());
  Key(Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Focus(), w.name);
}

TEST_F(WindowBuilderTest, TheStandardEditItemsFollowTheFieldAndSayWhatTheyDid) {
  Declared& w = *window_;
  QGuiApplication::clipboard()->clear();
  w.name->setText(Q("会議室"));
  // Selects 議 alone, so there is something to cut and copy but still something left for Select
  // All.
  w.name->setSelection(1, 1);
  struct Case {
    bool readOnly;
    bool clipboard;
    bool cut, copy, paste, all;
  } cases[] = {
      {false, false, true, true, false, true},
      {false, true, true, true, true, true},
      {true, true, false, true, false, true},
  };
  // The rows run in order and the clipboard is not emptied between them, so once a row fills it
  // the later rows must expect it filled. The last row shows that a read-only field refuses Paste
  // even then.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readOnly << c.clipboard);
    w.name->setReadOnly(c.readOnly);
    if (c.clipboard) QGuiApplication::clipboard()->setText(Q("写"));
    w.menus->UpdateEditItems();
    EXPECT_EQ(w.menus->EditOpEnabled(EditOp::Cut), c.cut);
    EXPECT_EQ(w.menus->EditOpEnabled(EditOp::Copy), c.copy);
    EXPECT_EQ(w.menus->EditOpEnabled(EditOp::Paste), c.paste);
    EXPECT_EQ(w.menus->EditOpEnabled(EditOp::SelectAll), c.all);
  }
  // The last row left the field read-only and Cut disabled, so finding Cut enabled after the popup
  // shows that opening the menu works the states out anew.
  w.name->setReadOnly(false);
  Said();
  // The items act on the field the focus was in, also from the open menu.
  QMenu* edit = w.menus->Menu("edit");
  edit->popup(w.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
  EXPECT_TRUE(w.menus->EditOpEnabled(EditOp::Cut)) << "worked out as the menu opened";
  w.menus->Action("Cut1")->trigger();
  edit->close();
  EXPECT_EQ(w.name->text(), Q("会室"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("議"));
  EXPECT_TRUE(SaysLast("切り取り"));
  // From the menu bar too, where the field has lost its selection.
  Key(Qt::Key_Alt);
  ASSERT_EQ(Focus(), w.menus->Bar());
  w.menus->Action("All1")->trigger();
  Key(Qt::Key_Escape);
  // Everything selected: nothing more to select.
  EXPECT_EQ(w.name->selectedText(), Q("会室"));
  w.menus->UpdateEditItems();
  EXPECT_FALSE(w.menus->EditOpEnabled(EditOp::SelectAll));
  // No text control: no edit item.
  w.box->setFocus(Qt::TabFocusReason);
  w.menus->UpdateEditItems();
  EXPECT_FALSE(w.menus->EditOpEnabled(EditOp::Copy));
  EXPECT_FALSE(w.menus->EditOpEnabled(EditOp::SelectAll));
}

}  // namespace
}  // namespace tesma
