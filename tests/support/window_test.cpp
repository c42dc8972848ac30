/*
 * Feeds keys, text and input-method events to widgets as a user would and checks what was spoken
 * as a result. Input without a named widget goes to KeyTarget; the Says family then polls the
 * speech record while the event loop runs, takes it and compares it. Taking empties the record for
 * both speech paths, so the order of assertions matters. TearDown finally checks that every
 * scripted window opened and closed.
 */
#include "window_test.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPalette>
#include <QTextCharFormat>
#include <QWidget>

namespace tesma::test {
namespace {

std::string Show(const WindowTest::Lines& lines) {
  std::string shown = "{";
  // Two lines a and b are shown as {"a", "b"}, and an empty record as {}.
  for (std::size_t i = 0; i < lines.size(); ++i) shown += (i ? ", \"" : "\"") + lines[i] + "\"";
  return shown + "}";
}

// The filter that drops nothing, so that Says can share Await with the filtered assertions.
WindowTest::Lines All(const WindowTest::Lines& record) { return record; }

// The window a user would be typing into while nothing has the focus.
QWidget* WindowWithoutFocus() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  QWidget* only = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) continue;
    // With two candidate windows the target would be a guess, so none is returned and Key reports
    // a failure.
    if (only != nullptr) return nullptr;
    only = window;
  }
  return only;
}

}  // namespace

QWidget* WindowTest::KeyTarget() {
  // An open popup takes the keyboard while focusWidget may still name the control beneath it, so
  // the popup is asked first.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  QWidget* window = WindowWithoutFocus();
  if (window == nullptr) return nullptr;
  // A window remembers which child would get the focus even while it is inactive; without such a
  // child the window itself takes the key.
  return window->focusWidget() ? window->focusWidget() : window;
}

void WindowTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = KeyTarget();
  if (target == nullptr) {
    ADD_FAILURE() << "no window to take the key";
    return;
  }
  QTest::keyClick(target, key, modifiers);
}

