// The message boxes, choosers and the progress window, driven offscreen with keys as a user would.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/files.h"
#include "speech/display_scheme.h"
#include "speech/focus_frame.h"
#include "speech/qt_dialogs.h"
#include "speech/recording_output.h"
#include "speech/window_state.h"
#include "test_support.h"
#include "window_test.h"

namespace tesma {
namespace {

using Lines = test::WindowTest::Lines;

// What a box says as it opens or a button takes the focus.
Lines Announced(const std::string& text) { return {"STOP", "PAUSE", "PRIMARY\t" + text, "SECOND\t" + text}; }

// Runs open, which shows a modal window, and drive once the window is up. A window that never comes
// up fails the test; one that drive leaves open is closed so the test cannot hang.
template <class Window, class Open>
auto WhileShown(Open open, const std::function<void(Window&)>& drive) {
  // Stays false if the window never came up, which is how the check after open() notices it.
  bool driven = false;
  int tries = 0;
  QTimer poll;
  // Looks every 10 ms and gives up after 200 misses, which is about two seconds.
  poll.setInterval(10);
  // The lambda uses this function's locals by reference. That holds because poll is one of them
  // and is destroyed before the function returns.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    if (window == nullptr) {
      if (++tries > 200) poll.stop();
      return;
    }
    // Must stop before drive runs: waiting and sending keys process events, and a further tick
    // would enter this lambda again.
    poll.stop();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    drive(*window);
    driven = true;
    // The window may already be destroyed here, so its pointer is only compared; it is used again
    // only when it is still the active one.
    if (QApplication::activeModalWidget() == window) {
      ADD_FAILURE() << "the window stayed open";
      window->reject();
    }
  });
  // The timer has to run before open() is called, since open() blocks in the window's own event
  // loop and the ticks arrive inside that loop.
  poll.start();
  // Returns once the window is closed. The result is stored, so open must give back a value.
  auto result = open();
  EXPECT_TRUE(driven) << "no such window came up";
  return result;
}

// Holds a visible main window and the dialogs under test. A test opens a box through WhileShown,
// drives it with keys and compares the recorded speech line by line.
class MessageBoxTest : public test::WindowTest {
 protected:
  void SetUp() override { window_.show(); }

  // Made on first use, speaking on whatever speech_ is then.
  QtDialogs& Boxes() {
    if (!boxes_) boxes_.emplace(*speech_.speech);
    return *boxes_;
  }

  QMainWindow window_;
  // As a member of the derived class it is destroyed before the base class's speech_, on which it
  // speaks.
  std::optional<QtDialogs> boxes_;
};

// The captions come in the order of the box's children, which the tests compare with the order
// expected on screen.
QStringList Captions(const QMessageBox& box) {
  QStringList captions;
  for (auto* button : box.findChildren<QPushButton*>()) captions << button->text();
  return captions;
}

TEST_F(MessageBoxTest, YesNoOpensInFrontWithYesAsDefaultAndSpeaksTitleTextAndButton) {
  bool yes = WhileShown<QMessageBox>(
      [&] { return Boxes().YesNo("分類設定を更新しますか"); },
      [&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("確認"));
        EXPECT_EQ(box.text(), QStringLiteral("分類設定を更新しますか"));
        // The flag keeps the box above other windows.
        EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(Captions(box), (QStringList{QStringLiteral("はい"), QStringLiteral("いいえ")}));
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("はい"));
        EXPECT_EQ(QApplication::focusWidget(), box.defaultButton());
        // On opening, the title, the text and the focused button make one announcement; after that
        // a Tab says only the button.
        EXPECT_TRUE(Says(Announced("確認 分類設定を更新しますか はい ボタン")));
        Key(Qt::Key_Tab);
        EXPECT_TRUE(Says(Announced("いいえ ボタン")));
        Key(Qt::Key_Tab);
        // With two buttons the second Tab comes back to the first.
        EXPECT_TRUE(Says(Announced("はい ボタン")));
        Key(Qt::Key_Return);
      });
  EXPECT_TRUE(yes);
}

