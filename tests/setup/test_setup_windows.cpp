// The setup program's windows driven by keys offscreen, speech recorded on the second path (the only
// one the setup program speaks on): the menu of items, the agreement and the installation.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "common/shell.h"
#include "common/sjis.h"
#include "recording_shell.h"
#include "setup/exclusion_list.h"
#include "setup/install_form.h"
#include "setup/license_form.h"
#include "setup/setup_menu_form.h"
#include "speech/modal.h"
#include "speech/recording_output.h"
#include "speech/scripted_dialogs.h"
#include "test_support.h"
#include "window_test.h"

namespace tesma::setup {
namespace {
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Gives UTF-8, the encoding the narrow literals in these tests are compared in.
std::string S(const QString& text) { return text.toStdString(); }

// The text is given in UTF-8 and stored as Shift_JIS bytes, the encoding the setup program reads
// its ini files in.
void WriteIni(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  test::WriteBytes(file, Cp932Encode(text));
}

// Two places have a box and a shortcut: the desktop and the start menu. The third place has no
// ChkBox line, so its box stays hidden. The empty line after each ShortCut1 ends that list, and
// the agreement stands after [END], where it runs to the end of the file.
constexpr char kTesmaIni[] =
    "[AppPh]\r\n0=テスマ2\r\n[カスタム]\r\nSET=1\r\n[デスクトップ]\r\nChkBox=1\r\nShortCut1=テスマ2,tesma2\r\n\r\n"
    "[スタートメニュー]\r\nChkBox=1\r\nShortCut1=テスマ2,tesma2\r\n\r\n[END]\r\n[lisence]\r\n使用許諾\r\n二行目\r\n";

// Each test opens the menu on a small medium built in a temporary folder, queues one script per
// modal window in the order the windows will open, and presses Space on an item. That key press
// returns only when the windows it opened are closed, so the checks after it see the finished
// result.
class SetupWindowsTest : public test::WindowTest {
 protected:
  void SetUp() override {
    // As Halvex makes its voice: no primary path, the second reader recording.
    auto second = std::make_unique<LineOutput>(speech_.recorder, SpeechPath::Second);
    voice_ = std::make_unique<Speech>(nullptr, std::move(second));
    voice_->VoiceInit();
    context_.speech = voice_.get();
    context_.dialogs = &dialogs_;
    context_.shared = &shared_;
    // Both the medium and the home folder lie inside the temporary folder, so an installation
    // writes nothing outside it.
    environment_.setupFolder = folder_ / "medium";
    environment_.home = folder_ / "home";
    environment_.shortcuts = {folder_ / "home/Desktop", folder_ / "home/apps", folder_ / "home/apps/programs"};
    // The key in this file and the key the list is enciphered with in the next statement must be
    // the same, because a list read with another key is refused.
    WriteIni(environment_.setupFolder / kSetupIni, "[除外リスト]\r\n鍵=hlvxkey\r\n");
    WriteExclusionList(environment_.setupFolder / kExclusionFile, {"Haset.ini"}, "hlvxkey");
    WriteIni(Medium() / "テスマ2/Shortcut.ini", kTesmaIni);
    fs::create_directories(Medium() / "テスマ2/Program");
    // Of these two files one is to be copied and the other is on the exclusion list, so a single
    // installation shows both outcomes.
    test::WriteBytes(Medium() / "テスマ2/Program/tesma2", "program");
    test::WriteBytes(Medium() / "テスマ2/Program/Haset.ini", "shipped");
    WriteIni(Medium() / "A道具/Shortcut.ini", "[lisence]\r\n");
    // By name readme.txt comes before run1 and run2, but only those two get the execute permission
    // below. The program to start is therefore run1, the first by name that can be run.
    for (const char* name : {"readme.txt", "run2", "run1"}) test::WriteBytes(Medium() / "A道具" / name, name);
    fs::permissions(Medium() / "A道具/run1", fs::perms::owner_all);
    fs::permissions(Medium() / "A道具/run2", fs::perms::owner_all);
    // A folder without Shortcut.ini is no item and must not get a button.
    fs::create_directories(Medium() / "空のフォルダ");
  }
  void TearDown() override {
    menu_.reset();
    WindowTest::TearDown();
  }
  fs::path Medium() const { return environment_.setupFolder; }

