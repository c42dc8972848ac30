// The window conventions through the test window, driven offscreen by keys with recorded speech.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/ini.h"
#include "common/tesma_error.h"
#include "speech/caret_reading.h"
#include "speech/cp932_guard.h"
#include "speech/display_scheme.h"
#include "speech/focus_frame.h"
#include "speech/test_window.h"
#include "speech/window_conventions.h"
#include "test_support.h"
#include "window_test.h"

namespace tesma {
namespace {

// Opens a TestWindow, sends it keys, input-method events and clipboard text, and compares recorded
// speech, control contents, shared state and settings files with the window conventions. Create
// builds the window on a fresh speech recorder and the fixture's context; Open also shows it,
// waits for the first announcement and moves that into opening_. Says, SaysPrimary and SaysSecond
// then check what has been said since, on both paths or one, so Focus drops the announcement it
// causes itself. Settings that act on creation have to be in shared_ or context_ before either
// call.
QString Q(const char* text) { return QString::fromUtf8(text); }

// One key event carrying the whole text (a character outside the BMP comes as a pair).
void TypeAtOnce(QWidget* widget, const QString& text) {
  QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, text, Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

class ConventionsTest : public test::WindowTest {
 protected:
  void TearDown() override {
    window_.reset();
    WindowTest::TearDown();
  }

  // A fresh test window, shown and active, with what it said on opening taken out of the record.
  void Open(bool secondActive = true, std::vector<TestWindow::Row> rows = TestWindow::DefaultRows()) {
    Create(secondActive, std::move(rows));
    window_->show();
    // Activated at once, as a desktop does: the offscreen platform activates on a later turn of the
    // event loop, which a loaded machine can push past the speech timer.
    QApplication::setActiveWindow(window_.get());
    // An ASSERT in a helper leaves the helper, not the test, so after a failure here the caller
    // goes on with opening_ not refreshed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    WaitForAnnouncement();
    opening_ = speech_.recorder->Take();
  }

  // A fresh test window, not shown yet.
  void Create(bool secondActive = true, std::vector<TestWindow::Row> rows = TestWindow::DefaultRows()) {
    // Open may run twice in a test. The old window has to go before speech_ is replaced, since its
    // context points into the old one.
    window_.reset();
    speech_ = MakeRecordingSpeech(secondActive);
    // Taken again because speech_ has just been replaced. shared_ and the files in folder_ are
    // left as they are, which lets a test prepare them beforehand or reopen the window on what the
    // last one stored.
    context_.speech = speech_.speech.get();
    context_.dialogs = &dialogs_;
    context_.shared = &shared_;
    context_.formIni = folder_ / "Form.ini";
    context_.gridSizeDat = folder_ / "GridSize.dat";
    window_ = std::make_unique<TestWindow>(context_, std::move(rows));
  }

  void Focus(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    Said();
  }
  // A text in the field with the caret at position (in characters), nothing recorded.
  void PutText(QLineEdit* edit, const char* text, int position) {
    Focus(edit);
    // setText puts the caret at the end and drops the selection, so the position is set after it.
    edit->setText(Q(text));
    edit->setCursorPosition(position);
  }

  test::TempFolder folder_;
  SharedWindowState shared_;
  WindowContext context_;
  std::unique_ptr<TestWindow> window_;
  Lines opening_;
};

TEST_F(ConventionsTest, OpeningStopsSpeechAndAnnouncesTheFocusedFieldWithThePrefixOnce) {
  Open();
  // The first STOP and PAUSE come with the opening, the second pair with the announcement, which
  // has the same four-line form for the other controls below.
  EXPECT_EQ(opening_, (Lines{"STOP", "PAUSE", "STOP", "PAUSE", "PRIMARY\tテスト画面 件名の　文字入力",
                             "SECOND\tテスト画面 件名の　文字入力"}));
  Focus(window_->Memo());
  window_->Subject()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(SaysPrimary({"件名の　文字入力"}));
}

TEST_F(ConventionsTest, FocusTextsOfEachKindOfControl) {
  Open();
  window_->Subject()->setText(Q("定例"));
  window_->Memo()->setPlainText(Q("資料"));
  window_->Kind()->setCurrentIndex(2);
  window_->Notify()->setChecked(true);
  struct Case {
    QWidget* control;
    const char* text;
  } cases[] = {
      {window_->Subject(), "件名の　文字入力定例"},
      {window_->Memo(), "メモの　文字入力資料"},
      {window_->Kind(), "分類の 選択 私用"},
      {window_->Notify(), "通知するの　切り替え ﾁｪｯｸ "},
      {window_->Grid(), "1 済 ﾁｪｯｸ 名前 会議 内容 本社３階"},
  };
  // The subject has had the focus since opening; stepping away makes the first case a real focus
  // change.
  Focus(window_->Register());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    c.control->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(Says({"STOP", "PAUSE", std::string("PRIMARY\t") + c.text, std::string("SECOND\t") + c.text}));
  }
  // A button is the second reader's alone, at once.
  window_->Register()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(Says({"SECOND\t登録の　確認"}));
}

TEST_F(ConventionsTest, WithoutTheSecondPathOnlyFocusTextsAreSpoken) {
  Open(false);
  window_->Subject()->setText(Q("abc"));
  window_->Subject()->setCursorPosition(1);
  QTest::keyClick(window_->Subject(), Qt::Key_Left);
  QTest::keyClick(window_->Subject(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_TRUE(Says({}));
  window_->Kind()->setFocus(Qt::TabFocusReason);
  // No PAUSE either: it belongs to the second path, as does the reading of the list item after
  // Down.
  EXPECT_TRUE(Says({"STOP", "PRIMARY\t分類の 選択 登録なし"}));
  QTest::keyClick(window_->Kind(), Qt::Key_Down);
  EXPECT_EQ(window_->Kind()->currentIndex(), 1);
  EXPECT_TRUE(Says({}));
  window_->Register()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(Says({}));
}

TEST_F(ConventionsTest, ListReadingOnKeyRelease) {
  Open();
  Focus(window_->Kind());
  // Moving within the list gives the item alone, without its label and without STOP; a focus
  // change gives the full text.
  QTest::keyClick(window_->Kind(), Qt::Key_Down);
  EXPECT_TRUE(Says({"PAUSE", "SECOND\t仕事"}));
}

TEST_F(ConventionsTest, AnOpenDropDownListReadsItsItemsAndKeepsItsKeys) {
  Open();
  QComboBox* combo = window_->Kind();
  Focus(combo);
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_TRUE(SaysSecond({"SECOND\t仕事"}));
  // Escape closes the list and must stop there: passed on, it would close the window too.
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(list->window()->isVisible());
}

TEST_F(ConventionsTest, ShiftArrowsReadWhatTheSelectionGainedAndShiftAloneReadsItAll) {
  Open();
  QLineEdit* edit = window_->Subject();
  // Each click releases Shift after the arrow, which then reads the whole selection.
  struct Step {
    // Traced on 予定表です: from caret 1, Shift+Right selects 定 and says it twice, for the arrow and
    // for the release of Shift. The next Right adds 表, and the release then reads 定表. Left shrinks
    // the selection back to 定, and what is read is the character now at its moving edge.
    int caret;  // where the caret is put first (no selection); -1: where the last step left it
    Qt::Key key;
    Lines said;
  } steps[] = {
      {1, Qt::Key_Right, {"SECOND\t定", "SECOND\t定"}},  {-1, Qt::Key_Right, {"SECOND\t表", "SECOND\t定表"}},
      {-1, Qt::Key_Left, {"SECOND\t定", "SECOND\t定"}},  // shrinks from the right: the new last one
      {3, Qt::Key_Left, {"SECOND\t表", "SECOND\t表"}},   {-1, Qt::Key_Left, {"SECOND\t定", "SECOND\t定表"}},
      {-1, Qt::Key_Right, {"SECOND\t表", "SECOND\t表"}},  // shrinks from the left: the new first one
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.caret) + " " + std::to_string(step.key));
    // Setting the text clears the selection; with -1 the step grows or shrinks what the step
    // before selected.
    if (step.caret >= 0) PutText(edit, "予定表です", step.caret);
    QTest::keyClick(edit, step.key, Qt::ShiftModifier);
    EXPECT_TRUE(SaysSecond(step.said));
  }
  QTest::keyClick(edit, Qt::Key_Shift);
  EXPECT_TRUE(SaysSecond({"SECOND\t表"}));
}

TEST_F(ConventionsTest, ArrowsInAOneLineFieldReadTheCharacterAtTheCaret) {
  Open();
  struct Case {
    // Traced in あいう: from caret 1, Right goes to 2 and reads う, the character after the caret;
    // Left goes to 0 and reads あ with the line-start word. Past the last character there is
    // nothing to read, so CHAR is empty. End and Home read what stands before the caret: c for End
    // in abc, nothing for Home.
    const char* text;
    int caret;
    Qt::Key key;
    Lines said;
  } cases[] = {
      {"あいう", 3, Qt::Key_Right, {"SECOND\t行末 ", "CHAR\t"}},
      {"あいう", 1, Qt::Key_Left, {"SECOND\t行頭 ", "CHAR\tあ"}},
      {"あいう", 1, Qt::Key_Right, {"SECOND\t", "CHAR\tう"}},
      {"ｱ漢b", 2, Qt::Key_Left, {"SECOND\t", "CHAR\t漢"}},
      {"", 0, Qt::Key_Right, {"SECOND\t行末 ", "CHAR\t"}},
      {"あいう", 1, Qt::Key_Up, {"SECOND\tい"}},  // the field's caret stays; no edge word for Up
      {"abc", 2, Qt::Key_End, {"CHAR\tc"}},       // any other key: the character before the caret
      {"abc", 2, Qt::Key_Home, {"CHAR\t"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.caret) + " " + std::to_string(c.key));
    PutText(window_->Subject(), c.text, c.caret);
    QTest::keyClick(window_->Subject(), c.key);
    EXPECT_TRUE(SaysSecond(c.said));
  }
  PutText(window_->Subject(), "", 0);
  Type(window_->Subject(), Q("漢"));
  EXPECT_TRUE(SaysSecond({"CHAR\t漢"}));
  QTest::keyClick(window_->Subject(), Qt::Key_Tab);
  EXPECT_TRUE(SaysSecond({"SECOND\tメモの　文字入力"}));  // only the memo's focus text, nothing read on Tab
}

TEST_F(ConventionsTest, NothingIsReadWhileACompositionIsOpen) {
  Open();
  QLineEdit* edit = window_->Subject();
  PutText(edit, "予定", 2);
  Preedit(edit, Q("かい"));
  EXPECT_TRUE(shared_.imeComposing);
  QTest::keyClick(edit, Qt::Key_Left);
  EXPECT_TRUE(Says({}));
  Commit(edit, Q("会"));
  EXPECT_FALSE(shared_.imeComposing);
  EXPECT_EQ(edit->text(), Q("予会定"));  // the arrow moved the caret inside the composition
  Said();
  QTest::keyClick(edit, Qt::Key_Left);
  EXPECT_TRUE(SaysSecond({"SECOND\t", "CHAR\t会"}));
}

TEST_F(ConventionsTest, CompositionIsNotTrackedWithoutTheSecondPath) {
  Open(false);
  // Without the second path the shared flag stays false even while a composition is open, so it
  // cannot be used there to ask whether one is.
  Preedit(window_->Subject(), Q("かい"));
  EXPECT_FALSE(shared_.imeComposing);
}

TEST_F(ConventionsTest, AConversionReadsTheCurrentCandidateAndACommitTheCommittedText) {
  Open();
  QLineEdit* edit = window_->Subject();
  PutText(edit, "", 0);
  struct Step {
    const char* preedit;  // nullptr: a commit of commit
    // start and length mark the highlighted part of the preedit in characters: in 今日は晴れ, 0 and 3
    // give 今日は, 3 and 2 give 晴れ. A preedit step is spoken only when that part is not empty and
    // differs from the one before.
    int start;
    int length;  // 0: no candidate drawn yet
    const char* commit;
    Lines said;
  } steps[] = {
      {"か", 0, 0, nullptr, {}},  // composing before a conversion: silent
      {"かいぎ", 0, 0, nullptr, {}},
      {"会議", 0, 2, nullptr, {"SECOND\t会議"}},  // the first candidate
      {"会議", 0, 2, nullptr, {}},                // the same candidate again: nothing new
      {"快技", 0, 2, nullptr, {"SECOND\t快技"}},  // the next candidate
      {nullptr, 0, 0, "会議", {"SECOND\t会議"}},  // committed
      {"きょうははれ", 0, 0, nullptr, {}},
      {"今日は晴れ", 0, 3, nullptr, {"SECOND\t今日は"}},  // segments: the highlighted one is read
      {"今日は晴れ", 3, 2, nullptr, {"SECOND\t晴れ"}},    // on to the next segment
      {"今日は張れ", 3, 2, nullptr, {"SECOND\t張れ"}},
      {"今日は張れ", 0, 0, nullptr, {}},  // the conversion undone: the reading stays silent
      {nullptr, 0, 0, "今日は晴れ", {"SECOND\t今日は晴れ"}},
      {nullptr, 0, 0, "雨", {"CHAR\t雨"}},  // one character is read as a character
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.preedit ? step.preedit : step.commit);
    if (step.preedit) {
      Converting(edit, Q(step.preedit), step.start, step.length);
    } else {
      Commit(edit, Q(step.commit));
    }
    EXPECT_TRUE(SaysSecond(step.said));
  }
  EXPECT_EQ(edit->text(), Q("会議今日は晴れ雨"));
}

TEST_F(ConventionsTest, TheReleaseOfAKeyTheInputMethodTookDoesNotCutTheCommittedWordShort) {
  Open();
  QLineEdit* edit = window_->Subject();
  PutText(edit, "", 0);
  Converting(edit, Q("会"), 0, 1);
  Said();
  // The input method took Enter's press and committed; only the release reaches the field, and it
  // must not cut the committed word short.
  Commit(edit, Q("会"));
  QTest::keyRelease(edit, Qt::Key_Return);
  // Says compares the full record, so a second PAUSE caused by the release would fail here.
  EXPECT_TRUE(Says({"PAUSE", "CHAR\t会"}));
  QTest::keyClick(edit, Qt::Key_Left);
  EXPECT_TRUE(SaysSecond({"SECOND\t行頭 ", "CHAR\t会"}));  // a key the field saw is read as before
}

TEST_F(ConventionsTest, NoInputMethodReadingWithoutTheSecondPathOrInAReadOnlyField) {
  Open(false);
  Converting(window_->Subject(), Q("会議"), 0, 2);
  Commit(window_->Subject(), Q("会議"));
  EXPECT_TRUE(Says({}));
  Open();
  window_->Subject()->setReadOnly(true);
  Converting(window_->Subject(), Q("会議"), 0, 2);
  Commit(window_->Subject(), Q("会議"));
  EXPECT_TRUE(SaysSecond({}));
}

TEST_F(ConventionsTest, ANumberFieldTakesFullWidthDigitsColonAndSlashAsAscii) {
  Open();
  QLineEdit* number = window_->Subject();
  window_->Conventions().TakeNumbers(number);
  struct Case {
    const char* entered;
    // Both routes into the field are covered, since a key press and an input-method commit reach
    // it as different events and the conversion has to catch both.
    bool typed;  // a key carrying the text, or an input-method commit
    const char* field;
  } cases[] = {
      {"０９３０", false, "0930"}, {"９：３０", false, "9:30"}, {"１２／１９", false, "12/19"},
      {"７", true, "7"},           {"１２ab", false, "12ab"},  // only those characters; the field's own check sees the
                                                               // rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    PutText(number, "", 0);
    if (c.typed) {
      TypeAtOnce(number, Q(c.entered));
    } else {
      Commit(number, Q(c.entered));
    }
    EXPECT_EQ(number->text(), Q(c.field));
  }
  Said();
  PutText(number, "", 0);
  Commit(number, Q("０９３０"));
  EXPECT_TRUE(SaysSecond({"SECOND\t0930"}));  // what the field took is what is read
  // Any other text field keeps them as they are.
  QPlainTextEdit* memo = window_->Memo();
  Focus(memo);
  Commit(memo, Q("０９３０"));
  EXPECT_EQ(memo->toPlainText(), Q("０９３０"));
}

TEST_F(ConventionsTest, MemoReadsLinesAndCharacters) {
  Open();
  QPlainTextEdit* memo = window_->Memo();
  Focus(memo);
  memo->setPlainText(Q("今日は\n晴れ"));
  struct Case {
    // Positions in the text: 今 0, 日 1, は 2, the line's end 3, 晴 4, れ 5, the text's end 6. Up from
    // 5 keeps the column and lands on 1, so 日は is read; from 4 it lands on 0 and the full line is
    // read with the line-start word. Right from 3 crosses the break to 4.
    int position;
    Qt::Key key;
    Lines said;
  } cases[] = {
      {4, Qt::Key_Up, {"SECOND\t行頭 今日は"}},  // line start: the whole line
      {5, Qt::Key_Up, {"SECOND\t日は"}},         // mid-line: the rest from the caret
      {0, Qt::Key_Down, {"SECOND\t行頭 晴れ"}},
      {6, Qt::Key_Up, {"SECOND\tは"}},
      {1, Qt::Key_Left, {"SECOND\t行頭 ", "CHAR\t今"}},
      {3, Qt::Key_Right, {"SECOND\t行頭 ", "CHAR\t晴"}},  // on to the next line
      {5, Qt::Key_Right, {"SECOND\t行末 ", "CHAR\t"}},
      {2, Qt::Key_End, {"CHAR\tは"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.key));
    // textCursor() returns a copy, so the moved cursor has to be set back before the widget
    // follows it.
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(c.position);
    memo->setTextCursor(cursor);
    QTest::keyClick(memo, c.key);
    EXPECT_TRUE(SaysSecond(c.said));
  }
  // Enter is typed into the memo (not the window's OK) and reads the character before the caret.
  memo->moveCursor(QTextCursor::End);
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(memo->toPlainText(), Q("今日は\n晴れ\n"));
  // The character before the caret is now the line break, which is spoken as an empty text.
  EXPECT_TRUE(SaysSecond({"CHAR\t"}));
  // Tab leaves the memo instead of going into its text.
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), memo);
  EXPECT_EQ(memo->toPlainText(), Q("今日は\n晴れ\n"));
}