TEST_F(MessageBoxTest, TheBoxComingBackToTheFrontDoesNotSayItsButtonAgain) {
  WhileShown<QMessageBox>([&] { return Boxes().YesNo("編集中のデータを登録しますか"); },
                          [&](QMessageBox& box) {
                            EXPECT_TRUE(Says(Announced("確認 編集中のデータを登録しますか はい ボタン")));
                            // What a desktop sends when it activates the box after showing it, or gives it back the
                            // front.
                            for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
                              // Each round takes the focus from the button and gives it back for
                              // the same reason. The events go straight to the button, so the
                              // focus itself never moves.
                              QFocusEvent out(QEvent::FocusOut, reason);
                              QFocusEvent in(QEvent::FocusIn, reason);
                              QApplication::sendEvent(box.defaultButton(), &out);
                              QApplication::sendEvent(box.defaultButton(), &in);
                            }
                            // One check after both rounds: neither reason may cause any speech,
                            // not even a STOP.
                            EXPECT_TRUE(Says({}));
                            Key(Qt::Key_Return);
                          });
}

// One sequence of keys with the answer each kind of box must give to it.
struct KeyCase {
  const char* name;
  std::vector<Qt::Key> keys;
  Dialogs::Answer yesNo;        // what YesNo answers (as Yes or No)
  Dialogs::Answer yesNoCancel;  // what YesNoCancel answers
};

TEST_F(MessageBoxTest, KeysAnswerAsOnWindows) {
  using A = Dialogs::Answer;
  // The two kinds differ in two rows. Escape means No where there is no cancel button. Two Tabs
  // wrap round to はい in a box of two buttons, but reach キャンセル in a box of three.
  const KeyCase cases[] = {
      {"Enter", {Qt::Key_Return}, A::Yes, A::Yes},
      {"keypad Enter", {Qt::Key_Enter}, A::Yes, A::Yes},
      {"Y", {Qt::Key_Y}, A::Yes, A::Yes},
      {"N", {Qt::Key_N}, A::No, A::No},
      {"Escape", {Qt::Key_Escape}, A::No, A::Cancel},
      {"Tab Enter", {Qt::Key_Tab, Qt::Key_Return}, A::No, A::No},
      {"Tab Space", {Qt::Key_Tab, Qt::Key_Space}, A::No, A::No},
      {"Tab Tab Enter", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, A::Yes, A::Cancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same keys drive both boxes. In each row only the last key closes the box; the ones
    // before it move the focus.
    auto drive = [&](QMessageBox&) {
      for (Qt::Key key : c.keys) Key(key);
    };
    bool yes = WhileShown<QMessageBox>([&] { return Boxes().YesNo("削除しますか"); }, drive);
    // YesNo gives back a bool, so No and Escape look the same here.
    EXPECT_EQ(yes, c.yesNo == A::Yes);
    // The second argument is the box's title, which the YesNo call above does without.
    EXPECT_EQ(WhileShown<QMessageBox>([&] { return Boxes().YesNoCancel("保存しますか", "終了確認"); }, drive),
              c.yesNoCancel);
  }
}

TEST_F(MessageBoxTest, YesNoCancelShowsItsTitleAndThreeButtonsInWindowsOrder) {
  WhileShown<QMessageBox>([&] { return Boxes().YesNoCancel("変更を保存しますか", "破棄確認"); },
                          [&](QMessageBox& box) {
                            EXPECT_EQ(box.windowTitle(), QStringLiteral("破棄確認"));
                            EXPECT_EQ(Captions(box), (QStringList{QStringLiteral("はい"), QStringLiteral("いいえ"),
                                                                  QStringLiteral("キャンセル")}));
                            // The title passed by the caller is spoken in place of the usual 確認.
                            EXPECT_TRUE(Says(Announced("破棄確認 変更を保存しますか はい ボタン")));
                            Key(Qt::Key_Escape);
                          });
}

TEST_F(MessageBoxTest, MessageSpeaksItsTextAndClosesWithEnterOrEscape) {
  // The text has a line break and something that looks like markup, and both must survive: the
  // break shows up in the record as a backslash and an n, the tags letter for letter.
  const std::string text = "データ 仕事 がエラーです。\r\n<b>no such table</b>";
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    WhileShown<QMessageBox>(
        [&] {
          // Message gives nothing back, while WhileShown stores a result, so the lambda returns a
          // 0 of its own.
          Boxes().Message(text);
          return 0;
        },
        [&](QMessageBox& box) {
          // A text of the user's is shown as it is, never as markup.
          EXPECT_EQ(box.textFormat(), Qt::PlainText);
          EXPECT_EQ(Captions(box), QStringList{QStringLiteral("OK")});
          EXPECT_TRUE(Says(Announced("確認 データ 仕事 がエラーです。\\n<b>no such table</b> OK ボタン")));
          // Y and N are no answers to a message.
          Key(Qt::Key_Y);
          // The box must still be the active one, or the key below would go elsewhere.
          EXPECT_EQ(QApplication::activeModalWidget(), &box);
          Key(key);
        });
  }
}

