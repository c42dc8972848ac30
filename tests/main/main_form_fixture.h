#pragma once

// A main window on real data set files in a temporary program folder, with a fixed clock, recorded
// speech, scripted message boxes and scripted modal windows.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "common/ini.h"
#include "common/process_shell.h"
#include "common/text_file.h"
#include "context/app_context.h"
#include "main/mainPF.h"
#include "speech/modal.h"
#include "speech/recording_output.h"
#include "speech/scripted_dialogs.h"
#include "speech/window_conventions.h"
#include "test_support.h"

namespace tesma {

// Records what is handed to the desktop; starts programs for real only when a test says so.
class RecordingShell : public Shell {
 public:
  void Open(const std::string& target) override { opened.push_back(target); }
  bool Run(const std::string& program, const std::vector<std::string>& arguments, int mode,
           const Progress& progress) override {
    return runForReal && real.Run(program, arguments, mode, progress);
  }
  std::vector<std::string> opened;
  bool runForReal = false;
  struct RunOnly : ProcessShell {
    void Open(const std::string&) override {}
  } real;
};

struct EntryRow {
  std::int32_t day;
  int time1;
  const char* subject;
  bool deleted = false;
  const char* memo = "";
  int select1 = 0;
};

inline void TypeText(QWidget* widget, const std::string& text) {
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromStdString(text));
  QApplication::sendEvent(widget, &commit);
}

class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() { WriteTextLines(paths_.File("kihon.dat"), SplitLines(ReadFileBytes(test::Resource("kihon.dat")))); }
  ~MainFormTest() override {
    form_.reset();
    EXPECT_EQ(modals_.Pending(), 0u);
    EXPECT_TRUE(modals_.Unexpected().empty());
  }

  // A data set with its tables and entries, as an earlier run would have left it.
  void MakeDataSet(const std::string& name, const std::vector<EntryRow>& rows = {}, const std::string& password = {}) {
    std::filesystem::create_directories(paths_.DataFolder(name));
    store_.SetCurrentDataName(name);
    store_.OpenDataSetDatabase();
    store_.CreateTablesIfMissing();
    WriteSetting(paths_.DataFolder(name) / "Ver.ini", ver::kVersion, "1062");
    for (const EntryRow& r : rows) {
      store_.M1db().Execute(
          "INSERT INTO YoteiTable (timeline, time1, koumoku1, DelChk, Memo, select1) VALUES (?, ?, ?, ?, ?, ?)",
          {Value(r.day), Value(r.time1), Value(r.subject), Value(r.deleted ? 1 : 0), Value(r.memo), Value(r.select1)});
    }
    if (!password.empty()) store_.StorePassword(password);
    store_.M1db().Disconnect();
    store_.SetCurrentDataName({});
  }

  void Setting(const SettingKey& key, const std::string& value) { WriteSetting(paths_.HasetIni(), key, value); }

  // Shows the main window and lets its start-up sequence run to the end (or to its close).
  TForm1& Start() {
    form_ = std::make_unique<TForm1>(app_);
    form_->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->Ready() || !form_->isVisible(); }, 5000));
    Settle();
    return *form_;
  }

  // Lets the deferred announcement fire and returns the newest text of the primary path.
  std::string Spoken() {
    Settle();
    std::string last;
    for (const auto& line : speech_.recorder->Lines()) {
      if (line.rfind("PRIMARY\t", 0) == 0) last = line.substr(8);
    }
    return last;
  }
  std::vector<std::string> SpokenTexts() {
    Settle();
    std::vector<std::string> texts;
    for (const auto& line : speech_.recorder->Take()) {
      if (line.rfind("PRIMARY\t", 0) == 0) texts.push_back(line.substr(8));
    }
    return texts;
  }
  void Settle() { QTest::qWait(WindowConventions::kSpeechDelayMs + 40); }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form_->Grid();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  }
  void Menu(const std::string& name) {
    QAction* action = form_->Action(name);
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }

  test::TempFolder dir_;
  Paths paths_{dir_.Path()};
  FixedClock clock_{FromLocal(2005, 3, 19, 10, 0)};
  RecordingSpeech speech_ = MakeRecordingSpeech(true);
  ScriptedDialogs dialogs_;
  RecordingShell shell_;
  DataModule store_{paths_, dialogs_, clock_, PasswordCost::Minimum()};
  AppContext app_{paths_, clock_, *speech_.speech, dialogs_, shell_, store_};
  ScriptedModals modals_;
  ScopedModalRunner runner_{modals_};
  std::unique_ptr<TForm1> form_;
};

}  // namespace tesma
