#pragma once

// A program context for window tests: a temporary program folder, a fixed clock (6 May 2024), both
// speech paths recording, scripted message boxes and modal windows, a shell that only records, and a
// real data module on real SQLite files. Test programs only.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/paths.h"
#include "common/shell.h"
#include "context/app_context.h"
#include "speech/modal.h"
#include "speech/recording_output.h"
#include "speech/scripted_dialogs.h"
#include "store/data_module.h"
#include "test_support.h"

namespace tesma::test {

class RecordingShell final : public Shell {
 public:
  void Open(const std::string& target) override { opened.push_back(target); }
  bool Run(const std::string& program, const std::vector<std::string>&, int, const Progress&) override {
    ran.push_back(program);
    return false;
  }
  std::vector<std::string> opened;
  std::vector<std::string> ran;
};

class AppWindowTest : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override { app.session.today = 20240506; }
  void TearDown() override {
    EXPECT_TRUE(modals.Unexpected().empty()) << "a modal window opened without a script";
    EXPECT_TRUE(modals.LeftOpen().empty()) << "a script left its window open";
    Settle();
  }

  // Longer than the 50 ms speech timer, so that whatever was requested has been spoken.
  static void Settle() { QTest::qWait(120); }

  // Every speech call since the last look, once pending speech has been spoken.
  Lines Said() {
    Settle();
    return speech.recorder->Take();
  }
  // The texts of the primary path alone.
  Lines Primary() {
    Lines primary;
    for (const std::string& line : Said()) {
      if (line.rfind("PRIMARY\t", 0) == 0) primary.push_back(line.substr(8));
    }
    return primary;
  }

  // Opens window modally and runs script while it is on the screen (the script must close it).
  template <class Window>
  void RunModal(Window& window, const std::function<void(Window&)>& script) {
    modals.Push([&](QWidget&) {
      Settle();
      script(window);
    });
    OpenModal(window);
  }

  // Keys to whatever has the focus, as the user presses them.
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  // Text as a keyboard delivers it, one key event per character (Japanese too).
  static void Type(const QString& text) {
    for (QChar c : text) {
      QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  static void Type(const char* utf8) { Type(QString::fromUtf8(utf8)); }
  // Text the input method commits at once.
  static void Commit(const char* utf8) {
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8(utf8));
    QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
  }

  TempFolder program;
  Paths paths{program.Path()};
  ScriptedDialogs dialogs;
  FixedClock clock{FromLocal(2024, 5, 6, 9, 0)};
  RecordingSpeech speech = MakeRecordingSpeech();
  RecordingShell shell;
  DataModule store{paths, dialogs, clock, PasswordCost::Minimum()};
  AppContext app{paths, clock, *speech.speech, dialogs, shell, store};
  ScriptedModals modals;
  ScopedModalRunner runner{modals};
};

}  // namespace tesma::test