TEST_F(MessageBoxTest, WithoutSecondReaderTheBoxStillSpeaksOnThePrimaryPath) {
  // Has to come before the first call of Boxes(), which ties the dialogs to the speech present at
  // that moment.
  speech_ = MakeRecordingSpeech(false);
  WhileShown<QMessageBox>([&] { return Boxes().YesNo("削除しますか"); },
                          [&](QMessageBox&) {
                            // Without the second path the PAUSE is missing too, not just the
                            // SECOND line; compare the four lines of Announced.
                            EXPECT_TRUE(Says({"STOP", "PRIMARY\t確認 削除しますか はい ボタン"}));
                            Key(Qt::Key_N);
                          });
}

// Adds a temporary folder for the choosers to open in, and the translation that the spoken control
// names depend on.
class ChooserTest : public MessageBoxTest {
 protected:
  // As the program starts: Qt's own texts in Japanese.
  void SetUp() override {
    MessageBoxTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a missing translation gives
    // this one message instead of many wrong texts.
    ASSERT_TRUE(LoadQtJapanese()) << "Qt's Japanese translation (qt6-translations-l10n) is missing";
  }
  test::TempFolder folder_;
};

TEST_F(ChooserTest, FolderChooserOpensAtThePathAndGivesTheChosenFolder) {
  std::filesystem::create_directory(folder_ / "バックアップ");
  test::WriteBytes(folder_ / "file.txt", "x");
  // Serves both ways: the chooser opens at this path and writes the chosen folder back into it.
  std::string path = folder_.Path().string();
  bool chosen =
      WhileShown<QFileDialog>([&] { return Boxes().ChooseFolder(path); },
                              [&](QFileDialog& dialog) {
                                EXPECT_EQ(dialog.windowTitle(), QStringLiteral("フォルダを選択してください。"));
                                EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder_.Path().string());
                                EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
                                // The file made above is therefore not offered.
                                EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
                                // Without a title from the caller the chooser uses this one, and
                                // says it together with the field that has the focus.
                                EXPECT_TRUE(Says(Announced("フォルダを選択してください。 ディレクトリの　文字入力 ")));
                                // This is the object name Qt gives the name field of its own
                                // dialog. A native chooser of the desktop would have no such
                                // child.
                                auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                ASSERT_NE(name, nullptr);
                                // A bare name is taken relative to the folder the chooser shows,
                                // so the result below is the full path.
                                name->setText(QStringLiteral("バックアップ"));
                                QTest::keyClick(name, Qt::Key_Return);
                              });
  EXPECT_TRUE(chosen);
  EXPECT_EQ(path, (folder_ / "バックアップ").string());
}

TEST_F(ChooserTest, FolderChooserShowsAndSaysTheTitleItIsGiven) {
  std::string path = folder_.Path().string();
  WhileShown<QFileDialog>(
      [&] { return Boxes().ChooseFolder(path, "バックアップするドライブやフォルダの選択"); },
      [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("バックアップするドライブやフォルダの選択"));
        // The given title replaces the default one in the window and in the speech alike.
        EXPECT_TRUE(Says(Announced("バックアップするドライブやフォルダの選択 ディレクトリの　文字入力 ")));
        Key(Qt::Key_Escape);
      });
}

// Tab until the focus is on the control named name; what was said on the way is dropped.
QWidget* TabTo(const QFileDialog& dialog, const char* name) {
  // Stops after 20 Tabs at the latest, so a name that does not exist cannot keep the loop running;
  // what is returned is the control that then has the focus.
  for (int i = 0; i < 20 && QApplication::focusWidget() != dialog.findChild<QWidget*>(QLatin1String(name)); ++i) {
    test::WindowTest::Key(Qt::Key_Tab);
  }
  return QApplication::focusWidget();
}

