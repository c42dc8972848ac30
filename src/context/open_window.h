#pragma once

// Opening a secondary window: the window is made, shown modally and destroyed, and what it answered
// comes back as a value. The shared OpenMode and ReturnText carry the request in and the answer out
// while the window is open; afterwards the opener's own values of both are back, and so is
// MainKeysActive, which is clear while the window is open.
//
//   WindowAnswer answer = OpenWindow<TInputF>(app, {.mode = "年月日指定ジャンプ", .given = "20050319"}, this);
//   if (answer.Changed()) ...           // ReturnText was kChanged
//   if (!answer.Empty()) Use(answer.text);

#include <string>
#include <utility>

#include "context/app_context.h"
#include "speech/modal.h"

namespace tesma {

struct WindowRequest {
  // OpenMode while the window is open: which of its modes the window opens in.
  std::string mode = {};
  // ReturnText when the window opens: the value it edits or starts from.
  std::string given = {};
};

struct WindowAnswer {
  // ReturnText as the window left it: empty when it closed without an answer.
  std::string text;
  // OpenMode as the window left it (the entry window turns "閲覧" into "訂正").
  std::string mode;
  bool Changed() const { return text == kChanged; }
  bool Empty() const { return text.empty(); }
};

// MainKeysActive is clear while it lives; the value before comes back afterwards.
class MainKeysOff {
 public:
  explicit MainKeysOff(AppContext& app) : app_(app), was_(std::exchange(app.session.mainKeysActive, false)) {}
  ~MainKeysOff() { app_.session.mainKeysActive = was_; }
  MainKeysOff(const MainKeysOff&) = delete;
  MainKeysOff& operator=(const MainKeysOff&) = delete;

 private:
  AppContext& app_;
  bool was_;
};

// The shared OpenMode and ReturnText hold request while it lives; the opener's values come back
// afterwards.
class LentModalState {
 public:
  LentModalState(AppContext& app, WindowRequest request)
      : app_(app),
        mode_(std::exchange(app.OpenMode(), std::move(request.mode))),
        text_(std::exchange(app.ReturnText(), std::move(request.given))) {}
  ~LentModalState() {
    app_.OpenMode() = std::move(mode_);
    app_.ReturnText() = std::move(text_);
  }
  LentModalState(const LentModalState&) = delete;
  LentModalState& operator=(const LentModalState&) = delete;

 private:
  AppContext& app_;
  std::string mode_;
  std::string text_;
};

// Makes W(app, args...) with request in OpenMode and ReturnText, runs it through OpenModal, and
// returns what it left there once it is destroyed.
template <class W, class... Args>
WindowAnswer OpenWindow(AppContext& app, WindowRequest request, Args&&... args) {
  MainKeysOff keys(app);
  LentModalState lent(app, std::move(request));
  {
    W window(app, std::forward<Args>(args)...);
    OpenModal(window);
  }
  return {app.ReturnText(), app.OpenMode()};
}

}  // namespace tesma