  // A second call replaces the menu, and the reference from the first call is then no longer
  // valid. The wait is needed because Qt reports a focus widget only while a window is active.
  Tmainf& OpenMenu() {
    menu_ = std::make_unique<Tmainf>(context_, shell_, environment_);
    menu_->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
    return *menu_;
  }
  // The second path's texts once nothing more is said; the primary path must have said nothing.
  Lines SaidSecond() {
    // Said() hands over the record and starts it afresh, so both paths are taken from this one
    // call.
    const Lines record = Said();
    EXPECT_TRUE(PrimaryOf(record).empty());
    Lines said;
    // Cuts off the tag before the first tab: "SECOND\tA道具の 確認" becomes "A道具の 確認". A line without a
    // tab stays whole, since npos + 1 is 0.
    for (const std::string& line : SecondOf(record)) said.push_back(line.substr(line.find('\t') + 1));
    return said;
  }
  // W must be named by the caller, as it cannot be deduced from a lambda. Scripts have to be
  // pushed before the key that opens their window.
  template <class W>
  void OnWindow(std::function<void(W&)> script) {
    // The script is copied because this function has returned long before the window opens. What
    // the script itself captures by reference must live until then.
    modals_.Push([script](QWidget& window) {
      auto* w = dynamic_cast<W*>(&window);
      // Ends this script only; the test goes on with the failure recorded.
      ASSERT_NE(w, nullptr);
      script(*w);
    });
  }
  static QPushButton* Button(QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromUtf8(name));
  }
  static QCheckBox* Box(QWidget& window, int n) {
    return window.findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(n));
  }

  // Declared first and so destroyed last, after the menu and the voice.
  test::TempFolder folder_;
  std::unique_ptr<Speech> voice_;
  SharedWindowState shared_;
  WindowContext context_;
  SetupEnvironment environment_;
  test::RecordingShell shell_;
  std::unique_ptr<Tmainf> menu_;
};

TEST_F(SetupWindowsTest, TheMenuHasAButtonPerItemInNameOrderThenExit) {
  Tmainf& menu = OpenMenu();
  EXPECT_EQ(menu.windowTitle(), QStringLiteral("メインメニュー Ver.3.02"));
  EXPECT_NE(menu.findChild<QLabel*>(QStringLiteral("Label1")), nullptr);
  const QList<QPushButton*> buttons = menu.findChildren<QPushButton*>();
  // Two items and the exit button.
  ASSERT_EQ(buttons.size(), 3) << "the folder without Shortcut.ini has none";
  const char* captions[] = {"A道具", "テスマ2", "終了"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(captions[i]);
    QPushButton* b = buttons[i];
    EXPECT_EQ(S(b->text()), captions[i]);
    // The rows are 60 apart and 50 high, which leaves a gap of 10: the tops are at 20, 80 and 140.
    EXPECT_EQ(b->geometry(), QRect(20, 20 + 60 * i, menu.width() - 50, 50));
    // Tags count from 1, while the list of buttons counts from 0. The exit button's tag is left
    // unchecked.
    if (i < 2) {
      EXPECT_EQ(b->property("Tag").toInt(), i + 1);
    }
  }
  EXPECT_EQ(QApplication::focusWidget(), buttons[0]);
  // The first item is spoken on opening, without any key, because it gets the focus.
  EXPECT_EQ(SaidSecond(), (Lines{"A道具の 確認"}));
  Key(Qt::Key_Tab);
  EXPECT_EQ(SaidSecond(), (Lines{"テスマ2の 確認"}));
  Key(Qt::Key_Tab);
  Key(Qt::Key_Space);
  EXPECT_FALSE(menu.isVisible()) << "終了 closes the menu";
}

TEST_F(SetupWindowsTest, AMediumWithoutItemsShowsOnlyExit) {
  fs::remove_all(Medium() / "A道具");
  fs::remove_all(Medium() / "テスマ2");
  Tmainf& menu = OpenMenu();
  // The folder without Shortcut.ini is still on the medium, so this also shows that it alone
  // yields no item.
  const QList<QPushButton*> buttons = menu.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(S(buttons[0]->text()), "終了");
  EXPECT_EQ(QApplication::focusWidget(), buttons[0]);
}