void WindowTest::Type(QWidget* widget, const QString& text) {
  if (widget == nullptr) {
    ADD_FAILURE() << "no window to take the text";
    return;
  }
  // One press and release per UTF-16 unit, so a character outside the basic plane arrives as two
  // pairs. The event's text carries the character, which is why the key code can stay unknown.
  for (QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

void WindowTest::Commit(QWidget* widget, const QString& text) {
  if (widget == nullptr) {
    ADD_FAILURE() << "no window to take the text";
    return;
  }
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(widget, &event);
}

namespace {

// Shared by Preedit and Converting. Positions count UTF-16 units: for a text of 4, the underline
// covers 0 to 3 and the caret stands at 4. The caret attribute's length of 1 makes it visible; 0
// would hide it.
void SendPreedit(QWidget* widget, const QString& text, int candidateStart, int candidateLength) {
  QTextCharFormat underline;
  underline.setUnderlineStyle(QTextCharFormat::DashUnderline);
  QList<QInputMethodEvent::Attribute> attributes{
      {QInputMethodEvent::TextFormat, 0, static_cast<int>(text.size()), underline},
      {QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1, QVariant()}};
  // Preedit passes a length of 0, which means no candidate segment and so no highlight.
  if (candidateLength > 0) {
    QTextCharFormat highlight;
    highlight.setBackground(QGuiApplication::palette().brush(QPalette::Highlight));
    highlight.setForeground(QGuiApplication::palette().brush(QPalette::HighlightedText));
    attributes.append({QInputMethodEvent::TextFormat, candidateStart, candidateLength, highlight});
  }
  QInputMethodEvent event(text, attributes);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

void WindowTest::Preedit(QWidget* widget, const QString& text) { SendPreedit(widget, text, 0, 0); }

void WindowTest::Converting(QWidget* widget, const QString& text, int candidateStart, int candidateLength) {
  SendPreedit(widget, text, candidateStart, candidateLength);
}

WindowTest::Lines WindowTest::PrimaryOf(const Lines& record) {
  Lines primary;
  for (const std::string& line : record) {
    // rfind with position 0 tests only the start of the line. The 8 characters cut off are the
    // word PRIMARY and its tab, so expectations hold the bare text.
    if (line.rfind("PRIMARY\t", 0) == 0) primary.push_back(line.substr(8));
  }
  return primary;
}

WindowTest::Lines WindowTest::SecondOf(const Lines& record) {
  Lines second;
  for (const std::string& line : record) {
    // The prefix stays on these lines, so a test can tell a phrase from a single character.
    if (line.rfind("SECOND\t", 0) == 0 || line.rfind("CHAR\t", 0) == 0) second.push_back(line);
  }
  return second;
}

// The checks are EXPECT, not ASSERT, so the queued deletions below run even after a failure.
// Deferred deletions are sent by name because processEvents alone may leave them queued when no
// outer event loop is running.
void WindowTest::TearDown() {
  EXPECT_EQ(modals_.Pending(), 0u) << "a scripted window never opened";
  EXPECT_TRUE(modals_.Unexpected().empty()) << "a modal window opened without a script";
  EXPECT_TRUE(modals_.LeftOpen().empty()) << "a script left its window open";
  // Windows closed by the test may still have deletions queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

::testing::AssertionResult WindowTest::Says(const Lines& expected) { return Await(expected, All); }
::testing::AssertionResult WindowTest::SaysPrimary(const Lines& expected) { return Await(expected, PrimaryOf); }
::testing::AssertionResult WindowTest::SaysSecond(const Lines& expected) { return Await(expected, SecondOf); }
::testing::AssertionResult WindowTest::SaysLast(const std::string& text) { return AwaitLast(text, true); }
::testing::AssertionResult WindowTest::SaysLastStarting(const std::string& start) { return AwaitLast(start, false); }

WindowTest::Lines WindowTest::Said() {
  QTest::qWait(kQuietMs);
  return speech_.recorder->Take();
}

void WindowTest::WaitForAnnouncement() {
  // A CHAR line alone does not count as an announcement; the first words come as PRIMARY or
  // SECOND.
  auto spoken = [&] {
    for (const std::string& line : speech_.recorder->Lines()) {
      if (line.rfind("PRIMARY\t", 0) == 0 || line.rfind("SECOND\t", 0) == 0) return true;
    }
    return false;
  };
  // An activation that comes after the first words repeats them (without the window's prefix); the
  // quiet wait lets that be said too. What was said, or that nothing was, is for the test to assert.
  QTest::qWait(kQuietMs);
  // Returns at once if the words came during the quiet wait; only a slow start uses the longer
  // timeout.
  static_cast<void>(QTest::qWaitFor(spoken, kSpeechTimeoutMs));
}

::testing::AssertionResult WindowTest::Await(const Lines& expected, Lines (*filter)(const Lines&)) {
  Lines record;
  // An empty expectation would already hold before any speech had time to arrive, so it needs the
  // full quiet wait instead of polling.
  if (expected.empty()) {
    record = Said();
  } else {
    // The comparison below reports a timeout.
    static_cast<void>(QTest::qWaitFor([&] { return filter(speech_.recorder->Lines()) == expected; }, kSpeechTimeoutMs));
    // The whole record is taken, not just the filtered lines: after SaysPrimary, the second
    // reader's lines for the same key are gone. To check both, take Said once and split it with
    // PrimaryOf and SecondOf.
    record = speech_.recorder->Take();
  }
  if (filter(record) == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << Show(expected) << "\n   heard " << Show(filter(record))
                                       << "\n  record " << Show(record);
}

::testing::AssertionResult WindowTest::AwaitLast(const std::string& text, bool whole) {
  // Earlier primary lines are ignored, and so is anything from the second reader. The test runs
  // once while polling and again on the taken record, which is where a timeout turns into a
  // failure.
  auto matches = [&](const Lines& record) {
    const Lines primary = PrimaryOf(record);
    if (primary.empty()) return false;
    return whole ? primary.back() == text : primary.back().rfind(text, 0) == 0;
  };
  static_cast<void>(QTest::qWaitFor([&] { return matches(speech_.recorder->Lines()); }, kSpeechTimeoutMs));
  const Lines record = speech_.recorder->Take();
  if (matches(record)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (whole ? "expected last " : "expected last to begin with ") << "\"" << text
                                       << "\"\n   heard " << Show(PrimaryOf(record));
}

}  // namespace tesma::test
