#pragma once

// Dialogs for tests: a queue of the prompts a test expects, each answered from the queue and recorded
// with its title and text. A prompt nobody expected fails the test (with its text) and gets the
// cautious answer instead of waiting for a user who is not there; prompts still queued when the
// object goes fail the test too. Test programs only: this header reports through GoogleTest.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/dialogs.h"

namespace tesma {

class ScriptedDialogs final : public Dialogs {
 public:
  enum class Kind { Message, YesNo, YesNoCancel, ChooseFolder, ChooseFile };

  ScriptedDialogs() = default;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
  ~ScriptedDialogs() override {
    if (!queue_.empty()) {
      ADD_FAILURE() << queue_.size() << " expected prompt(s) never shown, the first a " << Name(queue_.front().kind)
                    << " " << queue_.front().text;
    }
  }

  struct Shown {
    Kind kind;
    std::string title;
    std::string text;  // the message, or the start folder of a chooser
  };
  struct Step {
    std::string item;
    std::uint64_t done;
    std::uint64_t total;
  };

  // Each Expect... queues one prompt; text, when given, must be the prompt's text exactly.
  ScriptedDialogs& ExpectMessage(std::string text = {}) {
    return Queue(Kind::Message, Answer::Ok, {}, std::move(text));
  }
  ScriptedDialogs& ExpectYesNo(bool yes, std::string text = {}) {
    return Queue(Kind::YesNo, yes ? Answer::Yes : Answer::No, {}, std::move(text));
  }
  ScriptedDialogs& ExpectYesNoCancel(Answer answer, std::string text = {}) {
    return Queue(Kind::YesNoCancel, answer, {}, std::move(text));
  }
  // chosen empty: the chooser is cancelled.
  ScriptedDialogs& ExpectFolder(std::string chosen) {
    return Queue(Kind::ChooseFolder, Answer::Ok, std::move(chosen), {});
  }
  ScriptedDialogs& ExpectFile(std::string chosen) { return Queue(Kind::ChooseFile, Answer::Ok, std::move(chosen), {}); }
  // Runs action when the prompt queued last is shown, before it is answered: what the user did while
  // the box was up (another program letting go of a file, say).
  ScriptedDialogs& Then(std::function<void()> action) {
    if (!queue_.empty()) queue_.back().whileShown = std::move(action);
    return *this;
  }
  // The next copy progress asks to stop at its nth step (1-based); 0: never.
  void CancelCopyAtStep(std::uint64_t step) { cancelAtStep_ = step; }

  // Every prompt shown so far, expected or not, in order.
  const std::vector<Shown>& ShownPrompts() const { return shown_; }
  // Prompts expected but not shown yet.
  std::size_t Remaining() const { return queue_.size(); }
  // Titles of the progress windows opened, and the steps they were given.
  const std::vector<std::string>& ProgressTitles() const { return progressTitles_; }
  const std::vector<Step>& ProgressSteps() const { return steps_; }

  void Message(const std::string& text, const std::string& title = kDefaultTitle) override {
    Take(Kind::Message, title, text);
  }
  bool YesNo(const std::string& text, const std::string& title = kDefaultTitle) override {
    return Take(Kind::YesNo, title, text).answer == Answer::Yes;
  }
  Answer YesNoCancel(const std::string& text, const std::string& title = kDefaultTitle) override {
    return Take(Kind::YesNoCancel, title, text).answer;
  }
  bool ChooseFolder(std::string& path, const std::string& title = kFolderTitle) override {
    Expected e = Take(Kind::ChooseFolder, title, path);
    if (e.chosen.empty()) return false;
    path = e.chosen;
    return true;
  }
  std::string ChooseFile(const std::string& title, const std::string& startFolder, const std::string&) override {
    return Take(Kind::ChooseFile, title, startFolder).chosen;
  }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string& title) override {
    progressTitles_.push_back(title);
    return std::make_unique<RecordingProgress>(*this, std::exchange(cancelAtStep_, 0));
  }

 private:
  struct Expected {
    Kind kind;
    Answer answer;
    std::string chosen;
    std::string text;
    std::function<void()> whileShown;
  };

  class RecordingProgress final : public CopyProgress {
   public:
    RecordingProgress(ScriptedDialogs& owner, std::uint64_t cancelAt) : owner_(owner), cancelAt_(cancelAt) {}
    bool Step(const std::string& currentItem, std::uint64_t done, std::uint64_t total) override {
      owner_.steps_.push_back({currentItem, done, total});
      return cancelAt_ == 0 || ++count_ < cancelAt_;
    }

   private:
    ScriptedDialogs& owner_;
    std::uint64_t cancelAt_;
    std::uint64_t count_ = 0;
  };

  static const char* Name(Kind kind) {
    switch (kind) {
      case Kind::Message:
        return "Message";
      case Kind::YesNo:
        return "YesNo";
      case Kind::YesNoCancel:
        return "YesNoCancel";
      case Kind::ChooseFolder:
        return "ChooseFolder";
      case Kind::ChooseFile:
        return "ChooseFile";
    }
    return "?";
  }

  ScriptedDialogs& Queue(Kind kind, Answer answer, std::string chosen, std::string text) {
    queue_.push_back({kind, answer, std::move(chosen), std::move(text), {}});
    return *this;
  }

  Expected Take(Kind kind, const std::string& title, const std::string& text) {
    shown_.push_back({kind, title, text});
    // The cautious answers: No, Cancel, nothing chosen.
    Expected cautious{kind,
                      kind == Kind::YesNoCancel ? Answer::Cancel
                      : kind == Kind::YesNo     ? Answer::No
                                                : Answer::Ok,
                      {},
                      {},
                      {}};
    if (queue_.empty()) {
      ADD_FAILURE() << "unexpected " << Name(kind) << " [" << title << "] " << text;
      return cautious;
    }
    Expected next = queue_.front();
    queue_.pop_front();
    if (next.kind != kind) {
      ADD_FAILURE() << "expected a " << Name(next.kind) << ", shown a " << Name(kind) << " [" << title << "] " << text;
      return cautious;
    }
    if (!next.text.empty() && next.text != text) {
      ADD_FAILURE() << Name(kind) << " [" << title << "] shown \"" << text << "\", expected \"" << next.text << "\"";
    }
    if (next.whileShown) next.whileShown();
    return next;
  }

  std::deque<Expected> queue_;
  std::vector<Shown> shown_;
  std::vector<std::string> progressTitles_;
  std::vector<Step> steps_;
  std::uint64_t cancelAtStep_ = 0;
};

}  // namespace tesma