TEST_F(SetupWindowsTest, AgreeingToAnItemWithoutProgramStartsItsFirstProgramInstead) {
  Tmainf& menu = OpenMenu();
  // Drops what the menu said on opening, so that the script below sees only the agreement window's
  // speech.
  SaidSecond();
  OnWindow<TForm2>([&](TForm2& w) {
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ライセンス"));
    auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), QString()) << "no agreement text: an empty memo";
    // The window says its title, a space and the memo's text. With no text only the title and the
    // space remain.
    EXPECT_EQ(SaidSecond(), (Lines{"ライセンス "}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(SaidSecond(), (Lines{"同意するの 確認"}));
    Key(Qt::Key_Space);
  });
  Key(Qt::Key_Space);
  // The item has no Program folder, so nothing is installed and no installation window needs a
  // script.
  EXPECT_EQ(shell_.opened, (Lines{(Medium() / "A道具/run1").string()}));
  EXPECT_FALSE(menu.isVisible());

  // Without a program of its own the item's folder is opened.
  fs::remove(Medium() / "A道具/run1");
  // Only readme.txt and Shortcut.ini are left, and neither can be run.
  fs::remove(Medium() / "A道具/run2");
  shell_.opened.clear();
  // The first menu closed itself after the agreement, so a new one is needed to choose the item
  // again.
  OpenMenu();
  OnWindow<TForm2>([&](TForm2& w) { Button(w, "Button1")->click(); });
  Key(Qt::Key_Space);
  EXPECT_EQ(shell_.opened, (Lines{(Medium() / "A道具").string()}));
}

TEST_F(SetupWindowsTest, DisagreeingEndsWithoutInstalling) {
  Tmainf& menu = OpenMenu();
  menu.ItemButtons()[1]->setFocus();
  OnWindow<TForm2>([&](TForm2& w) {
    auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    // The file's line ends are CR LF; the memo gives them back as a single line feed.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("使用許諾\n二行目"));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    // From the memo the first Tab reaches the agree button and the second this one.
    EXPECT_EQ(S(QApplication::focusWidget()->objectName()), "Button2");
    Key(Qt::Key_Return);
  });
  Key(Qt::Key_Space);
  EXPECT_FALSE(menu.isVisible());
  EXPECT_FALSE(fs::exists(environment_.home / "テスマ2"));
  EXPECT_TRUE(shell_.opened.empty());
}

TEST_F(SetupWindowsTest, StandardInstallWithTheDesktopBoxCleared) {
  Tmainf& menu = OpenMenu();
  menu.ItemButtons()[1]->setFocus();
  SaidSecond();
  OnWindow<TForm2>([&](TForm2& w) {
    // A line break appears in the record as a backslash and an n.
    EXPECT_EQ(SaidSecond(), (Lines{"ライセンス 使用許諾\\n二行目"}));
    Button(w, "Button1")->setFocus();
    EXPECT_EQ(SaidSecond(), (Lines{"同意するの 確認"}));
    Key(Qt::Key_Space);
  });
  const fs::path folder = environment_.home / "テスマ2";
  OnWindow<TForm1>([&](TForm1& w) {
    EXPECT_EQ(w.windowTitle(), QStringLiteral("テスマ2のインストール"));
    EXPECT_TRUE(Button(w, "Button2")->isVisible()) << "SET=1 offers the custom install";
    EXPECT_TRUE(Box(w, 1)->isVisible());
    EXPECT_FALSE(Box(w, 3)->isVisible()) << "no ChkBox line: hidden";
    // Only the first text has a fixed place; the window's title is looked for anywhere in what was
    // said.
    const Lines opening = SaidSecond();
    EXPECT_EQ(opening.front(), "標準インストールの 確認");
    EXPECT_NE(std::find(opening.begin(), opening.end(), "テスマ2のインストール "), opening.end());
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Box(w, 1));
    EXPECT_EQ(SaidSecond(),
              (Lines{"カスタムインストールの 確認", "デスクトップにショートカットを作成の　切り替え ﾁｪｯｸ "}));
    Key(Qt::Key_Space);
    EXPECT_FALSE(Box(w, 1)->isChecked());
    EXPECT_EQ(SaidSecond().back(), "デスクトップにショートカットを作成の　切り替え ﾁｪｯｸ ﾅｼ ");
    // The answers are queued before the click because the click runs the whole installation,
    // questions included, before it returns.
    dialogs_.ExpectYesNo(true, "標準インストール先" + folder.string() + "にインストールしますか")
        .ExpectMessage("インストールが完了しました");
    Button(w, "Button1")->click();
    // No key closes the window here: after a successful installation it closes by itself, or the
    // Space below would not return.
    EXPECT_TRUE(w.Installed());
  });
  Key(Qt::Key_Space);
  EXPECT_FALSE(menu.isVisible());
  EXPECT_EQ(test::ReadBytes(folder / "tesma2"), "program");
  EXPECT_FALSE(fs::exists(folder / "Haset.ini")) << "an excluded name";
  // This file is not on the medium; the installation makes it.
  EXPECT_TRUE(fs::exists(folder / "portable"));
  // The cleared desktop box suppresses its shortcut, while the start menu's box was left ticked
  // and gives one.
  EXPECT_FALSE(fs::exists(environment_.shortcuts.desktop / "テスマ2.desktop"));
  EXPECT_TRUE(fs::exists(environment_.shortcuts.applications / "テスマ2.desktop"));
}

