#pragma once

// The main window on real data set files in a temporary program folder, with a fixed clock (19 March
// 2005, 10:00), recorded speech, scripted message boxes and scripted modal windows.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <memory>

#include "app_window_test.h"
#include "common/ini.h"
#include "common/text_file.h"
#include "main/mainPF.h"

namespace tesma {

class MainFormTest : public test::AppWindowTest {
 protected:
  using EntryRow = test::EntryRow;

  MainFormTest() {
    clock_.Set(FromLocal(2005, 3, 19, 10, 0));
    UseShippedDefinitions();
  }
  void TearDown() override {
    form_.reset();
    AppWindowTest::TearDown();
  }

  void Setting(const SettingKey& key, const std::string& value) { WriteSetting(paths_.HasetIni(), key, value); }

  // Shows the main window and lets its start-up sequence run to the end (or to its close).
  TForm1& Start() {
    form_ = std::make_unique<TForm1>(app_);
    form_->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->Ready() || !form_->isVisible(); }, 5000));
    if (form_->isVisible()) WaitForAnnouncement();
    return *form_;
  }

  void Menu(const std::string& name) {
    QAction* action = form_->Action(name);
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }

  std::unique_ptr<TForm1> form_;
};

}  // namespace tesma
