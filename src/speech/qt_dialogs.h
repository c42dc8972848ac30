#pragma once

// The program's message boxes and choosers on Qt. Each is shown in front of every window and speaks
// for itself, since nothing else reads it to the user: a box speaks its title, its text and its
// focused button when it opens, and the button as the focus moves.

#include <memory>
#include <string>

#include "common/dialogs.h"

namespace tesma {

class Speech;
struct SharedWindowState;

class QtDialogs final : public Dialogs {
 public:
  // Captions of the buttons, as the user hears them too.
  static constexpr const char* kOk = "OK";
  static constexpr const char* kYes = "はい";
  static constexpr const char* kNo = "いいえ";
  static constexpr const char* kCancel = "キャンセル";

  explicit QtDialogs(Speech& speech) : speech_(speech) {}
  // The program's window state, once there is one: boxes and choosers then take the colour scheme, the
  // text size and the focus frame of the windows, and beside a screen reader the choosers leave their
  // focus moves to it.
  void FollowWindowState(const SharedWindowState& state) { state_ = &state; }

  // The first button (OK or はい) is the default that Enter presses; Y and N answer はい and いいえ;
  // Escape answers いいえ, or キャンセル where there is one.
  void Message(const std::string& text, const std::string& title = kDefaultTitle) override;
  bool YesNo(const std::string& text, const std::string& title = kDefaultTitle) override;
  Answer YesNoCancel(const std::string& text, const std::string& title = kDefaultTitle) override;
  bool ChooseFolder(std::string& path, const std::string& title = kFolderTitle) override;
  std::string ChooseFile(const std::string& title, const std::string& startFolder, const std::string& filter) override;
  // A progress window that says once what it is doing (its title) and offers キャンセル.
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string& title) override;

 private:
  Speech& speech_;
  const SharedWindowState* state_ = nullptr;
};

// How a focused button of a message box is spoken.
std::string ButtonReading(const std::string& caption);

// Qt's own texts (the chooser's labels and buttons, a text field's context menu) in Japanese whatever
// the desktop's language, as everything else the program shows and says. Needs the application
// object; false when Qt's Japanese translation is not installed (the texts stay English).
bool LoadQtJapanese();

}  // namespace tesma