TEST_F(ChooserTest, TheChooserSaysItsControlsTheItemsTheArrowsReachAndTheFolderItEnters) {
  test::WriteBytes(folder_ / "予定.csv", "a");
  std::filesystem::create_directory(folder_ / "古い");
  test::WriteBytes(folder_ / "古い" / "前年.csv", "b");
  const std::string file = WhileShown<QFileDialog>(
      [&] { return Boxes().ChooseFile("取り込むファイル", folder_.Path().string(), "CSV (*.csv);;すべて (*)"); },
      [&](QFileDialog& dialog) {
        // The file chooser also starts in the name field, but its label differs from the folder
        // chooser's.
        EXPECT_TRUE(SaysPrimary({"取り込むファイル ファイル名(N)の　文字入力 "}));
        Key(Qt::Key_Tab);
        EXPECT_TRUE(SaysPrimary({"ファイルの種類の 選択 CSV (*.csv)"}));
        // In the list of file types an arrow changes the choice at once, and only the new choice
        // is said, without the control's name.
        Key(Qt::Key_Down);
        EXPECT_TRUE(SaysPrimary({"すべて (*)"}));
        // Goes back to the CSV filter. This speaks as well, so after the next Tab only the last
        // text is compared.
        Key(Qt::Key_Up);
        Key(Qt::Key_Tab);
        EXPECT_TRUE(SaysLast("キャンセル ボタン"));
        Key(Qt::Key_Tab);
        EXPECT_TRUE(SaysPrimary({"アドレスの 選択 " + folder_.Path().string()}));
        // The controls between the address and the side bar are passed without checking their
        // speech.
        ASSERT_NE(TabTo(dialog, "sidebar"), nullptr);
        // Empties the record, so that the next check sees only the step into the file list.
        Said();
        Key(Qt::Key_Tab);
        // Entering the list says its name and the current item. The folder stands before the file,
        // and the word フォルダ marks it as one.
        EXPECT_TRUE(SaysPrimary({"ファイル 古い フォルダ"}));
        Key(Qt::Key_Down);
        EXPECT_TRUE(SaysPrimary({"予定.csv"}));
        Key(Qt::Key_Up);
        EXPECT_TRUE(SaysPrimary({"古い フォルダ"}));
        // Return on a folder enters it and leaves the chooser open; what is said is the new
        // folder's full path.
        Key(Qt::Key_Return);
        EXPECT_TRUE(SaysPrimary({(folder_ / "古い").string()}));
        Key(Qt::Key_Down);
        EXPECT_TRUE(SaysPrimary({"前年.csv"}));
        // Return on a file accepts it and closes the chooser.
        Key(Qt::Key_Return);
      });
  EXPECT_EQ(file, (folder_ / "古い" / "前年.csv").string());
}

TEST_F(ChooserTest, WhatIsTypedInTheNameFieldIsReadAsInTheProgramsOwnFields) {
  WhileShown<QFileDialog>(
      [&] { return Boxes().ChooseFile("取り込むファイル", folder_.Path().string(), ""); },
      [&](QFileDialog&) {
        // Drops the opening announcement.
        Said();
        Type("zq");
        // The cursor goes from behind q to between z and q, and the character now to its right, q,
        // is said. Shift with Left then moves over z and selects it.
        Key(Qt::Key_Left);
        Key(Qt::Key_Left, Qt::ShiftModifier);
        // The selection grew by z, then Shift let go says the whole selection.
        EXPECT_TRUE(SaysSecond({"CHAR\tz", "CHAR\tq", "SECOND\t", "CHAR\tq", "SECOND\tz", "SECOND\tz"}));
        Key(Qt::Key_Escape);
      });
}