TEST_F(ConventionsTest, EditOperationsAreAnnounced) {
  Open();
  QLineEdit* edit = window_->Subject();
  // The four operations build on one another: Ctrl+A selects, copy and cut need that selection,
  // and paste needs what cut left on the clipboard.
  PutText(edit, "会議", 2);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(SaysPrimary({"全て選択"}));
  EXPECT_EQ(edit->selectedText(), Q("会議"));
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(SaysPrimary({"コピー"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("会議"));
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(SaysPrimary({"切り取り"}));
  EXPECT_EQ(edit->text(), QString());
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(SaysPrimary({"貼り付け"}));
  EXPECT_EQ(edit->text(), Q("会議"));
}

TEST_F(ConventionsTest, CharactersCp932CannotHoldAreRefusedAndTheRestKept) {
  Open();
  QLineEdit* edit = window_->Subject();
  PutText(edit, "", 0);
  QGuiApplication::clipboard()->setText(Q("予定😀会議"));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), Q("予定会議"));
  // The refusal is the one primary text after this paste: 貼り付け is not said when something was
  // dropped.
  EXPECT_TRUE(SaysPrimary({kRefusedCharText}));

  TypeAtOnce(edit, Q("😀"));
  EXPECT_EQ(edit->text(), Q("予定会議"));
  EXPECT_TRUE(SaysPrimary({kRefusedCharText}));

  // The wave dash is converted to its full-width form and kept, 𠮷 is dropped, and one refused
  // character is enough for the announcement.
  Commit(edit, Q("〜𠮷"));
  EXPECT_EQ(edit->text(), Q("予定会議～"));
  EXPECT_TRUE(SaysPrimary({kRefusedCharText}));

  Type(edit, Q("〜"));  // the wave dash as typed comes back full-width, without a word
  EXPECT_EQ(edit->text(), Q("予定会議～～"));
  EXPECT_TRUE(SaysPrimary({}));

  // The context menu's paste, a drop and the middle button reach the field without a key.
  QPlainTextEdit* memo = window_->Memo();
  Focus(memo);
  QGuiApplication::clipboard()->setText(Q("a〜b😀c"));
  memo->paste();
  Said();
  EXPECT_EQ(memo->toPlainText(), Q("a～bc"));
  edit->clear();
  edit->paste();
  Said();
  EXPECT_EQ(edit->text(), Q("a～bc"));
}

