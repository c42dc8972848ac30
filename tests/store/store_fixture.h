#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/dialogs.h"
#include "common/paths.h"
#include "store/data_module.h"
#include "test_support.h"

namespace tesma::test {

// Records every box; questions are answered from a queue, and an unexpected one fails the test.
class RecordingDialogs : public Dialogs {
 public:
  struct Shown {
    std::string title;
    std::string text;
  };
  std::vector<Shown> shown;
  std::deque<bool> answers;

  void Message(const std::string& text, const std::string& title) override { shown.push_back({title, text}); }
  bool YesNo(const std::string& text, const std::string& title) override {
    shown.push_back({title, text});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return false;
    }
    bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Answer YesNoCancel(const std::string& text, const std::string&) override {
    ADD_FAILURE() << "unexpected question: " << text;
    return Answer::Cancel;
  }
  bool ChooseFolder(std::string&, const std::string&) override {
    ADD_FAILURE() << "unexpected folder chooser";
    return false;
  }
  std::string ChooseFile(const std::string& title, const std::string&, const std::string&) override {
    ADD_FAILURE() << "unexpected file chooser: " << title;
    return {};
  }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }
};

// A temporary program folder with a data module on it. The password digest uses libsodium's smallest
// work factors so that the tests stay quick under the sanitizers.
class StoreTest : public ::testing::Test {
 protected:
  TempFolder program;
  Paths paths{program.Path()};
  RecordingDialogs dialogs;
  FixedClock clock{FromLocal(2024, 5, 6, 9, 7)};
  DataModule store{paths, dialogs, clock, PasswordCost::Minimum()};

  // Makes name the current data set with both tables.
  void UseDataSet(const std::string& name) {
    store.SetCurrentDataName(name);
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
  }
  std::filesystem::path DataFolder(const std::string& name) const { return paths.DataFolder(name); }
};

}  // namespace tesma::test