TEST_F(ChooserTest, BesideAScreenReaderTheChooserSaysOnlyWhatItIsWhenItOpens) {
  SharedWindowState state;
  // Stands for a screen reader running beside the program, which leaves the chooser only its
  // opening announcement.
  state.screenReaderAlongside = true;
  Boxes().FollowWindowState(state);
  test::WriteBytes(folder_ / "予定.csv", "a");
  WhileShown<QFileDialog>([&] { return Boxes().ChooseFile("取り込むファイル", folder_.Path().string(), ""); },
                          [&](QFileDialog& dialog) {
                            // This check empties the record, so the later check for silence covers
                            // all the Tabs on the way to the list as well as the arrow.
                            EXPECT_TRUE(SaysPrimary({"取り込むファイル ファイル名(N)の　文字入力 "}));
                            ASSERT_NE(TabTo(dialog, "treeView"), nullptr);
                            Key(Qt::Key_Down);
                            EXPECT_TRUE(Says({}));
                            Key(Qt::Key_Escape);
                          });
  // The chooser's button texts come from Qt's translation under this context; they must still be
  // in Japanese although the chooser no longer speaks them.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}

TEST_F(ChooserTest, BoxesAndChoosersTakeTheWindowsColoursTextSizeAndFocusFrame) {
  SharedWindowState state;
  // Values that differ from the defaults are needed, or a dialog that ignored the state would pass
  // too.
  state.display = {.colorScheme = 5, .zoomLevel = 4};
  Boxes().FollowWindowState(state);
  // Shared by the box and the chooser, and called while each is open, since the frame is compared
  // with the control that has the focus at that moment.
  auto expectScheme = [&](QWidget& window) {
    EXPECT_EQ(window.palette().color(QPalette::Window), BackColor(5));
    EXPECT_EQ(window.palette().color(QPalette::WindowText), ForeColor(5));
    EXPECT_EQ(window.palette().color(QPalette::Highlight), FocusColor(5));
    EXPECT_EQ(window.font().pointSize(), FontSize(4));
    FocusFrame* frame = nullptr;
    // Only direct children are searched: the frame has to belong to the window itself and not to
    // one of its controls.
    for (QObject* child : window.children()) {
      if (auto* f = dynamic_cast<FocusFrame*>(child)) frame = f;
    }
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Framed(), QApplication::focusWidget());
  };
  WhileShown<QMessageBox>([&] { return Boxes().YesNo("削除しますか"); },
                          [&](QMessageBox& box) {
                            expectScheme(box);
                            Key(Qt::Key_N);
                          });
  WhileShown<QFileDialog>([&] { return Boxes().ChooseFile("取り込むファイル", folder_.Path().string(), ""); },
                          [&](QFileDialog& dialog) {
                            expectScheme(dialog);
                            auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
                            ASSERT_NE(files, nullptr);
                            // An item view paints its rows on the Base colour, not on Window, so
                            // it needs a check of its own.
                            EXPECT_EQ(files->palette().color(QPalette::Base), BackColor(5));
                            Key(Qt::Key_Escape);
                          });
}

TEST_F(ChooserTest, ABoxAtTheLargestTextSizeStaysOnTheScreenWithItsButtons) {
  SharedWindowState state;
  // Called once for both rounds. The dialogs keep following this object, so the zoom set in the
  // loop takes effect on the next box, and the object must outlive every box shown.
  Boxes().FollowWindowState(state);
  for (int zoom : {4, 8}) {
    SCOPED_TRACE(zoom);
    state.display.zoomLevel = zoom;
    WhileShown<QMessageBox>([&] { return Boxes().YesNo("週間、月間、年間表示の時は追加が出来ませんがよろしいですか"); },
                            [&](QMessageBox& box) {
                              const QRect screen = box.screen()->availableGeometry();
                              // The frame geometry includes the title bar and borders, so the
                              // whole window has to fit, not just its contents.
                              EXPECT_LE(box.frameGeometry().height(), screen.height());
                              EXPECT_LE(box.frameGeometry().width(), screen.width());
                              // Made smaller only as far as it must.
                              if (zoom == 4) {
                                // At zoom 4 the box fits as it is, and its text must keep the full
                                // size.
                                EXPECT_EQ(box.font().pointSize(), FontSize(4));
                              }
                              // At zoom 8 the text may be reduced to fit, but it must stay larger
                              // than at zoom 1.
                              EXPECT_GT(box.font().pointSize(), FontSize(1));
                              Key(Qt::Key_N);
                            });
  }
}

TEST_F(ChooserTest, CancelledFolderChooserLeavesThePath) {
  std::string path = folder_.Path().string();
  bool chosen =
      WhileShown<QFileDialog>([&] { return Boxes().ChooseFolder(path); }, [&](QFileDialog&) { Key(Qt::Key_Escape); });
  EXPECT_FALSE(chosen);
  // The path is written only when a folder was chosen; a caller can go on using its old value
  // after a cancel.
  EXPECT_EQ(path, folder_.Path().string());
}