TEST(Cp932Clean, DropsWhatCp932CannotHoldAndGivesTheRoundTripForm) {
  struct Case {
    // The clean form is what a round trip through CP932 gives, which turns 〜 into ～ and ¥ into a
    // backslash. The paragraph separator has to survive: Qt's text documents use it between
    // blocks, so dropping it would join lines.
    QString text;
    QString clean;
    bool refused;
  } cases[] = {
      {Q("予定"), Q("予定"), false},
      {Q("a😀b𠮷c"), Q("abc"), true},
      {Q("〜¥"), Q("～\\"), false},
      {Q("①Ⅰ㈱ｱ"), Q("①Ⅰ㈱ｱ"), false},
      {Q("é"), Q(""), true},
      {QString(QChar(0xD83D)) + Q("x"), Q("x"), true},  // half a pair
      {Q("行1") + QChar(QChar::ParagraphSeparator) + Q("行2"), Q("行1") + QChar(QChar::ParagraphSeparator) + Q("行2"),
       false},
      {QString(), QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
    // fails.
    bool refused = !c.refused;
    EXPECT_EQ(Cp932Clean(c.text, &refused), c.clean);
    EXPECT_EQ(refused, c.refused);
  }
}

TEST_F(ConventionsTest, EveryKindOfTextControlIsGuarded) {
  shared_ = {};
  speech_ = MakeRecordingSpeech(true);
  context_.speech = speech_.speech.get();
  context_.shared = &shared_;
  context_.dialogs = &dialogs_;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* rich = new QTextEdit(&window);
  auto* combo = new QComboBox(&window);
  combo->setEditable(true);
  auto* plain = new QLineEdit(&window);  // not added: still guarded
  layout->addWidget(rich);
  layout->addWidget(combo);
  layout->addWidget(plain);
  // plain is not handed over by an Add call, so its guarding has to come from the conventions
  // knowing the window itself.
  auto* conventions = new WindowConventions(&window, context_);
  conventions->AddMemo(rich, "本文");
  conventions->AddCombo(combo, "場所");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The paste gives 東京 and the commit adds 都, with the emoji and 𠮷 dropped, so the three controls
  // end with 東京都. The element type is spelled out because the three pointers differ in type.
  for (QWidget* control : std::initializer_list<QWidget*>{rich, combo, plain}) {
    control->setFocus();
    QGuiApplication::clipboard()->setText(Q("東京😀"));
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    Commit(control, Q("𠮷都"));
  }
  EXPECT_EQ(rich->toPlainText(), Q("東京都"));
  EXPECT_EQ(combo->currentText(), Q("東京都"));
  EXPECT_EQ(plain->text(), Q("東京都"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Looks at the record without taking it, so polling can go on until the delayed
        // announcement arrives as its last line.
        const Lines& lines = speech_.recorder->Lines();
        return !lines.empty() && lines.back() == std::string("SECOND\t") + kRefusedCharText;
      },
      kSpeechTimeoutMs));
}

