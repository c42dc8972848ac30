// The prompt window in each of its modes, driven by keys with recorded speech and scripted boxes.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "app_window_test.h"
#include "entry/input_form.h"
#include "speech/display_scheme.h"

namespace tesma {
namespace {

// Runs the prompt window modally, one mode at a time, and checks what it shows, says and hands
// back. A test puts the mode into app_.OpenMode() and the given text into app_.ReturnText(); the
// answer comes back in the same ReturnText() and in session.inputData.idNo, 1 for confirmed and 0
// for given up. Each script ends with a key that closes the window, and results are read after
// Open returns. Message boxes are scripted on dialogs_ before the key that raises them. The
// password tests add a data set with a stored password to the same fixture.
QString Q(const char* text) { return QString::fromUtf8(text); }
std::string S(const QString& text) { return text.toStdString(); }

class InputFormTest : public test::AppWindowTest {
 protected:
  // Opens the prompt in mode with ReturnText given and runs script while it is on the screen.
  void Open(const std::string& mode, const std::string& given, const std::function<void(TInputF&)>& script) {
    // Both values have to be in place before the window is built, because it takes them over on
    // opening; by the time script runs, ReturnText is already empty.
    app_.OpenMode() = mode;
    app_.ReturnText() = given;
    TInputF window(app_);
    RunModal(window, script);
  }