TEST_F(ChooserTest, FileChooserUsesTheCallersTitleFolderAndFilter) {
  test::WriteBytes(folder_ / "予定.csv", "a");
  test::WriteBytes(folder_ / "メモ.txt", "b");
  std::string file = WhileShown<QFileDialog>(
      [&] { return Boxes().ChooseFile("取り込むファイル", folder_.Path().string(), "CSV (*.csv);;すべて (*)"); },
      [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("取り込むファイル"));
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder_.Path().string());
        // The caller's one string is split at the double semicolons into two filters.
        EXPECT_EQ(dialog.nameFilters(), (QStringList{QStringLiteral("CSV (*.csv)"), QStringLiteral("すべて (*)")}));
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("予定.csv"));
        QTest::keyClick(name, Qt::Key_Return);
      });
  EXPECT_EQ(file, (folder_ / "予定.csv").string());
  // A cancelled file chooser gives back an empty string, which is the only sign of the cancel its
  // caller gets.
  EXPECT_EQ(WhileShown<QFileDialog>([&] { return Boxes().ChooseFile("取り込むファイル", folder_.Path().string(), ""); },
                                    [&](QFileDialog&) { Key(Qt::Key_Escape); }),
            "");
}

QProgressDialog* ShownProgress() {
  // The search runs over the windows first and then over all widgets, so a progress window that is
  // not listed among the top-level ones is found too. Hidden ones are passed over, and null means
  // that none is showing.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = qobject_cast<QProgressDialog*>(w); p != nullptr && p->isVisible()) return p;
  }
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* p = qobject_cast<QProgressDialog*>(w); p != nullptr && p->isVisible()) return p;
  }
  return nullptr;
}

TEST_F(ChooserTest, CopyProgressSaysOnceWhatItDoesAndStopsWhenCancelled) {
  // Unlike the boxes, this call returns while the window is showing, so the test needs no
  // WhileShown. The window lasts as long as the returned object.
  auto progress = Boxes().ShowCopyProgress("バックアップ中");
  QProgressDialog* dialog = ShownProgress();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("バックアップ中"));
  EXPECT_TRUE(Says(Announced("バックアップ中")));
  // The arguments are the text to show, the number done and the total. True tells the copy to go
  // on.
  EXPECT_TRUE(progress->Step("dat/仕事/YoteiTable.dat", 1, 4));
  EXPECT_EQ(dialog->labelText(), QStringLiteral("dat/仕事/YoteiTable.dat"));
  EXPECT_EQ(dialog->value(), 1);
  EXPECT_EQ(dialog->maximum(), 4);
  // Steps change the window without a word: the title was said once, and the file names are only
  // shown.
  EXPECT_TRUE(speech_.recorder->Lines().empty());

  // The dialog's only push button is the cancel button, so no name is needed to find it.
  auto* cancel = dialog->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));
  QTest::mouseClick(cancel, Qt::LeftButton);
  // The click is remembered until the copy asks at its next step.
  EXPECT_FALSE(progress->Step("dat/仕事/SelectTable.dat", 2, 4));
  // Letting go of the object must take the window off the screen.
  progress.reset();
  EXPECT_EQ(ShownProgress(), nullptr);
}

TEST_F(ChooserTest, CancellingTheProgressWindowStopsARealCopy) {
  std::filesystem::create_directories(folder_ / "dat" / "仕事");
  // Several files give the copy more than one step at which it can notice the cancel.
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) test::WriteBytes(folder_ / "dat" / "仕事" / name, "x");
  std::filesystem::create_directory(folder_ / "copy");

  auto progress = Boxes().ShowCopyProgress("コピー中");
  // The click lands while the copy lets the window handle its events.
  QTimer::singleShot(0, [] {
    // Runs from the event loop, so the window is looked up only then. If none were showing,
    // nothing would be cancelled and the expectation below would fail.
    if (QProgressDialog* dialog = ShownProgress()) dialog->cancel();
  });
  // A cancel is reported as an error code of its own, distinct from the 0 of a finished copy.
  EXPECT_EQ(ShellCopy(folder_ / "dat", folder_ / "copy", progress.get()), ECANCELED);

  // A new window starts without the earlier cancel, although the first object still exists. The
  // copy goes to the same destination, over whatever the stopped one left there.
  auto whole = Boxes().ShowCopyProgress("コピー中");
  EXPECT_EQ(ShellCopy(folder_ / "dat", folder_ / "copy", whole.get()), 0);
  // The source folder itself is copied into the destination, so dat appears below copy.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "copy" / "dat" / "仕事" / "c.dat"));
}

}  // namespace
}  // namespace tesma