TEST_F(ConventionsTest, AControlMadeAfterOpeningIsGuardedToo) {
  Open();
  auto* late = new QLineEdit(window_.get());  // as a grid makes its cell editor
  late->show();
  late->setFocus();
  Said();
  Commit(late, Q("札幌😀"));
  EXPECT_EQ(late->text(), Q("札幌"));
  EXPECT_TRUE(SaysPrimary({kRefusedCharText}));
}

TEST_F(ConventionsTest, GridReadsEdgesRowsAndCells) {
  Open();
  QTableView* grid = window_->Grid();
  // The cases form one walk from the first cell, and each starts where the one before stopped, so
  // a case put in the middle changes what the later ones must expect.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  Focus(grid);
  struct Case {
    // A vertical move reads the row from the current column on, so Down from column 1 gives 済 ﾁｪｯｸ
    // ﾅｼ, 名前 and 内容; a horizontal move reads one cell. At an edge the current cell stays and the
    // edge word comes first, as with Right after End.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* said;
  } cases[] = {
      {Qt::Key_Up, Qt::NoModifier, "ｳｴﾊｼ 1 済 ﾁｪｯｸ 名前 会議 内容 本社３階"},
      {Qt::Key_Left, Qt::NoModifier, "ﾋﾀﾞﾘﾊｼ 1"},
      {Qt::Key_Right, Qt::NoModifier, "済 ﾁｪｯｸ"},
      {Qt::Key_Down, Qt::NoModifier, "済 ﾁｪｯｸ ﾅｼ 名前 通院 内容 "},
      {Qt::Key_End, Qt::NoModifier, "ﾐｷﾞﾊｼ 内容 "},
      {Qt::Key_Right, Qt::NoModifier, "ﾐｷﾞﾊｼ 内容 "},
      {Qt::Key_Left, Qt::NoModifier, "名前 通院"},
      {Qt::Key_End, Qt::ControlModifier, "ﾐｷﾞﾊｼ 内容 牛乳"},
      {Qt::Key_Down, Qt::NoModifier, "ｼﾀﾊｼ 内容 牛乳"},
      {Qt::Key_Home, Qt::NoModifier, "ﾋﾀﾞﾘﾊｼ No 3"},
      {Qt::Key_Home, Qt::ControlModifier, "ﾋﾀﾞﾘﾊｼ No 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    QTest::keyClick(grid, c.key, c.modifiers);
    EXPECT_TRUE(SaysPrimary({c.said}));
  }
}

TEST_F(ConventionsTest, EmptyGridReadsNoEntries) {
  Open(true, {});
  Focus(window_->Grid());
  EXPECT_EQ(window_->Conventions().PendingSpeech(), kNoEntries);
  QTest::keyClick(window_->Grid(), Qt::Key_Down);
  EXPECT_TRUE(SaysPrimary({kNoEntries}));
}

TEST_F(ConventionsTest, F1OpensHelpAndAGridAnnouncesItsRowAgain) {
  int opened = 0;
  // Set before Open, because the window receives the context when it is created.
  context_.openHelp = [&](QWidget* from) {
    EXPECT_EQ(from, window_.get());
    ++opened;
  };
  Open();
  QTableView* grid = window_->Grid();
  // The third row at the name column: the text after F1 runs from that column on, 名前 買い物 and then
  // 内容 牛乳.
  grid->setCurrentIndex(grid->model()->index(2, 2));
  Focus(grid);
  QTest::keyClick(grid, Qt::Key_F1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(SaysPrimary({"名前 買い物 内容 牛乳"}));
  Focus(window_->Subject());
  QTest::keyClick(window_->Subject(), Qt::Key_F1);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(window_->Subject()->text(), QString());
}

TEST_F(ConventionsTest, KeyHandlerSeesKeysBeforeTheControlAndMayKeepThem) {
  Open();
  std::vector<QWidget*> seen;
  // Returning true keeps the key from the control: x does not reach the field, y does.
  window_->Conventions().SetKeyHandler([&](QWidget* control, QKeyEvent* key) {
    seen.push_back(control);
    return key->key() == Qt::Key_F5 || key->text() == Q("x");
  });
  PutText(window_->Subject(), "", 0);
  QTest::keyClick(window_->Subject(), Qt::Key_X);
  QTest::keyClick(window_->Subject(), Qt::Key_Y);
  EXPECT_EQ(window_->Subject()->text(), Q("y"));
  Focus(window_->Grid());
  QTest::keyClick(window_->Grid(), Qt::Key_F5);
  // Three entries for three clicks, so the handler is called for presses and not for releases.
  EXPECT_EQ(seen, (std::vector<QWidget*>{window_->Subject(), window_->Subject(), window_->Grid()}));
}

TEST_F(ConventionsTest, AnErrorInAWindowsKeyIsShownAndTheWindowGoesOn) {
  Open();
  window_->Conventions().SetKeyHandler([](QWidget*, QKeyEvent* key) -> bool {
    if (key->key() == Qt::Key_F5) throw TesmaError("Form.ini に書き込めません");
    return false;
  });
  // Queued before the key, since the handler throws and the message is shown while keyClick is
  // still running.
  dialogs_.ExpectMessage("Form.ini に書き込めません");
  QTest::keyClick(window_->Subject(), Qt::Key_F5);
  EXPECT_TRUE(window_->isVisible());
  Type(window_->Subject(), Q("a"));
  EXPECT_EQ(window_->Subject()->text(), Q("a"));
}

TEST_F(ConventionsTest, CheckBoxSaysItsNewStateWhenToggled) {
  Open();
  Focus(window_->Notify());
  QTest::keyClick(window_->Notify(), Qt::Key_Space);
  EXPECT_TRUE(window_->Notify()->isChecked());
  EXPECT_TRUE(SaysPrimary({"通知するの　切り替え ﾁｪｯｸ "}));
}

TEST_F(ConventionsTest, ControlsAreNamedByTheirCaptions) {
  Open();
  EXPECT_EQ(window_->Subject()->accessibleName(), Q("件名"));
  EXPECT_EQ(window_->Memo()->accessibleName(), Q("メモ"));
  EXPECT_EQ(window_->Kind()->accessibleName(), Q("分類"));
  EXPECT_EQ(window_->Notify()->accessibleName(), Q("通知する"));
  EXPECT_EQ(window_->Register()->accessibleName(), Q("登録"));
  EXPECT_EQ(window_->Grid()->accessibleName(), Q("一覧"));
  // A single & goes, a doubled one becomes one, and a trailing "(&N)" goes together with the blank
  // before it.
  EXPECT_EQ(CaptionName("&Save"), "Save");
  EXPECT_EQ(CaptionName("A&&B"), "A&B");
  EXPECT_EQ(CaptionName("データ名 (&N)"), "データ名");
}

TEST_F(ConventionsTest, AScreenReaderHearsTheGridsCellsAsTheyAreRead) {
  Open();
  QTableView* grid = window_->Grid();
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
  ASSERT_TRUE(table && table->tableInterface());
  // A missing cell gives a readable marker in the failure instead of a null pointer access.
  auto name = [&](int row, int column) {
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name).toStdString() : std::string("(no cell)");
  };
  EXPECT_EQ(name(0, 0), "1");
  EXPECT_EQ(name(0, 1), "済 ﾁｪｯｸ");
  EXPECT_EQ(name(1, 1), "済 ﾁｪｯｸ ﾅｼ");
  EXPECT_EQ(name(0, 2), "名前 会議");
  EXPECT_EQ(name(1, 3), "内容 ");
  // The name follows the state.
  grid->model()->setData(grid->model()->index(1, 1), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(name(1, 1), "済 ﾁｪｯｸ");
}

TEST_F(ConventionsTest, SpeakLaterPassesAnEmptyTextOn) {
  Open();
  window_->Conventions().SpeakLater("");
  // An empty text still runs the full sequence, STOP and PAUSE included, so it cuts off what is
  // being said.
  EXPECT_TRUE(Says({"STOP", "PAUSE", "PRIMARY\t", "SECOND\t"}));
}

// ---- closing and the modal protocol ----

TEST_F(ConventionsTest, DiscardQuestionNoKeepsTheWindowYesClosesWithReturnTextEmpty) {
  // Create and not Open, because OpenModal shows the window itself and returns after it has
  // closed.
  Create();
  // A value is put in beforehand, so the empty string at the end proves that closing reset it.
  shared_.modal.returnText = "前の値";
  // The answers are used in order: No for the first Escape, Yes for the second. The wording is
  // checked on the first question alone.
  dialogs_.ExpectYesNo(false, "編集中のデータを登録せずにデータ表に戻りますか").ExpectYesNo(true);
  bool keptOpen = false;
  modals_.Push([&](QWidget& window) {
    Type(QApplication::focusWidget(), Q("a"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    keptOpen = window.isVisible();
    EXPECT_EQ(window_->Subject()->text(), Q("a"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  OpenModal(*window_);
  EXPECT_TRUE(keptOpen);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(shared_.modal.returnText, "");
  ASSERT_EQ(dialogs_.ShownPrompts().size(), 2u);
  EXPECT_EQ(dialogs_.ShownPrompts()[0].title, "破棄確認");
  EXPECT_TRUE(modals_.LeftOpen().empty());
  EXPECT_TRUE(modals_.Unexpected().empty());
}

TEST_F(ConventionsTest, EscapeSwitchedOffKeepsADialogOpen) {
  Create();
  window_->Conventions().SetEscapeCloses(false);
  bool keptOpen = false;
  modals_.Push([&](QWidget& window) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    keptOpen = window.isVisible();
    window.close();
  });
  OpenModal(*window_);
  EXPECT_TRUE(keptOpen);
}

TEST_F(ConventionsTest, AWindowOpeningOnAButtonStillSaysItsFirstWordsOnceWithoutTheSecondReader) {
  Create(false);
  window_->Conventions().FocusOnOpen(window_->Register());
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // A button says nothing on the primary path, so without a second reader the title would be lost
  // with it; it is spoken alone, with its trailing blank.
  EXPECT_TRUE(SaysPrimary({"テスト画面 "}));
  // Used up: the next field is announced without it.
  window_->Subject()->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(SaysPrimary({"件名の　文字入力"}));
}

TEST_F(ConventionsTest, ConfirmedCloseKeepsReturnTextAndAsksNothing) {
  Create();
  modals_.Push([&](QWidget&) {
    // The field is edited first to show that Enter, unlike Escape, closes without the discard
    // question.
    Type(QApplication::focusWidget(), Q("a"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  OpenModal(*window_);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(shared_.modal.returnText, "登録");
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(ConventionsTest, AModalWindowWithoutAScriptIsRecordedNotShown) {
  Create();
  ScriptedModals unscripted;
  // Puts the empty script list in charge for this scope in place of the fixture's own, so the
  // window finds no script.
  ScopedModalRunner runner(unscripted);
  OpenModal(*window_);
  EXPECT_EQ(unscripted.Unexpected(), std::vector<std::string>{"テスト画面"});
  EXPECT_FALSE(window_->isVisible());
}

// ---- colours, sizes, geometry ----

TEST_F(ConventionsTest, ColoursAndFontSizeAreAppliedOnCreation) {
  // Set before Open, since colours and font are applied when the window is built. Scheme 4 is
  // yellow on black, and zoom level 5 means 32 points.
  shared_.display = {4, 5};  // 黒黄反転, 拡大4
  Open();
  for (QWidget* control : std::initializer_list<QWidget*>{window_->Subject(), window_->Memo(), window_->Grid()}) {
    EXPECT_EQ(control->palette().color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_EQ(control->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(control->font().pointSize(), 32);
  }
  auto labels = window_->findChildren<QLabel*>();
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front()->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  EXPECT_EQ(labels.front()->font().pointSize(), 32);
  QTableView* grid = window_->Grid();
  EXPECT_EQ(grid->rowHeight(0), RowHeight(5, grid->font()));
  // Multiplying before dividing keeps the factor 1.3 in whole numbers: a height of 45 gives 585 /
  // 10 = 58.
  EXPECT_EQ(grid->rowHeight(0), QFontMetrics(grid->font()).height() * 13 / 10);
}

TEST(DisplayScheme, TablesOfColoursSizesAndRowHeights) {
  struct SchemeCase {
    int scheme;
    QColor fore, back;
  } schemes[] = {
      {1, Qt::black, Qt::white},
      {2, Qt::white, Qt::black},
      {3, Qt::black, QColor(255, 255, 0)},
      {4, QColor(255, 255, 0), Qt::black},
      {5, Qt::black, QColor(0, 128, 0)},
      {6, QColor(0, 128, 0), Qt::black},
      {7, QColor(0, 0, 255), QColor(255, 255, 0)},
      {8, QColor(255, 255, 0), QColor(0, 0, 255)},
      {0, Qt::white, Qt::black},
      {9, Qt::white, Qt::black},  // out of range: the default scheme
  };
  for (const SchemeCase& c : schemes) {
    SCOPED_TRACE(c.scheme);
    EXPECT_EQ(ForeColor(c.scheme), c.fore);
    EXPECT_EQ(BackColor(c.scheme), c.back);
  }
  EXPECT_EQ(ColorSchemeCaption(8), "青黄反転");
  const int sizes[] = {10, 14, 18, 24, 32, 42, 72, 100};
  // Levels count from 1 and the array from 0, so level 5 is sizes[4], 32. Level 0, outside the
  // range, falls back to 10.
  for (int level = 1; level <= 8; ++level) EXPECT_EQ(FontSize(level), sizes[level - 1]) << level;
  EXPECT_EQ(FontSize(0), 10);
  // Levels 1 and 2 use the factor 1.5, so 17 gives 25.5 and then 25; levels 3 and 8 use 1.3, so
  // 133 gives 172.9 and then 172.
  EXPECT_EQ(RowHeight(1, 17), 25);  // × 1.5, truncated
  EXPECT_EQ(RowHeight(2, 20), 30);
  EXPECT_EQ(RowHeight(3, 10), 13);  // × 1.3 exactly, not 12
  EXPECT_EQ(RowHeight(8, 133), 172);
  EXPECT_EQ(ZoomSpokenText(1), "通常画面 ");
  EXPECT_EQ(ZoomSpokenText(5), "拡大4 ");
  // The shortcut digit is one less than the level, and so is the number in the enlarged captions.
  EXPECT_EQ(ZoomCaption(1), "(&0) 標準");
  EXPECT_EQ(ZoomCaption(8), "(&7) 拡大7");
}

TEST_F(ConventionsTest, AWindowClosedMaximisedOpensMaximised) {
  Open();
  window_->showMaximized();
  // The state change may arrive on a later turn of the event loop, and closing before it could
  // store the wrong state.
  QTest::qWait(50);
  ASSERT_TRUE(window_->isMaximized());
  window_->close();
  EXPECT_EQ(ReadSetting(folder_ / "Form.ini", TestWindow::kGeometryKey, "Max", ""), "1");
  Open();
  EXPECT_TRUE(window_->isMaximized());
}

TEST_F(ConventionsTest, AStoredRectangleIsRestoredAndResizesAreRecorded) {
  SaveFormGeometry(folder_ / "Form.ini", TestWindow::kGeometryKey, WindowRect{40, 30, 500, 400}, false);
  Open();
  EXPECT_FALSE(window_->isMaximized());
  // WindowRect has the vertical position first: {40, 30} opens at x 30, y 40, while QRect takes x
  // first.
  EXPECT_EQ(window_->geometry(), QRect(30, 40, 500, 400));
  window_->resize(520, 410);
  // The store may come some time after the resize, so the file is polled. Once Width has changed,
  // the other two keys are read without waiting.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return ReadSetting(folder_ / "Form.ini", TestWindow::kGeometryKey, "Width", "") == "520"; }));
  EXPECT_EQ(ReadSetting(folder_ / "Form.ini", TestWindow::kGeometryKey, "Heigth", ""), "410");
  EXPECT_EQ(ReadSetting(folder_ / "Form.ini", TestWindow::kGeometryKey, "Max", ""), "0");
}

TEST_F(ConventionsTest, AStoredNumberThatDoesNotReadIsShownOnceAndTheNextResizeMendsIt) {
  SaveFormGeometry(folder_ / "Form.ini", TestWindow::kGeometryKey, WindowRect{40, 30, 500, 400}, false);
  WriteSetting(folder_ / "Form.ini", TestWindow::kGeometryKey, "Left", "abc");
  dialogs_.ExpectMessage();
  Open();
  // The message names the file, the window's section and the key; the other stored values still count.
  ASSERT_FALSE(dialogs_.ShownPrompts().empty());
  const std::string message = dialogs_.ShownPrompts().back().text;
  // rfind with position 0 can match at the start alone, so this is a prefix check; the default
  // value that follows in the message is not compared.
  EXPECT_EQ(message.rfind((folder_ / "Form.ini").string() + " [" + TestWindow::kGeometryKey +
                              "] Left の値 'abc' は整数ではありませんので既定値 ",
                          0),
            0u)
      << message;
  EXPECT_EQ(window_->geometry().left(), 30);
  EXPECT_EQ(window_->geometry().size(), QSize(500, 400));
  window_->resize(520, 410);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return ReadSetting(folder_ / "Form.ini", TestWindow::kGeometryKey, "Width", "") == "520"; }));
  EXPECT_NE(ReadSetting(folder_ / "Form.ini", TestWindow::kGeometryKey, "Left", ""), "abc");
}

TEST_F(ConventionsTest, WithoutAGeometryStoreEveryWindowOpensMaximised) {
  SaveFormGeometry(folder_ / "Form.ini", TestWindow::kGeometryKey, WindowRect{40, 30, 500, 400}, false);
  shared_.noGeometryStore = true;
  Open();
  EXPECT_TRUE(window_->isMaximized());
}

TEST_F(ConventionsTest, StoredColumnWidthsOfTheZoomLevelAreApplied) {
  shared_.display.zoomLevel = 2;
  std::filesystem::path file = folder_ / "GridSize.dat";
  SaveColumnWidths(file, TestWindow::kGeometryKey, TestWindow::kColumnKeys, "40,50,60,70", 2);  // creates the file
  SaveColumnWidths(file, TestWindow::kGeometryKey, TestWindow::kColumnKeys, "41,51,61,71", 2);
  Open();
  QHeaderView* header = window_->Grid()->horizontalHeader();
  EXPECT_EQ(header->sectionSize(0), 41);
  EXPECT_EQ(header->sectionSize(3), 71);
  // The end of a drag on the header records every width at the current zoom level.
  header->resizeSection(2, 90);
  // resizeSection changes the width in code; the mouse release on the header's viewport is what
  // gets the widths stored. The third one goes from 61 to 90, the others stay.
  QTest::mouseRelease(header->viewport(), Qt::LeftButton);
  EXPECT_EQ(ColumnWidths(file, TestWindow::kGeometryKey, TestWindow::kColumnKeys, 2), "41,51,90,71");
  EXPECT_EQ(ColumnWidths(file, TestWindow::kGeometryKey, TestWindow::kColumnKeys, 1),
            "41,51,61,71");  // other levels kept
}

// The contrast ratio of WCAG 2.x between two colours.
double Contrast(const QColor& a, const QColor& b) {
  // Each channel is turned from sRGB to linear light and weighted; the weights add up to 1, so
  // black gives 0 and white 1.
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the argument order does not matter and the result is 1 or
  // more: white and black give 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether every pixel of the band is in colour.
bool Painted(const QImage& image, const QRect& band, const QColor& colour) {
  // QRect's bottom() and right() are the last row and column inside it, hence <=. For a band
  // without width or height no pixel is looked at and the answer is true, so callers need a real
  // size.
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = band.left(); x <= band.right(); ++x) {
      if (image.pixelColor(x, y) != colour) return false;
    }
  }
  return true;
}

TEST_F(ConventionsTest, EverySchemeShowsTheFocusAsAWideFrameThatStandsOutAndAWideCaret) {
  for (int scheme = 1; scheme <= kColorSchemeCount; ++scheme) {
    SCOPED_TRACE(scheme);
    shared_.display.colorScheme = scheme;
    Open();
    QLineEdit* field = window_->Subject();
    // If the frame is around something else the colour is left invalid, so one ASSERT covers both
    // conditions and stops before the contrast checks.
    const QColor focus = window_->Conventions().Focus().Framed() == field ? FocusColor(scheme) : QColor();
    ASSERT_TRUE(focus.isValid()) << "the frame is around the focused field";
    // The frame lies between the field and its surroundings, so its colour is compared with the
    // field's own background and with those of the window and the parent widget.
    EXPECT_GE(Contrast(focus, field->palette().color(QPalette::Base)), 4.5);
    EXPECT_GE(Contrast(focus, window_->palette().color(QPalette::Window)), 4.5);
    EXPECT_GE(Contrast(focus, field->parentWidget()->palette().color(QPalette::Window)), 4.5);
    // The frame as painted: three pixels on each side of the field, in the focus colour.
    const int w = FocusFrame::kWidth;
    ASSERT_GE(w, 3);
    const QRect r = field->geometry();
    // geometry() is in the parent's coordinates, so the parent is what gets grabbed and the
    // rectangles below need no mapping.
    QImage painted = field->parentWidget()->grab().toImage();
    // Ten pixels in the middle of the side are sampled, clear of the corners. With top 20 and
    // width 3 the band is rows 17 to 19; below the field it begins at bottom() + 1, as bottom() is
    // still inside.
    EXPECT_TRUE(Painted(painted, QRect(r.center().x() - 5, r.top() - w, 10, w), focus));
    EXPECT_TRUE(Painted(painted, QRect(r.center().x() - 5, r.bottom() + 1, 10, w), focus));
    EXPECT_TRUE(Painted(painted, QRect(r.left() - w, r.center().y() - 2, w, 4), focus));
    EXPECT_TRUE(Painted(painted, QRect(r.right() + 1, r.center().y() - 2, w, 4), focus));
    // The caret: two pixels or more, in the text colour, which stands out from the field as much as
    // anything not text must (3:1).
    EXPECT_GE(field->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, field), 2);
    EXPECT_GE(window_->Memo()->cursorWidth(), 2);
    EXPECT_GE(Contrast(field->palette().color(QPalette::Text), field->palette().color(QPalette::Base)), 3.0);
    // The frame goes with the focus.
    Focus(window_->Memo());
    EXPECT_EQ(window_->Conventions().Focus().Framed(), window_->Memo());
    // The image is a snapshot, so it is taken again after the focus has moved; a frame left behind
    // would show in the same band.
    painted = field->parentWidget()->grab().toImage();
    EXPECT_FALSE(Painted(painted, QRect(r.center().x() - 5, r.top() - w, 10, w), focus));
  }
}

}  // namespace
}  // namespace tesma
