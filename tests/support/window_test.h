#pragma once

// The base of every window test: keys and text as the user gives them, both speech paths recording,
// scripted message boxes and scripted modal windows. Test programs only.
//
// Speech is asserted by waiting for the expected lines, never by sleeping:
//   Key(Qt::Key_Down);
//   EXPECT_TRUE(SaysPrimary({"ｼﾀﾊｼ 内容 牛乳"}));
// Each assertion takes what was recorded, so the next one sees only what came after. That nothing
// (more) is said can only be seen by waiting; kQuietMs is that one wait (SaysPrimary({}), Said()).

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <string>
#include <vector>

#include "speech/modal.h"
#include "speech/recording_output.h"
#include "speech/scripted_dialogs.h"

class QWidget;

namespace tesma::test {

class WindowTest : public ::testing::Test {
 public:
  using Lines = std::vector<std::string>;

  // Every request reaches the record within the 50 ms speech timer (a burst speaks once, 50 ms after
  // its first request); the rest is room for a loaded machine. Nothing recorded after this long
  // means nothing was said.
  static constexpr int kQuietMs = 120;
  // How long an expected line may take before the assertion fails.
  static constexpr int kSpeechTimeoutMs = 3000;

  // Where a key goes: an open menu or drop-down list, else the focused control. The offscreen
  // platform gives no window the activation back when a modal window closes (a desktop does), so
  // without a focused control the key goes to the control the modal (or the only) window would
  // give the focus to.
  static QWidget* KeyTarget();
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Text as a keyboard delivers it, one key event per character (Japanese too; QTest::keyClicks
  // cannot carry it).
  static void Type(const QString& text) { Type(KeyTarget(), text); }
  static void Type(const char* utf8) { Type(QString::fromUtf8(utf8)); }
  static void Type(QWidget* widget, const QString& text);
  // Text the input method commits at once, and an open composition (preedit).
  static void Commit(const char* utf8) { Commit(KeyTarget(), QString::fromUtf8(utf8)); }
  static void Commit(QWidget* widget, const QString& text);
  // A composition as an input method shows it: underlined, the caret at its end. Converting also
  // draws the segment of the current candidate highlighted, as a conversion does.
  static void Preedit(QWidget* widget, const QString& text);
  static void Converting(QWidget* widget, const QString& text, int candidateStart, int candidateLength);

  // The primary path's texts, and what the second reader was asked to say (phrases and characters,
  // as recorded: "SECOND\t…", "CHAR\t…").
  static Lines PrimaryOf(const Lines& record);
  static Lines SecondOf(const Lines& record);

 protected:
  void TearDown() override;

  // Waits until the record is expected (kQuietMs for an empty one) and takes the record.
  ::testing::AssertionResult Says(const Lines& expected);
  ::testing::AssertionResult SaysPrimary(const Lines& expected);
  ::testing::AssertionResult SaysSecond(const Lines& expected);
  // Waits until the newest text of the primary path is text (or begins with start).
  ::testing::AssertionResult SaysLast(const std::string& text);
  ::testing::AssertionResult SaysLastStarting(const std::string& start);
  // Everything said once nothing more is said (the one wait, kQuietMs); the record is taken.
  Lines Said();
  // Until a window just opened has said its first words (every window on the conventions helper
  // does) and nothing more is coming; the record is kept for the test to look at.
  void WaitForAnnouncement();

  RecordingSpeech speech_ = MakeRecordingSpeech(true);
  ScriptedDialogs dialogs_;
  ScriptedModals modals_;
  ScopedModalRunner runner_{modals_};

 private:
  ::testing::AssertionResult Await(const Lines& expected, Lines (*filter)(const Lines&));
  ::testing::AssertionResult AwaitLast(const std::string& text, bool whole);
};

}  // namespace tesma::test