  // The outcome of typing text and pressing Enter.
  struct Outcome {
    std::string returnText;
    int idNo;
  };
  // Only for input that Enter accepts. A refused text would keep the window up and fail the
  // visibility check.
  Outcome Enter(const std::string& mode, const std::string& given, const char* typed) {
    // 7 is neither of the two results, 0 and 1, so a value the window forgot to write cannot pass
    // for an answer.
    app_.session.inputData.idNo = 7;
    Open(mode, given, [&](TInputF& window) {
      // end(false) moves the caret without marking anything, so typed is appended to given and
      // does not replace it.
      window.Edit1()->end(false);
      Type(typed);
      Key(Qt::Key_Return);
      EXPECT_FALSE(window.isVisible()) << "Enter left the window open";
    });
    return {app_.ReturnText(), app_.session.inputData.idNo};
  }
};

// idNo is preset to 7 and already reads 0 inside the script, so it is opening that resets it and
// not Escape. The two jump modes are given a date but still start with an empty field.
TEST_F(InputFormTest, EachModeSetsItsCaptionLabelWidthAndInitialText) {
  struct Case {
    const char* mode;
    const char* given;
    const char* caption;
    const char* label;
    int width;
    const char* text;
  } cases[] = {
      {"項目名", "件名", "訂正 項目名", "項目名", 300, "件名"},
      {"選択名", "仕事", "訂正 選択名", "選択名", 700, "仕事"},
      {"日にち指定ジャンプ", "20080301", "日にち指定ジャンプ", "日にち指定ジャンプ", 200, ""},
      {"年月日指定ジャンプ", "20080301", "年月日指定ジャンプ", "年月日指定ジャンプ", 200, ""},
      {"password", "", "パスワード - テスマ2", "パスワード", 180, ""},
      {"エディタ名", "gedit", "エディタ名設定 - テスマ2", "エディタ名", 400, "gedit"},
      {"パス", "/usr/bin/gedit", "パス設定 - テスマ2", "パス", 400, "/usr/bin/gedit"},
      {"ｵﾌﾟｼｮﾝ", "--new-window", "ｵﾌﾟｼｮﾝ設定 - テスマ2", "ｵﾌﾟｼｮﾝ", 400, "--new-window"},
  };
  // Zoom level 5 would make fields 32 points; the prompt keeps its own sizes but takes the colours.
  app_.shared.display = {4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    app_.session.inputData.idNo = 7;
    Open(c.mode, c.given, [&](TInputF& window) {
      QLabel* label = window.Label1();
      QLineEdit* edit = window.Edit1();
      EXPECT_EQ(S(window.windowTitle()), c.caption);
      EXPECT_EQ(S(label->text()), c.label);
      EXPECT_EQ(S(edit->text()), c.text);
      EXPECT_EQ(app_.ReturnText(), "") << "ReturnText is emptied once read";
      EXPECT_EQ(app_.session.inputData.idNo, 0);
      EXPECT_EQ(label->pos(), QPoint(20, 23));
      EXPECT_EQ(label->font().pointSize(), 21);
      EXPECT_EQ(edit->font().pointSize(), 27);
      // The positions add up from the left edge. With a label 100 pixels wide, the field of 項目名
      // starts at 20 + 100 + 10 = 130, and the window is 130 + 300 + 30 = 460 wide.
      EXPECT_EQ(edit->x(), 20 + label->width() + 10);
      EXPECT_EQ(edit->y(), 20);
      EXPECT_EQ(edit->width(), c.width);
      EXPECT_EQ(window.width(), edit->x() + c.width + 30);
      EXPECT_GT(label->width(), 0);
      EXPECT_EQ(edit->palette().color(QPalette::Text), ForeColor(4));
      EXPECT_EQ(edit->palette().color(QPalette::Base), BackColor(4));
      EXPECT_EQ(label->palette().color(QPalette::WindowText), ForeColor(4));
      // c.mode is a plain character pointer; wrapping it in std::string compares the characters
      // and not the addresses.
      EXPECT_EQ(edit->echoMode(), std::string(c.mode) == "password" ? QLineEdit::Password : QLineEdit::Normal);
      Key(Qt::Key_Escape);
    });
    EXPECT_EQ(app_.ReturnText(), "");
    EXPECT_EQ(app_.session.inputData.idNo, 0);
  }
}

// Opening speaks the window caption, here 訂正 項目名, while a later focus speaks the bare label 項目名.
// The two sentences also place their blanks differently, so they can't share one expected text.
TEST_F(InputFormTest, OpeningSaysTheCaptionAndTextAndFocusSaysTheLabel) {
  Open("項目名", "会議", [&](TInputF& window) {
    EXPECT_EQ(speech_.recorder->Lines().front(), "STOP") << "speech stops when the window opens";
    EXPECT_TRUE(SaysPrimary({"訂正 項目名の　文字入力会議"}));
    EXPECT_EQ(window.Edit1()->selectedText(), QString()) << "nothing is selected on opening";
    // Qt sends no focus-in event to a widget that already has the focus, so it is taken away
    // before it is given back.
    window.Edit1()->clearFocus();
    window.Edit1()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(SaysPrimary({"項目名の 文字入力 会議"}));
    Key(Qt::Key_Escape);
  });
}

// The limit counts CP932 bytes: two for a full-width character, one for ASCII and for half-width
// katakana. 項目名 takes 12 bytes of input, so six full-width characters or twelve half-width ones.
// In the last case 28 letters plus あ make 30 bytes, and い finds no room.
TEST_F(InputFormTest, NameFieldsHoldTheirLimitInCp932Bytes) {
  struct Case {
    const char* trace;
    const char* mode;
    const char* given;
    std::function<void(QLineEdit*)> input;
    const char* held;
  } cases[] = {
      {"12 bytes of full-width text fit", "項目名", "", [](QLineEdit*) { Type("会議室予約日"); }, "会議室予約日"},
      {"the seventh full-width character does not", "項目名", "", [](QLineEdit*) { Type("あいうえおかき"); },
       "あいうえおか"},
      {"half-width katakana take one byte each", "項目名", "", [](QLineEdit*) { Type("ﾃｽﾄﾃｽﾄﾃｽﾄﾃｽﾄﾃ"); },
       "ﾃｽﾄﾃｽﾄﾃｽﾄﾃｽﾄ"},
      {"an input-method commit keeps what fits", "項目名", "", [](QLineEdit*) { Commit("会議室の予約確認"); },
       "会議室の予約"},
      {"typing inside a full field changes nothing", "項目名", "会議室予約日",
       [](QLineEdit* edit) {
         // Position 2 lies inside the six characters. An insertion there must not push the last
         // character out to make room.
         edit->setCursorPosition(2);
         Type("x");
       },
       "会議室予約日"},
      {"a field of 30 bytes", "選択名", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa", [](QLineEdit*) { Type("あい"); },
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaあ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    Open(c.mode, c.given, [&](TInputF& window) {
      c.input(window.Edit1());
      EXPECT_EQ(S(window.Edit1()->text()), c.held);
      Key(Qt::Key_Return);
    });
    EXPECT_EQ(app_.ReturnText(), c.held);
    EXPECT_EQ(app_.session.inputData.idNo, 1);
  }
}

// The limit on typing and the cut on return are separate. 項目名 stops typing at 12 bytes, yet the 18
// letters A to R given by the opener come back as the 16 letters A to P. In the same way 31 digits
// given to 選択名 come back as 30.
TEST_F(InputFormTest, EnterConfirmsTheNameAndEditorModes) {
  struct Case {
    const char* mode;
    const char* given;
    const char* typed;
    const char* returned;
  } cases[] = {
      {"項目名", "", "", ""},  // an empty name is confirmed too
      // A longer name from the opener is shown whole and returned cut to 16 bytes.
      {"項目名", "ABCDEFGHIJKLMNOPQR", "", "ABCDEFGHIJKLMNOP"},
      {"選択名", "0123456789012345678901234567890", "", "012345678901234567890123456789"},
      {"エディタ名", "", "gedit", "gedit"},
      {"パス", "/usr/bin/gedit", "", "/usr/bin/gedit"},
      {"ｵﾌﾟｼｮﾝ", "", "--new-window 'a b'", "--new-window 'a b'"},
      {"ｵﾌﾟｼｮﾝ", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.given + c.typed);
    Outcome outcome = Enter(c.mode, c.given, c.typed);
    EXPECT_EQ(outcome.returnText, c.returned);
    EXPECT_EQ(outcome.idNo, 1);
  }
}

TEST_F(InputFormTest, EscapeLeavesNoResult) {
  // Starting from 1, the value for confirmed, shows that the window itself puts the 0 there.
  app_.session.inputData.idNo = 1;
  Open("項目名", "会議", [&](TInputF& window) {
    Type("室");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(app_.ReturnText(), "");
  EXPECT_EQ(app_.session.inputData.idNo, 0);
}

// The first mode counts days from the given 20080301: -1 lands on the leap day 20080229, and 366
// passes a full year of 365 days to 20090302. Letters are skipped, so abc counts as 0 days and -a3
// as minus 3. The second mode reads a date, with or without slashes. Four digits are month and
// day, and their year is 2024, not the 2008 of the given date.
TEST_F(InputFormTest, JumpModesReturnTheDateOrRefuseIt) {
  struct Case {
    const char* mode;
    const char* typed;
    const char* returned;  // empty: refused with the date message
  } cases[] = {
      {"日にち指定ジャンプ", "-1", "20080229"},
      {"日にち指定ジャンプ", "0", "20080301"},
      {"日にち指定ジャンプ", "abc", "20080301"},
      {"日にち指定ジャンプ", "10", "20080311"},
      {"日にち指定ジャンプ", "366", "20090302"},
      {"日にち指定ジャンプ", "1-", "20080302"},  // a minus after the digits does not count
      {"日にち指定ジャンプ", "-a3", "20080227"},
      {"日にち指定ジャンプ", "99999999", ""},  // past any date
      {"日にち指定ジャンプ", "-800000", ""},
      {"年月日指定ジャンプ", "1231", "20241231"},
      {"年月日指定ジャンプ", "20081231", "20081231"},
      {"年月日指定ジャンプ", "2008/2/29", "20080229"},
      {"年月日指定ジャンプ", "20081301", ""},
      {"年月日指定ジャンプ", "0230", ""},
      {"年月日指定ジャンプ", "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.typed);
    const bool refused = std::string(c.returned).empty();
    // The box is scripted before Open because Enter raises it inside the modal run.
    if (refused) dialogs_.ExpectMessage("日付入力エラー");
    Open(c.mode, "20080301", [&](TInputF& window) {
      QTest::keyClicks(window.Edit1(), QString::fromUtf8(c.typed));
      Key(Qt::Key_Return);
      EXPECT_EQ(window.isVisible(), refused);
      if (refused) {
        EXPECT_EQ(dialogs_.ShownPrompts().back().title, "日付確認");
        EXPECT_EQ(S(window.Edit1()->text()), c.typed) << "the text stays for correcting";
        Key(Qt::Key_Escape);
      }
    });
    EXPECT_EQ(app_.ReturnText(), c.returned);
  }
}

// An empty day count is not zero days. Typing 0 returns the given day, but Enter on an empty field
// leaves the window up and returns nothing.
TEST_F(InputFormTest, EnterOnAnEmptyJumpOrPasswordDoesNothing) {
  for (const char* mode : {"日にち指定ジャンプ", "年月日指定ジャンプ", "password"}) {
    SCOPED_TRACE(mode);
    Open(mode, "20080301", [&](TInputF& window) {
      Key(Qt::Key_Return);
      EXPECT_TRUE(window.isVisible());
      Key(Qt::Key_Escape);
    });
    EXPECT_EQ(app_.ReturnText(), "");
  }
  // Staying open is silent here: no box was raised in the three modes, unlike the refusal of a
  // wrong date.
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(InputFormTest, AfterADateErrorACorrectedDateIsTaken) {
  // One message is scripted for two presses of Enter, so the second one has to pass without a box.
  dialogs_.ExpectMessage("日付入力エラー");
  Open("年月日指定ジャンプ", "", [&](TInputF& window) {
    QTest::keyClicks(window.Edit1(), QStringLiteral("20081301"));
    Key(Qt::Key_Return);
    // A refused date stays in the field, so without clearing it the new digits would be added to
    // the old ones.
    window.Edit1()->clear();
    QTest::keyClicks(window.Edit1(), QStringLiteral("20081201"));
    Key(Qt::Key_Return);
  });
  EXPECT_EQ(app_.ReturnText(), "20081201");
}

TEST_F(InputFormTest, EditOperationsAreAnnounced) {
  Open("項目名", "会議", [&](TInputF& window) {
    QLineEdit* edit = window.Edit1();
    // Drops what was said on opening, so that the next check sees the answer to Ctrl+A alone.
    Said();
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), Q("会議"));
    EXPECT_TRUE(SaysPrimary({"全て選択"}));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("会議"));
    EXPECT_TRUE(SaysPrimary({"コピー"}));
    // The selection made by Ctrl+A is still there after the copy, so cutting takes the whole text
    // and pasting brings it back.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(SaysPrimary({"切り取り"}));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), Q("会議"));
    EXPECT_TRUE(SaysPrimary({"貼り付け"}));
    Key(Qt::Key_Escape);
  });
}

// The password mode against a real data set whose password the opener loaded.
class PasswordPromptTest : public InputFormTest {
 protected:
  // Each step builds on the one before: the named data set is opened, gets its tables, receives
  // the password and then gives it back to the load.
  void SetUp() override {
    InputFormTest::SetUp();
    store_.SetCurrentDataName("仕事");
    store_.OpenDataSetDatabase();
    store_.CreateTablesIfMissing();
    store_.StorePassword("Secret1");
    ASSERT_TRUE(store_.LoadStartupPassword("仕事"));
  }
  // Nothing the user typed may reach either speech path.
  void ExpectNoPasswordSpoken() {
    for (const std::string& line : speech_.recorder->Lines()) {
      // Leaving off the first letter finds both Secret1 and the wrong try secret1. The second
      // fragment catches a password that was only partly typed.
      EXPECT_EQ(line.find("ecret"), std::string::npos) << line;
      EXPECT_EQ(line.find("Sec"), std::string::npos) << line;
    }
  }
};

TEST_F(PasswordPromptTest, ATypedPasswordWithBlanksAroundItMatches) {
  Open("password", "", [&](TInputF& window) {
    EXPECT_TRUE(SaysPrimary({"パスワード - テスマ2の　文字入力"}));
    QTest::keyClicks(window.Edit1(), QStringLiteral("  Secret1 "));
    // Two blanks, seven characters and one blank give ten asterisks. The blanks count in the
    // display but not in the comparison with the stored password.
    EXPECT_EQ(window.Edit1()->displayText(), QStringLiteral("**********"));
    window.Edit1()->clearFocus();
    window.Edit1()->setFocus(Qt::TabFocusReason);
    // The focus announcement repeats the asterisks, so it has to be made from the displayed text
    // and not from the real one.
    EXPECT_TRUE(SaysPrimary({"パスワードの 文字入力 **********"}));
    Key(Qt::Key_Return);
  });
  // The window returns a fixed text ending in a blank, not the password that was typed.
  EXPECT_EQ(app_.ReturnText(), "パスワードが一致しました ");
  EXPECT_EQ(app_.session.inputData.idNo, 1);
  ExpectNoPasswordSpoken();
}

TEST_F(PasswordPromptTest, AWrongPasswordEmptiesTheFieldAndAllowsAnotherTry) {
  // One message for each wrong try. The right password afterwards raises none.
  dialogs_.ExpectMessage("パスワードが違います").ExpectMessage("パスワードが違います");
  Open("password", "", [&](TInputF& window) {
    for (const char* wrong : {"secret1", "Secret１"}) {  // letter case and character width count
      Type(wrong);
      Key(Qt::Key_Return);
      EXPECT_TRUE(window.isVisible());
      // Unlike a refused date, a wrong password is removed, so the next try starts on an empty
      // field without a clear().
      EXPECT_EQ(window.Edit1()->text(), QString());
    }
    QTest::keyClicks(window.Edit1(), QStringLiteral("Secret1"));
    Key(Qt::Key_Return);
  });
  EXPECT_EQ(dialogs_.ShownPrompts().front().title, "確認");
  EXPECT_EQ(app_.ReturnText(), "パスワードが一致しました ");
  ExpectNoPasswordSpoken();
}

TEST_F(PasswordPromptTest, EscapeGivesUp) {
  app_.session.inputData.idNo = 1;
  Open("password", "", [&](TInputF& window) {
    QTest::keyClicks(window.Edit1(), QStringLiteral("Secret"));
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(app_.ReturnText(), "");
  EXPECT_EQ(app_.session.inputData.idNo, 0);
}

}  // namespace
}  // namespace tesma