TEST_F(SetupWindowsTest, CustomInstallMakesTheItemsFolderInsideTheChosenOne) {
  OpenMenu().ItemButtons()[1]->setFocus();
  const fs::path chosen = folder_ / "chosen";
  fs::create_directories(chosen);
  OnWindow<TForm2>([&](TForm2& w) { Button(w, "Button1")->click(); });
  OnWindow<TForm1>([&](TForm1& w) {
    // The question refused at each step leaves nothing installed.
    dialogs_.ExpectFolder("");
    Button(w, "Button2")->click();
    ASSERT_FALSE(dialogs_.ShownPrompts().empty());
    EXPECT_EQ(dialogs_.ShownPrompts().back().title, "インストールするドライブやフォルダの選択");
    // The folder is chosen but the first question is answered with no, so not even the item's
    // folder may be made.
    dialogs_.ExpectFolder(chosen.string())
        .ExpectYesNo(false, chosen.string() + "にテスマ2を作成し、その中にインストールしますか");
    Button(w, "Button2")->click();
    EXPECT_FALSE(fs::exists(chosen / "テスマ2"));
    // Both questions are answered with yes. The destination is the item's folder inside the chosen
    // one, not the chosen folder itself.
    dialogs_.ExpectFolder(chosen.string())
        .ExpectYesNo(true)
        .ExpectYesNo(true, "インストール先を" + (chosen / "テスマ2").string() + "に決定しますか")
        .ExpectMessage("インストールが完了しました");
    Button(w, "Button2")->click();
  });
  Key(Qt::Key_Space);
  EXPECT_EQ(test::ReadBytes(chosen / "テスマ2/tesma2"), "program");
  // The boxes were not touched, so the desktop shortcut is made here.
  EXPECT_TRUE(fs::exists(environment_.shortcuts.desktop / "テスマ2.desktop"));
}

TEST_F(SetupWindowsTest, WithoutTheExclusionListTheInstallStopsWithAMessage) {
  fs::remove(Medium() / kExclusionFile);
  // This ini has neither SET nor ChkBox lines, so the custom button and the boxes are hidden.
  WriteIni(Medium() / "テスマ2/Shortcut.ini", "[AppPh]\r\n0=テスマ2\r\n");
  OpenMenu().ItemButtons()[1]->setFocus();
  OnWindow<TForm2>([&](TForm2& w) { Button(w, "Button1")->click(); });
  OnWindow<TForm1>([&](TForm1& w) {
    EXPECT_FALSE(Button(w, "Button2")->isVisible()) << "no custom install without SET=1";
    EXPECT_FALSE(Box(w, 1)->isVisible());
    // The destination is accepted first; the failure comes after that, as a message whose text is
    // checked below.
    dialogs_.ExpectYesNo(true).ExpectMessage();
    Button(w, "Button1")->click();
    EXPECT_FALSE(w.Installed());
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(dialogs_.ShownPrompts().back().text.find("setupteigi.dat がありません"), std::string::npos);
    // After a failure the window stays open, and the script has to close it for the Space below to
    // return.
    Key(Qt::Key_Escape);
  });
  Key(Qt::Key_Space);
  EXPECT_FALSE(fs::exists(environment_.home / "テスマ2/tesma2"));
}

}  // namespace
}  // namespace tesma::setup
