// The startup password window on a real data set: setting, changing with the old password, removing,
// the blanks around a password, nothing of it in any file or in speech, and the next start asking.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../main/main_form_fixture.h"
#include "editor_test.h"
#include "editors/password_form.h"

namespace tesma {
namespace {

using test::EditorTest;
using Lines = std::vector<std::string>;

// Drives the startup password window with real key events against a real data set, then checks the
// store, the files and the recorded speech. The fixture opens a new window for each script, so
// what the window asks for depends on the password stored at that moment. Dialog answers are
// queued before the key that triggers them, and the script has to close the window itself. The
// last test goes through the main window instead and starts it twice, to see the password asked
// for.
constexpr char kSecret[] = "kagi42";

// Whether any file under folder holds text, as UTF-8 or CP932 bytes.
bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text) {
  // The search compares raw bytes. The passwords checked here are plain ASCII, which has the same
  // bytes in UTF-8 and CP932, so one search covers both.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && test::ReadBytes(entry.path()).find(text) != std::string::npos) return true;
  }
  return false;
}

class PasswordFormTest : public EditorTest {
 protected:
  void Open(const std::function<void(TPasswordF&)>& script) {
    TPasswordF window(app_, nullptr);
    RunModal(window, script);
  }
  // The password lives in the choice list table under list 0, id 0. Counting its rows shows
  // whether a change or a removal reused that row or added a second one.
  int PasswordRows() { return store_.CountRows("SELECT * FROM SelectTable WHERE selectSyu=0 AND id=0"); }
  void ExpectNothingOfTheSecretKept(const std::string& secret) {
    EXPECT_FALSE(AnyFileHolds(program_.Path(), secret));
    for (const std::string& line : speech_.recorder->Lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
};

TEST_F(PasswordFormTest, ANewPasswordIsStoredWithoutItsBlanksAndOnlyAsADigest) {
  Open([&](TPasswordF& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("起動パスワード設定"));
    EXPECT_EQ(window.Label1()->text(), QStringLiteral("新規パスワード"));
    EXPECT_FALSE(window.Edit2()->isVisible());
    EXPECT_FALSE(window.Button1()->isVisible());
    EXPECT_TRUE(SaysLast("新規パスワードの　文字入力"));
    Key(Qt::Key_Return);  // an empty field does nothing
    EXPECT_TRUE(window.isVisible());
    // Six characters and two blanks give the eight asterisks below: the field still holds the
    // blanks, and they are dropped later.
    Type(" kagi42 ");
    EXPECT_EQ(window.Edit1()->displayText(), QStringLiteral("********"));
    dialogs_.ExpectYesNo(false, "新規パスワードを設定しますか");
    Key(Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    dialogs_.ExpectYesNo(true, "新規パスワードを設定しますか");
    Key(Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(app_.ReturnText(), "パスワード設定 ");
  EXPECT_EQ(PasswordRows(), 1);
  // The password is loaded from the data set before matching, so the checks rest on what was
  // stored and not on what the window held.
  store_.LoadStartupPassword("仕事");
  EXPECT_TRUE(store_.PasswordMatches(kSecret));
  EXPECT_FALSE(store_.PasswordMatches(" kagi4"));
  // The blanks were not part of it: the password alone matches, and so does it with other blanks.
  EXPECT_TRUE(store_.PasswordMatches("  kagi42"));
  ExpectNothingOfTheSecretKept(kSecret);
}

TEST_F(PasswordFormTest, ChangingNeedsTheOldPasswordAndReplacesItInTheSameRow) {
  store_.StorePassword("furui");
  // Queued before the window opens; the wrong first entry uses it up.
  dialogs_.ExpectMessage("パスワードが違います");
  Open([&](TPasswordF& window) {
    EXPECT_EQ(window.Label1()->text(), QStringLiteral("更新パスワード"));
    Type("chigau");
    Key(Qt::Key_Return);
    EXPECT_EQ(dialogs_.ShownPrompts().back().title, "確認");
    EXPECT_EQ(window.Edit1()->text(), QString()) << "emptied for the next try";
    EXPECT_FALSE(window.Edit2()->isVisible());
    Type("furui");
    Key(Qt::Key_Return);
    EXPECT_TRUE(window.Edit2()->isVisible());
    EXPECT_TRUE(window.Label2()->isVisible());
    EXPECT_TRUE(window.Button1()->isVisible());
    EXPECT_FALSE(window.Edit1()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), window.Edit2());
    EXPECT_TRUE(SaysLast("新規パスワードの　文字入力"));
    // The keys go to whatever has the focus, which is now Edit2, so this is the new password.
    Type(kSecret);
    dialogs_.ExpectYesNo(true, "新規パスワードを設定しますか");
    Key(Qt::Key_Return);
  });
  EXPECT_EQ(app_.ReturnText(), "パスワード設定 ");
  EXPECT_EQ(PasswordRows(), 1);
  store_.LoadStartupPassword("仕事");
  EXPECT_TRUE(store_.PasswordMatches(kSecret));
  EXPECT_FALSE(store_.PasswordMatches("furui"));
  ExpectNothingOfTheSecretKept(kSecret);
  ExpectNothingOfTheSecretKept("furui");
}

TEST_F(PasswordFormTest, TheRemoveButtonAsksAndOnlyYesRemoves) {
  // Cancel returns to the window, No closes it with the password kept, and Yes closes it with the
  // password removed.
  struct Case {
    Dialogs::Answer answer;
    bool open;     // the window stays open
    bool removed;  // the password is gone
    const char* returnText;
  } cases[] = {{Dialogs::Answer::Cancel, true, false, ""},
               {Dialogs::Answer::No, false, false, ""},
               {Dialogs::Answer::Yes, false, true, "パスワード解除 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Each case needs a stored password to start from. Yes comes last, so the query after the loop
    // sees the emptied row.
    store_.StorePassword(kSecret);
    Open([&](TPasswordF& window) {
      // The button is hidden until the old password has been accepted, so that comes before the
      // click.
      Type(kSecret);
      Key(Qt::Key_Return);
      dialogs_.ExpectYesNoCancel(c.answer, "パスワードを解除しますか");
      QTest::mouseClick(window.Button1(), Qt::LeftButton);
      EXPECT_EQ(window.isVisible(), c.open);
      // After Cancel the window is still open and would keep the modal run from ending.
      if (c.open) Key(Qt::Key_Escape);
    });
    EXPECT_EQ(app_.ReturnText(), c.returnText);
    EXPECT_EQ(PasswordRows(), 1) << "the row stays, empty when removed";
    EXPECT_EQ(store_.LoadStartupPassword("仕事"), !c.removed);
  }
  EXPECT_EQ(store_.M1db().Select("SELECT SelectStr FROM SelectTable WHERE selectSyu=0").Field("SelectStr"), Value(""));
}

TEST_F(PasswordFormTest, EscapeKeepsThePasswordOfTheDataSet) {
  store_.StorePassword(kSecret);
  Open([&](TPasswordF&) {
    Type(kSecret);
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(app_.ReturnText(), "");
  // The window after it still asks for the old password before a new one.
  Open([&](TPasswordF& window) {
    // This label means a password is stored; without one the window shows 新規パスワード at once.
    EXPECT_EQ(window.Label1()->text(), QStringLiteral("更新パスワード"));
    Key(Qt::Key_Escape);
  });
}

class PasswordMainTest : public MainFormTest {};

TEST_F(PasswordMainTest, APasswordSetFromTheMenuIsAskedAtTheNextStart) {
  MakeDataSet("仕事", {{20050319, 930, "会議"}});
  ASSERT_TRUE(Start().Action("kan1")->isEnabled());
  modals_.Push([&](QWidget& window) {
    auto& form = dynamic_cast<TPasswordF&>(window);
    Commit(form.Edit1(), QString::fromUtf8(kSecret));
    dialogs_.ExpectYesNo(true, "新規パスワードを設定しますか");
    QTest::keyClick(form.Edit1(), Qt::Key_Return);
  });
  Menu("kan1");
  // The first main window is destroyed before the second start, which then has to find the
  // password in the data set.
  form_.reset();

  // Start itself opens the password prompt, so its script is queued first.
  modals_.Push([&](QWidget& window) {
    EXPECT_EQ(app_.OpenMode(), "password");
    auto* edit = window.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    Commit(edit, QString::fromUtf8(kSecret));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_TRUE(Start().Ready());
  // A prompt that never appeared would leave its script pending.
  EXPECT_EQ(modals_.Pending(), 0u);
}

}  // namespace
}  // namespace tesma
